#include "clientcore/features/conversations/state/call_share_formatter.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/models/transcript_tool_activity.h"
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

constexpr const char* kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string roleOf(const AppLocalizations& t, const json& turn) {
  const std::string role = textOr(turn, "Role", t.commonUnknown());
  const std::string key = lower(role);
  if (key == "user" || key == "speaker 1" || key == "me") return t.callShareSpeakerYou();
  if (key == "assistant" || key == "model" || key == "robot" || key == "ivr") return t.callShareSpeakerAi();
  return role;
}

std::string sourceLabel(const ToolActivitySource& source) {
  std::string label = source.title().empty() ? source.host() : source.title();
  if (source.date()) {
    const std::chrono::sys_days day{*source.date()};
    label += " (" + i18n::formatShortDateWithYear(std::chrono::system_clock::time_point(day)) + ")";
  }
  return label;
}

}  // namespace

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

ShareDocument formatCallShare(const std::vector<ShareItem>& items, const json& record,
                              const std::string& fallbackTitle, const AppLocalizations& t,
                              std::chrono::system_clock::time_point now) {
  const std::string title = textOr(record, "Title", fallbackTitle);
  // The service writes the summary in Markdown; a share carries the text it marks up.
  const std::string summary = utils::markdownPlainText(textOr(record, "TranscriptSummary"), "\n\n");
  std::chrono::system_clock::time_point at = now;
  if (const std::string created = textOr(record, "CreatedAt"); !created.empty()) {
    if (const auto parsed = utils::parseDateTime(created))
      at = std::chrono::time_point_cast<std::chrono::system_clock::duration>(*parsed);
  }
  const std::string date = i18n::formatFullMonthDateTime(at);
  std::optional<std::string> duration;
  if (record.is_object() && record.contains("DurationSeconds") && !record["DurationSeconds"].is_null()) {
    if (!record["DurationSeconds"].is_number_integer())
      throw JsonTypeError("\"DurationSeconds\" as an integer");
    duration = i18n::formatCompactDuration(
        t, std::chrono::seconds(*engine::saturatedInteger<std::int64_t>(record["DurationSeconds"])));
  }
  const std::string actor = textOr(record, "Actor");
  json turns = json::array();
  if (record.is_object() && record.contains("Transcript") && !record["Transcript"].is_null()) {
    if (!record["Transcript"].is_array()) throw JsonTypeError("\"Transcript\" as a list");
    turns = record["Transcript"];
  }
  std::vector<const ShareItem*> actions;
  std::vector<const ShareItem*> events;
  for (const ShareItem& item : items) {
    if (item.type == "action") actions.push_back(&item);
    if (item.type == "event") events.push_back(&item);
  }
  const auto eventDate = [&](const ShareItem& item) {
    if (!item.eventTime) return t.callShareNoDate();
    return i18n::formatLongDateTime(std::chrono::system_clock::from_time_t(*item.eventTime));
  };
  const std::vector<TranscriptEntry> timeline =
      turns.empty() ? std::vector<TranscriptEntry>{}
                    : buildTranscriptTimeline(turns, TranscriptToolActivity::listFromConversation(record));

  std::string text = title + "\n" + date;
  if (duration) text += " \u2022 " + *duration;
  if (!actor.empty()) text += " \u2022 " + actor;
  text += std::string("\n") + kRule + "\n\n";
  if (!summary.empty()) text += t.callShareSectionSummary() + "\n" + summary + "\n\n";
  if (!actions.empty()) {
    text += t.callShareSectionActionItems() + "\n";
    for (const ShareItem* item : actions)
      text += std::string(item->done ? "\u2611" : "\u2610") + " " + item->title + "\n";
    text += "\n";
  }
  if (!events.empty()) {
    text += t.callShareSectionEvents() + "\n";
    for (const ShareItem* item : events) text += "\u2022 " + item->title + " (" + eventDate(*item) + ")\n";
    text += "\n";
  }

  std::string html = "<div style=\"font-family: -apple-system, system-ui, sans-serif; line-height: 1.6;\">\n";
  html += "<h1 style=\"margin-bottom: 5px;\">" + escapeHtml(title) + "</h1>\n";
  html += "<p style=\"color: #666; margin-top: 0;\">" + date;
  if (duration) html += " \u2022 " + *duration;
  if (!actor.empty()) html += " \u2022 " + escapeHtml(actor);
  html += "</p>\n<hr>\n";
  if (!summary.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionSummary()) + "</h2>\n";
    html += "<p style=\"background: #f5f5f5; padding: 12px; border-radius: 8px;\">" + escapeHtml(summary) +
            "</p>\n";
  }
  if (!actions.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionActionItems()) +
            "</h2>\n<ul style=\"list-style: none; padding-left: 0;\">\n";
    for (const ShareItem* item : actions) {
      html += "<li style=\"padding: 4px 0; ";
      if (item->done) html += "text-decoration: line-through; color: #888;";
      html +=
          std::string("\">") + (item->done ? "\u2611" : "\u2610") + " " + escapeHtml(item->title) + "</li>\n";
    }
    html += "</ul>\n";
  }
  if (!events.empty()) {
    html += "<h2>" + escapeHtml(t.callShareSectionEvents()) + "</h2>\n<ul>\n";
    for (const ShareItem* item : events)
      html += "<li>" + escapeHtml(item->title) + " <em>(" + eventDate(*item) + ")</em></li>\n";
    html += "</ul>\n";
  }
  if (!turns.empty()) {
    text += std::string(kRule) + "\n\n" + t.callShareSectionTranscript() + "\n\n";
    html += "<hr>\n<h2>" + escapeHtml(t.callShareSectionTranscript()) + "</h2>\n";
    for (const TranscriptEntry& entry : timeline) {
      if (entry.isTurn()) {
        const json& turn = *entry.turn();
        const std::string words = utils::trimmedCopy(textOr(turn, "Text"));
        const std::string speaker = roleOf(t, turn);
        if (words.empty()) continue;
        text += speaker + ": " + words + "\n\n";
        html += "<p style=\"margin: 12px 0;\"><strong>" + escapeHtml(speaker) + ":</strong> " +
                escapeHtml(words) + "</p>\n";
      } else if (entry.activity()) {
        const TranscriptToolActivity& activity = *entry.activity();
        const std::string line = toolActivityLine(t, activity);
        text += line + "\n";
        for (const ToolActivitySource& source : activity.sources())
          text += "\u2022 " + sourceLabel(source) + " " + source.url() + "\n";
        text += "\n";
        const bool linked = !activity.sources().empty();
        html += "<p style=\"margin: 12px 0 4px; color: #666;\"><em>" +
                escapeHtml(linked ? toolActivityTitle(t, activity) : line) + "</em></p>\n";
        if (linked) {
          html += "<ul style=\"margin-top: 0;\">\n";
          for (const ToolActivitySource& source : activity.sources())
            html += "<li><a href=\"" + escapeHtml(source.url()) + "\">" + escapeHtml(sourceLabel(source)) +
                    "</a></li>\n";
          html += "</ul>\n";
        }
      }
    }
  }
  text += std::string(kRule) + "\n" + t.callShareFooter();
  html +=
      "<hr>\n<p style=\"color: #aaa; font-size: 12px;\">" + escapeHtml(t.callShareFooter()) + "</p>\n</div>";
  return {title, std::move(text), std::move(html)};
}

ShareDocument formatConversationShare(const std::vector<ShareItem>& items, const ConversationSeed& seed,
                                      const ConversationDetailState& state, const std::string& fallbackTitle,
                                      const AppLocalizations& texts) {
  return formatCallShare(items, state.hasRecord() ? state.conversation : seed.record, fallbackTitle, texts);
}

std::string shareMailLink(const ShareDocument& document) {
  return "mailto:?" +
         engine::http::encodeQuery({{"subject", document.subject}, {"body", document.plainText}});
}

}  // namespace velmora::conversations
