/*
 * Reads tool activity records from JSON, keeps the live list up to date and weaves activities into
 * transcript rows. merge and listFromConversation both read records through fromJson and catch its
 * JsonTypeError, so one bad record does not spoil the rest; legacy web searches are filled in
 * field by field instead. Live lists are shared and constant: merge changes a copy, so other
 * holders keep what they had and a new pointer means a change. buildTranscriptTimeline sorts by
 * offset first and depends on that order while it walks the turns once.
 */
#include "clientcore/core/models/calls/transcript_tool_activity.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/json_number.h"

namespace velmora {

namespace {

// openIds hands out ids for these entities only; a new kind of item yields none until its name is
// added here.
constexpr std::array<std::string_view, 6> kOpenableEntities = {"event",        "action", "contact",
                                                               "conversation", "job",    "job_template"};

// A text member that may also be absent or null; any other type breaks the contract of the activity record.
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* value = contract::member(object, name);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw JsonTypeError("a string or null");
  return value->get<std::string>();
}

// A JSON number cut to a whole number (toward zero, within the 64-bit range); nothing for anything else.
std::optional<std::int64_t> truncatedNumber(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  return engine::saturatedInteger<std::int64_t>(*value);
}

// Entries that are not strings or are empty are dropped one by one, while order and duplicates
// stay. A value that is not an array gives an empty list.
std::vector<std::string> nonEmptyTexts(const nlohmann::json* value) {
  std::vector<std::string> texts;
  if (!value || !value->is_array()) return texts;
  for (const nlohmann::json& entry : *value) {
    if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
      texts.push_back(entry.get<std::string>());
  }
  return texts;
}

std::vector<ToolActivitySource> readSources(const nlohmann::json* value, bool legacyKeys) {
  std::vector<ToolActivitySource> sources;
  if (!value || !value->is_array()) return sources;
  for (const nlohmann::json& entry : *value) {
    if (auto source = ToolActivitySource::fromJson(entry, legacyKeys)) sources.push_back(std::move(*source));
  }
  return sources;
}

// An integer written as an optional sign and ASCII digits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
  // std::from_chars accepts a leading minus but no plus, so the plus is removed by hand. "+-5"
  // must then be refused explicitly, or it would read as -5.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing has to reach the end of the text: "12a" stops at the "a" and is refused, as is a
  // number beyond 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::chrono::year_month_day> readDate(const nlohmann::json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // With digits in all these places std::stoi cannot throw below, nor accept a sign or a space as
  // part of a number.
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int year = std::stoi(text.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  // Refuses well-formed text that names no real day, such as 2023-02-29.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string formatDate(const std::chrono::year_month_day& date) {
  // Dates come from readDate, so the year has at most four digits and the text takes ten
  // characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// The lower-case host of an http or https URL without a leading "www."; nothing for other URLs.
std::optional<std::string> webHost(const std::string& url) {
  // The parser takes a C string and would stop at the first NUL, judging only the front of a URL
  // that is stored whole.
  if (url.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  std::optional<std::string> result;
  if (scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
      host && *host) {
    gchar* lower = g_ascii_strdown(host, -1);
    std::string_view name(lower);
    if (name.starts_with("www.")) name.remove_prefix(4);
    result = std::string(name);
    g_free(lower);
  }
  // Scheme and host belong to the parsed URI, so it is released only after their last use.
  g_uri_unref(uri);
  return result;
}

// A running outcome would come out as "ok" here; toJson asks only for activities that are no
// longer running.
std::string_view outcomeName(ToolActivityOutcome outcome) {
  switch (outcome) {
    case ToolActivityOutcome::empty:
      return "empty";
    case ToolActivityOutcome::failed:
      return "failed";
    default:
      return "ok";
  }
}

// The sort is stable, so activities with the same offset keep the order in which they were listed.
void sortByOffset(std::vector<TranscriptToolActivity>& activities) {
  std::stable_sort(activities.begin(), activities.end(),
                   [](const auto& a, const auto& b) { return a.offsetMs() < b.offsetMs(); });
}

}  // namespace

std::optional<ToolActivitySource> ToolActivitySource::fromJson(const nlohmann::json& entry, bool legacyKeys) {
  if (!entry.is_object()) return std::nullopt;
  const auto url = contract::text(contract::member(entry, legacyKeys ? "URL" : "url"));
  if (!url) return std::nullopt;
  auto host = webHost(*url);
  if (!host) return std::nullopt;
  ToolActivitySource source;
  source.url_ = *url;
  source.host_ = std::move(*host);
  if (const auto title = contract::text(contract::member(entry, legacyKeys ? "Title" : "title"))) {
    source.title_ = std::string(contract::trimWhiteSpace(*title));
  }
  source.date_ = readDate(contract::member(entry, legacyKeys ? "Date" : "date"));
  return source;
}

nlohmann::json ToolActivitySource::toJson() const {
  // Written with the lower-case keys whichever keys it was read from, so a legacy source is read
  // back with legacyKeys false. The host is not written, as fromJson derives it from the URL
  // again.
  nlohmann::json out{{"title", title_}, {"url", url_}};
  if (date_) out["date"] = formatDate(*date_);
  return out;
}

ToolActivityList emptyToolActivityList() {
  // One shared instance, so that two empty lists also compare equal by pointer.
  static const ToolActivityList empty = std::make_shared<const std::vector<TranscriptToolActivity>>();
  return empty;
}

std::optional<TranscriptToolActivity> TranscriptToolActivity::fromJson(const nlohmann::json& object,
                                                                       bool finished,
                                                                       std::int64_t afterTurnOrder) {
  if (!object.is_object()) return std::nullopt;
  const auto id = contract::text(contract::member(object, "id"));
  if (!id || id->empty()) return std::nullopt;
  // The default covers only an absent or null member. An empty string is kept as it is and fails
  // the next test, so that record is dropped.
  const std::string visibility = optionalText(object, "visibility").value_or("shown");
  if (visibility != "shown" && visibility != "system") return std::nullopt;

  TranscriptToolActivity activity;
  activity.id_ = *id;
  activity.system_ = visibility == "system";
  activity.kind_ = optionalText(object, "kind").value_or("");
  activity.tool_ = optionalText(object, "tool").value_or("");
  activity.entity_ = optionalText(object, "entity").value_or("");
  if (const auto startedAt = optionalText(object, "started_at"))
    activity.startedAt_ = utils::parseDateTime(*startedAt);
  if (const auto account = optionalText(object, "account"))
    activity.account_ = std::string(contract::trimWhiteSpace(*account));

  const std::string opens = contract::text(contract::member(object, "opens")).value_or("");
  activity.opens_ = opens == "item"    ? ToolActivityOpens::item
                    : opens == "found" ? ToolActivityOpens::found
                    : opens == "links" ? ToolActivityOpens::links
                                       : ToolActivityOpens::none;
  // The outcome stays at its default, running, unless this branch is taken. A finished activity
  // with a missing or unknown outcome counts as ok, and with `finished` set even a "phase" of
  // "running" is read as finished.
  if (finished || contract::text(contract::member(object, "phase")) == "finished") {
    const std::string outcome = contract::text(contract::member(object, "outcome")).value_or("");
    activity.outcome_ = outcome == "empty"    ? ToolActivityOutcome::empty
                        : outcome == "failed" ? ToolActivityOutcome::failed
                                              : ToolActivityOutcome::ok;
  }
  // The number wins over the text form, which is tried only when "offset_ms" gives none. Without a
  // readable offset the activity sits at 0, the start of the call.
  if (const auto offset = truncatedNumber(contract::member(object, "offset_ms"))) {
    activity.offsetMs_ = *offset;
  } else if (const nlohmann::json* text = contract::member(object, "offset")) {
    activity.offsetMs_ = offsetToMs(*text).value_or(0);
  }
  activity.durationMs_ = truncatedNumber(contract::member(object, "duration_ms"));
  activity.count_ = truncatedNumber(contract::member(object, "count"));
  activity.itemIds_ = nonEmptyTexts(contract::member(object, "item_ids"));
  activity.foundIds_ = nonEmptyTexts(contract::member(object, "found_ids"));
  activity.sources_ = readSources(contract::member(object, "sources"), false);
  activity.afterTurnOrder_ = afterTurnOrder;
  return activity;
}

ToolActivityList TranscriptToolActivity::merge(const ToolActivityList& list, const nlohmann::json& event,
                                               std::int64_t turnOrder) {
  std::optional<TranscriptToolActivity> activity;
  try {
    activity = fromJson(event, false, turnOrder);
  } catch (const JsonTypeError&) {
    // An event that breaks the record's contract costs that event only, as a saved entry does: what the
    // list holds stays shown, and the event stream's listener goes on.
    return list;
  }
  if (!activity) return list;
  // A null list counts as empty. The reference stays valid after the temporary pointer is gone,
  // because the static in emptyToolActivityList keeps its vector alive.
  const std::vector<TranscriptToolActivity>& held = list ? *list : *emptyToolActivityList();
  const auto same =
      std::find_if(held.begin(), held.end(), [&](const auto& a) { return a.id_ == activity->id_; });
  if (same != held.end()) {
    // The only change accepted for a known id is from running to finished, so a late running event
    // or a second finish leaves the list alone.
    if (activity->outcome_ == ToolActivityOutcome::running ||
        same->outcome_ != ToolActivityOutcome::running) {
      return list;
    }
    // The earlier placement is carried over so that the row does not jump: started after turn 3
    // and finished during turn 5, it stays after turn 3.
    auto replaced = std::make_shared<std::vector<TranscriptToolActivity>>(held);
    (*replaced)[static_cast<std::size_t>(same - held.begin())] = activity->placedAfter(same->afterTurnOrder_);
    return replaced;
  }
  // Checked after the search for the id, so a full list of 40 can still finish an activity it
  // holds.
  if (held.size() >= kMaxActivities) return list;
  auto appended = std::make_shared<std::vector<TranscriptToolActivity>>(held);
  appended->push_back(*activity);
  return appended;
}

std::vector<TranscriptToolActivity> TranscriptToolActivity::listFromConversation(
    const nlohmann::json& conversation) {
  std::vector<TranscriptToolActivity> activities;
  const nlohmann::json* saved = contract::member(conversation, "ToolActivity");
  // An empty array falls through to the legacy searches; a filled one rules them out even if none
  // of its entries can be read.
  if (saved && saved->is_array() && !saved->empty()) {
    std::unordered_set<std::string> taken;
    for (const nlohmann::json& entry : *saved) {
      // The limit counts kept entries in saved order, before sorting, so an entry past it is lost
      // even if its offset is early.
      if (activities.size() >= kMaxActivities) break;
      if (!entry.is_object()) continue;
      // An entry with a member of the wrong type costs that entry only: the rest of the conversation (and
      // the feed that reads it for its rows) is still shown.
      std::optional<TranscriptToolActivity> activity;
      try {
        activity = fromJson(entry);
      } catch (const JsonTypeError&) {
        continue;
      }
      // The first readable entry with an id wins. An unreadable one does not reach the insert and
      // so does not use up its id.
      if (!activity || !taken.insert(activity->id_).second) continue;
      activities.push_back(std::move(*activity));
    }
    sortByOffset(activities);
    return activities;
  }

  // Conversations from before tool activities were saved carry their web searches only.
  const nlohmann::json* searches = contract::member(conversation, "WebSearches");
  if (!searches || !searches->is_array()) return activities;
  for (const nlohmann::json& entry : *searches) {
    if (!entry.is_object()) continue;
    std::vector<ToolActivitySource> sources = readSources(contract::member(entry, "Sources"), true);
    // The row built below opens links only, so a search without a usable source would have nothing
    // to open.
    if (sources.empty()) continue;
    TranscriptToolActivity activity;
    if (const auto offset = truncatedNumber(contract::member(entry, "OffsetMs"))) {
      activity.offsetMs_ = *offset;
    } else if (const nlohmann::json* text = contract::member(entry, "Offset")) {
      activity.offsetMs_ = offsetToMs(*text).value_or(0);
    }
    // The position among the kept searches keeps ids distinct when offsets are equal: the first
    // one, at "1:05", becomes "web-0-65000". The id is built before sorting and does not show the
    // final order.
    activity.id_ = "web-" + std::to_string(activities.size()) + "-" + std::to_string(activity.offsetMs_);
    activity.kind_ = "web_search";
    activity.opens_ = ToolActivityOpens::links;
    activity.outcome_ = ToolActivityOutcome::ok;
    if (const auto timestamp = contract::text(contract::member(entry, "Timestamp")))
      activity.startedAt_ = utils::parseDateTime(*timestamp);
    activity.sources_ = std::move(sources);
    activities.push_back(std::move(activity));
  }
  sortByOffset(activities);
  return activities;
}

std::optional<std::int64_t> TranscriptToolActivity::offsetToMs(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string_view text = value.get_ref<const std::string&>();
  const std::size_t colon = text.find(':');
  // Exactly one colon is required, so "1:02:03" gives nothing.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return std::nullopt;
  const auto minutes = parseWholeNumber(text.substr(0, colon));
  const auto seconds = parseWholeNumber(text.substr(colon + 1));
  if (!minutes || !seconds) return std::nullopt;
  std::int64_t total = 0;
  // "2:05" gives 120, then 125, then 125000. Seconds are not limited to 59, so "0:90" gives 90000,
  // and a sign covers only its own part: "-1:30" gives -30000. Each step is checked, since signed
  // overflow would be undefined.
  if (__builtin_mul_overflow(*minutes, 60, &total) || __builtin_add_overflow(total, *seconds, &total) ||
      __builtin_mul_overflow(total, 1000, &total)) {
    return std::nullopt;
  }
  return total;
}

std::vector<std::string> TranscriptToolActivity::hosts() const {
  std::vector<std::string> hosts;
  for (const ToolActivitySource& source : sources_) {
    if (!source.host().empty() && std::find(hosts.begin(), hosts.end(), source.host()) == hosts.end()) {
      hosts.push_back(source.host());
    }
  }
  return hosts;
}

std::vector<std::string> TranscriptToolActivity::openIds() const {
  if (outcome_ == ToolActivityOutcome::running || outcome_ == ToolActivityOutcome::failed) return {};
  if (std::find(kOpenableEntities.begin(), kOpenableEntities.end(), entity_) == kOpenableEntities.end())
    return {};
  if (opens_ == ToolActivityOpens::item) return itemIds_;
  if (opens_ == ToolActivityOpens::found) return foundIds_;
  // Rows that open links end here too: their targets are in the sources, not in ids.
  return {};
}

nlohmann::json TranscriptToolActivity::toJson() const {
  nlohmann::json out{{"id", id_},
                     {"kind", kind_},
                     {"tool", tool_},
                     {"visibility", system_ ? "system" : "shown"},
                     {"entity", entity_},
                     {"offset_ms", offsetMs_},
                     {"item_ids", itemIds_},
                     {"found_ids", foundIds_},
                     {"sources", nlohmann::json::array()},
                     {"account", account_}};
  // Left out for none, which is what fromJson takes a missing "opens" to mean.
  if (opens_ != ToolActivityOpens::none) {
    out["opens"] = opens_ == ToolActivityOpens::item    ? "item"
                   : opens_ == ToolActivityOpens::found ? "found"
                                                        : "links";
  }
  // A running activity needs fromJson with `finished` false to stay running; the default would
  // turn it into ok.
  if (outcome_ == ToolActivityOutcome::running) {
    out["phase"] = "running";
  } else {
    out["phase"] = "finished";
    out["outcome"] = outcomeName(outcome_);
  }
  if (startedAt_) out["started_at"] = utils::formatUtcInstant(*startedAt_);
  if (durationMs_) out["duration_ms"] = *durationMs_;
  if (count_) out["count"] = *count_;
  for (const ToolActivitySource& source : sources_) out["sources"].push_back(source.toJson());
  return out;
}

// Works on a copy, as activities in a shared list must not change under its other holders.
TranscriptToolActivity TranscriptToolActivity::placedAfter(std::int64_t turnOrder) const {
  TranscriptToolActivity copy = *this;
  copy.afterTurnOrder_ = turnOrder;
  return copy;
}

TranscriptEntry TranscriptEntry::ofTurn(nlohmann::json turn, std::size_t turnIndex) {
  TranscriptEntry entry;
  entry.turn_ = std::move(turn);
  entry.turnIndex_ = turnIndex;
  return entry;
}

TranscriptEntry TranscriptEntry::ofActivity(TranscriptToolActivity activity) {
  TranscriptEntry entry;
  entry.activity_ = std::move(activity);
  return entry;
}

std::vector<TranscriptEntry> buildTranscriptTimeline(const nlohmann::json& turns,
                                                     const std::vector<TranscriptToolActivity>& activities) {
  // Sorting a copy leaves the caller's list as it was. Placement here goes by time alone;
  // afterTurnOrder plays no part.
  std::vector<TranscriptToolActivity> pending = activities;
  sortByOffset(pending);
  std::vector<TranscriptEntry> rows;
  std::size_t next = 0;
  if (turns.is_array()) {
    for (std::size_t index = 0; index < turns.size(); ++index) {
      const nlohmann::json& turn = turns[index];
      // Skipped entries still count in the index: with a number between two objects, the rows
      // carry turn indexes 0 and 2.
      if (!turn.is_object()) continue;
      const nlohmann::json* offsetValue = contract::member(turn, "Offset");
      const std::optional<std::int64_t> offset =
          offsetValue ? TranscriptToolActivity::offsetToMs(*offsetValue) : std::nullopt;
      std::optional<utils::UtcInstant> timestamp;
      // The timestamp matters only when the offset cannot be read. A turn with neither is added
      // without placing any activity before it.
      if (!offset) {
        if (const auto text = contract::text(contract::member(turn, "Timestamp")))
          timestamp = utils::parseDateTime(*text);
      }
      if (offset) {
        // An activity at the turn's own offset comes after it: with turns at "0:05" and "0:12",
        // activities at 5000 and 9000 both land between them.
        while (next < pending.size() && pending[next].offsetMs() < *offset) {
          rows.push_back(TranscriptEntry::ofActivity(pending[next++]));
        }
      } else if (timestamp) {
        // The walk stops at the first activity without a start time, even if later ones started
        // earlier, which keeps the rows in offset order. What is held back waits for a later turn
        // or the end.
        while (next < pending.size() && pending[next].startedAt() &&
               *pending[next].startedAt() < *timestamp) {
          rows.push_back(TranscriptEntry::ofActivity(pending[next++]));
        }
      }
      rows.push_back(TranscriptEntry::ofTurn(turn, index));
    }
  }
  while (next < pending.size()) rows.push_back(TranscriptEntry::ofActivity(pending[next++]));
  return rows;
}

}  // namespace velmora
