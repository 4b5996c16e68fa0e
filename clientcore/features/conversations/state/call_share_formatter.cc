/*
 * Turns a call record and its action items into two parallel renderings, plain text and HTML.
 * formatCallShare first reads the record's leading values into a ShareHead, so a value of the
 * wrong type there throws before any output is built. It then sorts the items and merges turns
 * with tool uses into one timeline. plainHead and htmlHead each start a string, and
 * appendTranscript extends both in step, so a change to the layout usually needs an edit on both
 * sides. Nothing is kept between calls.
 */
#include "clientcore/features/conversations/state/call_share_formatter.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/core/utils/markdown_markup.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "engine/http/uri_encoding.h"
#include "engine/json/json_number.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;

// Separator for the plain text only; the HTML uses an hr element at the matching places.
constexpr const char* kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of a UTF-8 character can be where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Compares without regard to case but returns an unrecognised role in its own spelling: "Speaker
// 1" gives the label for the user, while "Speaker 2" stays "Speaker 2". The result is not escaped,
// so the HTML side has to do that.
std::string roleOf(const AppLocalizations& t, const json& turn) {
  const std::string role = textOr(turn, "Role", t.commonUnknown());
  const std::string key = lower(role);
  if (key == "user" || key == "speaker 1" || key == "me") return t.callShareSpeakerYou();
  if (key == "assistant" || key == "model" || key == "robot" || key == "ivr") return t.callShareSpeakerAi();
  return role;
}

// A source without a title is named by its host. The label is raw text, used as it is in the plain
// form and escaped by the caller for the HTML.
std::string sourceLabel(const ToolActivitySource& source) {
  std::string label = source.title().empty() ? source.host() : source.title();
  if (source.date()) {
    const std::chrono::sys_days day{*source.date()};
    label += " (" + i18n::formatShortDateWithYear(std::chrono::system_clock::time_point(day)) + ")";
  }
  return label;
}

}  // namespace

// Works byte by byte in a single pass, so the "&" of an entity it has just written is not escaped
// again: "<b>" becomes "&lt;b&gt;". Both kinds of quote are replaced, which lets the result stand
// inside an attribute value too. Bytes of multi-byte UTF-8 characters fall through to the default
// case unchanged.
std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// What the document's head reads of the record, in the order it reads it (a value of another type throws).
struct ShareHead {
  std::string title;
  std::string summary;
  std::string date;
  // Empty when the record has no duration or a null one; both heads then leave out its bullet as
  // well.
  std::optional<std::string> duration;
  std::string actor;
  // Stays an empty list when the record has no transcript, which makes formatCallShare skip the
  // whole section.
  json turns = json::array();
};

ShareHead readHead(const json& record, const std::string& fallbackTitle, const AppLocalizations& t,
                   std::chrono::system_clock::time_point now) {
  ShareHead head;
  head.title = textOr(record, "Title", fallbackTitle);
  // The service writes the summary in Markdown; a share carries the text it marks up.
  head.summary = utils::markdownPlainText(textOr(record, "TranscriptSummary"), "\n\n");
  // `now` stands in when "CreatedAt" is missing, empty or cannot be parsed, so the document has a
  // date in each of these cases.
  std::chrono::system_clock::time_point at = now;
  if (const std::string created = textOr(record, "CreatedAt"); !created.empty()) {
    if (const auto parsed = utils::parseDateTime(created))
      at = std::chrono::time_point_cast<std::chrono::system_clock::duration>(*parsed);
  }
  head.date = i18n::formatFullMonthDateTime(at);
  // The key is tested first because operator[] on a const json object must not be called with a
  // missing key. Null counts as missing rather than as a wrong type.
  if (record.is_object() && record.contains("DurationSeconds") && !record["DurationSeconds"].is_null()) {
    // A whole number written as a float is refused too: 90 passes, 90.0 throws.
    if (!record["DurationSeconds"].is_number_integer())
      throw JsonTypeError("\"DurationSeconds\" as an integer");
    head.duration = i18n::formatCompactDuration(
        t, std::chrono::seconds(*engine::saturatedInteger<std::int64_t>(record["DurationSeconds"])));
  }
  head.actor = textOr(record, "Actor");
  if (record.is_object() && record.contains("Transcript") && !record["Transcript"].is_null()) {
    if (!record["Transcript"].is_array()) throw JsonTypeError("\"Transcript\" as a list");
    head.turns = record["Transcript"];
  }
  return head;
}

// The action items and the events of the call, each in the order given.
struct ShareLists {
  std::vector<const ShareItem*> actions;
  std::vector<const ShareItem*> events;
};

// The lists hold pointers into `items`, so that vector must outlive them and must not be changed
// while they are in use.
ShareLists listsOf(const std::vector<ShareItem>& items) {
  ShareLists lists;
  for (const ShareItem& item : items) {
    if (item.type == "action") lists.actions.push_back(&item);
    if (item.type == "event") lists.events.push_back(&item);
  }
  return lists;
}

std::string eventDate(const AppLocalizations& t, const ShareItem& item) {
  if (!item.eventTime) return t.callShareNoDate();
  return i18n::formatLongDateTime(std::chrono::system_clock::from_time_t(*item.eventTime));
}

// Each optional part brings its own leading bullet, so a missing one leaves no stray separator:
// with a duration but no actor, the second line is the date, a bullet and the duration. A section
// without content drops its heading too.
std::string plainHead(const AppLocalizations& t, const ShareHead& head, const ShareLists& lists) {
  std::string text = head.title + "\n" + head.date;
  if (head.duration) text += " \u2022 " + *head.duration;
  if (!head.actor.empty()) text += " \u2022 " + head.actor;
  text += std::string("\n") + kRule + "\n\n";
  if (!head.summary.empty()) text += t.callShareSectionSummary() + "\n" + head.summary + "\n\n";
  if (!lists.actions.empty()) {
    text += t.callShareSectionActionItems() + "\n";
    for (const ShareItem* item : lists.actions)
      text += std::string(item->done ? "\u2611" : "\u2610") + " " + item->title + "\n";
    text += "\n";
  }
  if (!lists.events.empty()) {
    text += t.callShareSectionEvents() + "\n";
    for (const ShareItem* item : lists.events)
      text += "\u2022 " + item->title + " (" + eventDate(t, *item) + ")\n";
    text += "\n";
  }
  return text;
}

// Opens a div that stays open on return; formatCallShare closes it after the footer. The sections
// come in the same order as in plainHead.
std::string htmlHead(const AppLocalizations& t, const ShareHead& head, const ShareLists& lists) {
  std::string html = "<div style=\"font-family: -apple-system, system-ui, sans-serif; line-height: 1.6;\">\n";
  html += "<h1 style=\"margin-bottom: 5px;\">" + escapeHtml(head.title) + "</h1>\n";
  html += "<p style=\"color: #666; margin-top: 0;\">" + head.date;
  if (head.duration) html += " \u2022 " + *head.duration;
  if (!head.actor.empty()) html += " \u2022 " + escapeHtml(head.actor);
  html += "</p>\n<hr>\n";
  if (!head.summary.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionSummary()) + "</h2>\n";
    html += "<p style=\"background: #f5f5f5; padding: 12px; border-radius: 8px;\">" +
            escapeHtml(head.summary) + "</p>\n";
  }
  if (!lists.actions.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionActionItems()) +
            "</h2>\n<ul style=\"list-style: none; padding-left: 0;\">\n";
    for (const ShareItem* item : lists.actions) {
      // The style attribute is left open here so that a done item can add its strike-through; the
      // text appended next closes the attribute for both cases.
      html += "<li style=\"padding: 4px 0; ";
      if (item->done) html += "text-decoration: line-through; color: #888;";
      html +=
          std::string("\">") + (item->done ? "\u2611" : "\u2610") + " " + escapeHtml(item->title) + "</li>\n";
    }
    html += "</ul>\n";
  }
  if (!lists.events.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionEvents()) + "</h2>\n<ul>\n";
    for (const ShareItem* item : lists.events)
      html += "<li>" + escapeHtml(item->title) + " <em>(" + eventDate(t, *item) + ")</em></li>\n";
    html += "</ul>\n";
  }
  return html;
}

// A tool use of the transcript: its line, and its sources as links.
void appendActivity(const AppLocalizations& t, const TranscriptToolActivity& activity, std::string& text,
                    std::string& html) {
  const std::string line = toolActivityLine(t, activity);
  text += line + "\n";
  for (const ToolActivitySource& source : activity.sources())
    text += "\u2022 " + sourceLabel(source) + " " + source.url() + "\n";
  text += "\n";
  // With sources, the HTML paragraph carries just the activity's title, since the list below it
  // names them; without sources it carries the full line, as the plain text does in both cases.
  const bool linked = !activity.sources().empty();
  html += "<p style=\"margin: 12px 0 4px; color: #666;\"><em>" +
          escapeHtml(linked ? toolActivityTitle(t, activity) : line) + "</em></p>\n";
  if (linked) {
    html += "<ul style=\"margin-top: 0;\">\n";
    // Address and label are escaped separately; a quote inside the address would otherwise end the
    // href attribute.
    for (const ToolActivitySource& source : activity.sources())
      html += "<li><a href=\"" + escapeHtml(source.url()) + "\">" + escapeHtml(sourceLabel(source)) +
              "</a></li>\n";
    html += "</ul>\n";
  }
}

void appendTranscript(const AppLocalizations& t, const std::vector<TranscriptEntry>& timeline,
                      std::string& text, std::string& html) {
  text += std::string(kRule) + "\n\n" + t.callShareSectionTranscript() + "\n\n";
  html += "<hr>\n<h2>" + escapeHtml(t.callShareSectionTranscript()) + "</h2>\n";
  for (const TranscriptEntry& entry : timeline) {
    if (entry.isTurn()) {
      const json& turn = *entry.turn();
      const std::string words = utils::trimmedCopy(textOr(turn, "Text"));
      // Read before the check for empty words, so a "Role" of the wrong type throws even in a turn
      // that would be skipped.
      const std::string speaker = roleOf(t, turn);
      // A turn of nothing but white space is left out of both forms, so no speaker stands without
      // words.
      if (words.empty()) continue;
      text += speaker + ": " + words + "\n\n";
      html += "<p style=\"margin: 12px 0;\"><strong>" + escapeHtml(speaker) + ":</strong> " +
              escapeHtml(words) + "</p>\n";
    } else if (entry.activity()) {
      appendActivity(t, *entry.activity(), text, html);
    }
  }
}

}  // namespace

ShareDocument formatCallShare(const std::vector<ShareItem>& items, const json& record,
                              const std::string& fallbackTitle, const AppLocalizations& t,
                              std::chrono::system_clock::time_point now) {
  const ShareHead head = readHead(record, fallbackTitle, t, now);
  const ShareLists lists = listsOf(items);
  // Tool uses are read from the record only when there are turns to place them among; a record
  // without turns shares none of them.
  const std::vector<TranscriptEntry> timeline =
      head.turns.empty()
          ? std::vector<TranscriptEntry>{}
          : buildTranscriptTimeline(head.turns, TranscriptToolActivity::listFromConversation(record));
  std::string text = plainHead(t, head, lists);
  std::string html = htmlHead(t, head, lists);
  if (!head.turns.empty()) appendTranscript(t, timeline, text, html);
  text += std::string(kRule) + "\n" + t.callShareFooter();
  // The closing div belongs to the one htmlHead opened.
  html +=
      "<hr>\n<p style=\"color: #aaa; font-size: 12px;\">" + escapeHtml(t.callShareFooter()) + "</p>\n</div>";
  return {head.title, std::move(text), std::move(html)};
}

// Passes no time, so a record without a usable date is stamped with the clock at the moment of the
// call.
ShareDocument formatConversationShare(const std::vector<ShareItem>& items, const ConversationSeed& seed,
                                      const ConversationDetailState& state, const std::string& fallbackTitle,
                                      const AppLocalizations& texts) {
  return formatCallShare(items, state.hasRecord() ? state.conversation : seed.record, fallbackTitle, texts);
}

// The address part is left empty for the user to fill in. Encoding keeps a title such as "Q&A"
// from starting a new field at its "&". Only the plain text goes along, as a mailto body cannot
// carry HTML.
std::string shareMailLink(const ShareDocument& document) {
  return "mailto:?" +
         engine::http::encodeQuery({{"subject", document.subject}, {"body", document.plainText}});
}

}  // namespace velmora::conversations
