#pragma once

// TranscriptToolActivity: one use of a tool by the AI during a call (a web search, a look-up or change of an
// event, action, contact, conversation, job or job template, a call to one of the user's connected tools).
// Activities arrive live on the event stream while a call runs, first running and then finished, and are
// saved with the conversation afterwards; older conversations carry only their web searches, in a legacy
// form. The live transcript and the conversation detail hold lists of them and place them between the
// transcript's turns (buildTranscriptTimeline).
//
//   ToolActivityList live = emptyToolActivityList();
//   ToolActivityList next = TranscriptToolActivity::merge(live, event, lastFinalTurnOrder);
//   if (next != live) live = next;                                    // the same list when nothing changed
//   std::vector<TranscriptEntry> rows =
//       buildTranscriptTimeline(conversation["Transcript"],
//       TranscriptToolActivity::listFromConversation(conversation));
//
// Unlike the records of paid operations this reader is tolerant: an entry it cannot use is skipped and
// missing values take defaults. Only a value of the wrong type in one of the text members ("visibility",
// "kind", "tool", "entity", "started_at", "account") fails the reading of that object, with JsonTypeError
// (fromJson); merge leaves such a live event out and listFromConversation such a saved entry, keeping the
// others.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

// What a row opens when it is chosen: nothing, the items in itemIds, the items in foundIds, or the sources.
enum class ToolActivityOpens { none, item, found, links };

enum class ToolActivityOutcome { running, ok, empty, failed };

// One web page a search used.
class ToolActivitySource {
 public:
  // The source of an entry, with the keys "title", "url", "date" or, for legacy searches, "Title", "URL",
  // "Date"; nothing without an http or https URL that has a host.
  static std::optional<ToolActivitySource> fromJson(const nlohmann::json& entry, bool legacyKeys = false);

  // Trimmed; empty when absent.
  const std::string& title() const { return title_; }
  // As the service wrote it.
  const std::string& url() const { return url_; }
  // Only for a date written as four digits, hyphen, two digits, hyphen, two digits that names a day.
  const std::optional<std::chrono::year_month_day>& date() const { return date_; }
  // The URL's host in lower case, without a leading "www.".
  const std::string& host() const { return host_; }

  nlohmann::json toJson() const;
  bool operator==(const ToolActivitySource&) const = default;

 private:
  ToolActivitySource() = default;
  std::string title_;
  std::string url_;
  std::optional<std::chrono::year_month_day> date_;
  std::string host_;
};

class TranscriptToolActivity;
// A list of activities shared by its holders; merge() returns the same list when nothing changed, so that
// holders detect a change by comparing the pointers.
using ToolActivityList = std::shared_ptr<const std::vector<TranscriptToolActivity>>;
ToolActivityList emptyToolActivityList();

class TranscriptToolActivity {
 public:
  // The most activities a live list, and a list read from a conversation's "ToolActivity", hold.
  static constexpr std::size_t kMaxActivities = 40;

  // The activity of an object, or nothing (no id, an unknown visibility, not an object). Saved activities
  // are read as finished; a live event is finished only when its "phase" is "finished". `afterTurnOrder` is
  // the transcript turn after which the activity is shown (-1: before the first).
  static std::optional<TranscriptToolActivity> fromJson(const nlohmann::json& object, bool finished = true,
                                                        std::int64_t afterTurnOrder = -1);

  // The list after one live tool event: the same list when nothing changes (no activity, an event that does
  // not read, a repeated event, a new id once the list is full), else a new list. A finished event replaces
  // its running one in place and keeps its turn placement.
  static ToolActivityList merge(const ToolActivityList& list, const nlohmann::json& event,
                                std::int64_t turnOrder);

  // The activities saved with a conversation ("ToolActivity", else the legacy "WebSearches"), by offset.
  // Never throws: an entry it cannot read is skipped.
  static std::vector<TranscriptToolActivity> listFromConversation(const nlohmann::json& conversation);

  // Milliseconds of a "minutes:seconds" text; nothing for anything else.
  static std::optional<std::int64_t> offsetToMs(const nlohmann::json& value);

  const std::string& id() const { return id_; }
  // "web_search", "connected_tool", ...; empty when absent.
  const std::string& kind() const { return kind_; }
  const std::string& tool() const { return tool_; }
  // Shown only to the system ("visibility": "system").
  bool system() const { return system_; }
  ToolActivityOpens opens() const { return opens_; }
  ToolActivityOutcome outcome() const { return outcome_; }
  // "event", "action", "contact", "conversation", "job", "job_template" or another; empty when absent.
  const std::string& entity() const { return entity_; }
  // From the start of the call.
  std::int64_t offsetMs() const { return offsetMs_; }
  const std::optional<utils::UtcInstant>& startedAt() const { return startedAt_; }
  const std::optional<std::int64_t>& durationMs() const { return durationMs_; }
  // How many items the tool found.
  const std::optional<std::int64_t>& count() const { return count_; }
  const std::vector<std::string>& itemIds() const { return itemIds_; }
  const std::vector<std::string>& foundIds() const { return foundIds_; }
  const std::vector<ToolActivitySource>& sources() const { return sources_; }
  // Trimmed; for a connected tool the name rows show.
  const std::string& account() const { return account_; }
  std::int64_t afterTurnOrder() const { return afterTurnOrder_; }

  // The distinct non-empty hosts of the sources, in source order.
  std::vector<std::string> hosts() const;
  bool isWebSearch() const { return kind_ == "web_search"; }
  // The ids a tap opens: none while running or when failed, none for an entity that is not one of the six
  // the app opens, else itemIds or foundIds as `opens` says.
  std::vector<std::string> openIds() const;

  // The saved form: fromJson reads it back, finished unless the outcome is running and placed after the same
  // turn, to an equal activity.
  nlohmann::json toJson() const;
  bool operator==(const TranscriptToolActivity&) const = default;

 private:
  TranscriptToolActivity() = default;
  TranscriptToolActivity placedAfter(std::int64_t turnOrder) const;

  std::string id_;
  std::string kind_;
  std::string tool_;
  bool system_ = false;
  ToolActivityOpens opens_ = ToolActivityOpens::none;
  ToolActivityOutcome outcome_ = ToolActivityOutcome::running;
  std::string entity_;
  std::int64_t offsetMs_ = 0;
  std::optional<utils::UtcInstant> startedAt_;
  std::optional<std::int64_t> durationMs_;
  std::optional<std::int64_t> count_;
  std::vector<std::string> itemIds_;
  std::vector<std::string> foundIds_;
  std::vector<ToolActivitySource> sources_;
  std::string account_;
  std::int64_t afterTurnOrder_ = -1;
};

// One row of a transcript timeline: a transcript turn (with its position in the transcript) or an activity.
class TranscriptEntry {
 public:
  static TranscriptEntry ofTurn(nlohmann::json turn, std::size_t turnIndex);
  static TranscriptEntry ofActivity(TranscriptToolActivity activity);

  bool isTurn() const { return turn_.has_value(); }
  // Set exactly when the row is a turn.
  const std::optional<nlohmann::json>& turn() const { return turn_; }
  const std::optional<std::size_t>& turnIndex() const { return turnIndex_; }
  // Set exactly when the row is an activity.
  const std::optional<TranscriptToolActivity>& activity() const { return activity_; }

  bool operator==(const TranscriptEntry&) const = default;

 private:
  TranscriptEntry() = default;
  std::optional<nlohmann::json> turn_;
  std::optional<std::size_t> turnIndex_;
  std::optional<TranscriptToolActivity> activity_;
};

// The transcript turns (a JSON array; its entries that are not objects are skipped) with the activities
// placed between them by time: before each turn every activity that started earlier, by the turn's
// "Offset" ("minutes:seconds") or else its "Timestamp"; after the last turn the rest.
std::vector<TranscriptEntry> buildTranscriptTimeline(const nlohmann::json& turns,
                                                     const std::vector<TranscriptToolActivity>& activities);

}  // namespace velmora
