// Reads the input as the tool activities of a call: the first line as a conversation with its saved
// activities, the second as a live tool event merged into them, the third as the transcript turns they are
// placed between.
//
// Properties: the saved activities read without a throw (an entry that does not read is skipped), a live
// event fails only with a type error; the saved activities are sorted by offset,
// have distinct ids and are at most 40 unless they come from legacy web searches; an activity written back
// reads back to itself; a merge gives the same list when nothing changes, else a new one that differs in at
// most one activity and leaves its input alone; the timeline holds every activity once and every turn that
// is an object, in order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::JsonTypeError;
using velmora::ToolActivityList;
using velmora::ToolActivityOutcome;
using velmora::TranscriptEntry;
using velmora::TranscriptToolActivity;
using velmora::fuzz::require;

namespace {

// What a field holds; null when it does not parse.
nlohmann::json parse(const std::string& text) { return velmora::fuzz::parseAnswer(text).value_or(nullptr); }

void requireRoundTrip(const TranscriptToolActivity& activity) {
  const bool finished = activity.outcome() != ToolActivityOutcome::running;
  require(
      TranscriptToolActivity::fromJson(activity.toJson(), finished, activity.afterTurnOrder()) == activity,
      "an activity written back reads back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(3);
  const nlohmann::json conversation = parse(fields[0]);
  std::vector<TranscriptToolActivity> saved;
  try {
    saved = TranscriptToolActivity::listFromConversation(conversation);
  } catch (...) {
    require(false, "the saved activities read without a throw");
  }
  const auto* toolActivity = conversation.is_object() && conversation.contains("ToolActivity")
                                 ? &conversation["ToolActivity"]
                                 : nullptr;
  if (toolActivity && toolActivity->is_array() && !toolActivity->empty()) {
    require(saved.size() <= TranscriptToolActivity::kMaxActivities, "at most 40 saved activities");
  }
  for (std::size_t i = 0; i < saved.size(); ++i) {
    requireRoundTrip(saved[i]);
    require(saved[i].outcome() != ToolActivityOutcome::running, "saved activities are finished");
    if (i > 0)
      require(saved[i - 1].offsetMs() <= saved[i].offsetMs(), "saved activities are sorted by offset");
    for (std::size_t j = 0; j < i; ++j)
      require(saved[j].id() != saved[i].id(), "saved activities have distinct ids");
  }

  // Merge the event into the first activities, as the live transcript holds them.
  const std::size_t live = saved.size() < TranscriptToolActivity::kMaxActivities
                               ? saved.size()
                               : TranscriptToolActivity::kMaxActivities;
  const ToolActivityList list = std::make_shared<const std::vector<TranscriptToolActivity>>(
      saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(live));
  const std::vector<TranscriptToolActivity> before = *list;
  ToolActivityList merged;
  try {
    merged = TranscriptToolActivity::merge(list, parse(fields[1]), 3);
  } catch (const JsonTypeError&) {
    return 0;
  }
  require(*list == before, "a merge leaves its input alone");
  if (merged != list) {
    require(*merged != *list, "a new list differs");
    require(merged->size() <= TranscriptToolActivity::kMaxActivities, "a live list holds at most 40");
    require(merged->size() == list->size() || merged->size() == list->size() + 1, "a merge adds one at most");
    std::size_t changed = 0;
    for (std::size_t i = 0; i < list->size(); ++i) changed += (*merged)[i] == (*list)[i] ? 0 : 1;
    require(changed <= 1 && (changed == 0) == (merged->size() > list->size()),
            "a merge changes one activity");
    for (const TranscriptToolActivity& activity : *merged) requireRoundTrip(activity);
  }

  const nlohmann::json turns = parse(fields[2]);
  const std::vector<TranscriptEntry> rows = velmora::buildTranscriptTimeline(turns, saved);
  std::size_t activities = 0;
  std::optional<std::size_t> lastTurn;
  std::size_t objectTurns = 0;
  if (turns.is_array()) {
    for (const nlohmann::json& turn : turns) objectTurns += turn.is_object() ? 1 : 0;
  }
  std::size_t turnRows = 0;
  for (const TranscriptEntry& row : rows) {
    require(row.turn().has_value() != row.activity().has_value(), "a row is a turn or an activity");
    if (row.activity()) {
      ++activities;
      continue;
    }
    ++turnRows;
    require(!lastTurn || *row.turnIndex() > *lastTurn, "turns keep their order");
    lastTurn = row.turnIndex();
  }
  require(activities == saved.size(), "the timeline holds every activity once");
  require(turnRows == objectTurns, "the timeline holds every turn");
  return 0;
}
