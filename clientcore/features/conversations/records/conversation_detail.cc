/*
 * Reads a conversation record once into the typed members a detail page shows, and answers which
 * turn belongs to a playback position. ConversationDetail::fromJson takes single members through
 * the readers of conversation_record.h, then, only for a final transcript, fills the turns and the
 * timeline that points into them by index. ConversationSeed keeps the raw record beside its
 * reading, so both always come from the same JSON at construction.
 */
#include "clientcore/features/conversations/records/conversation_detail.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "clientcore/features/conversations/records/recording_address.h"
#include "engine/json/json_number.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;

// Returns a reference into `record` or to `none` itself, so both must outlive the result; fromJson
// keeps its `none` as a local for that reason.
const json& memberOr(const json& record, std::string_view key, const json& none) {
  if (!record.is_object()) return none;
  const auto found = record.find(key);
  return found == record.end() ? none : *found;
}

}  // namespace

CollectedData parseCollectedData(const json& value) {
  CollectedData data;
  if (!value.is_object()) return data;
  for (const auto& [key, entry] : value.items()) {
    if (entry.is_null()) continue;
    // A text is taken without quotes, while dump() writes other values as JSON: 5 becomes "5" and
    // a list stays in brackets.
    data.emplace_back(key, entry.is_string() ? entry.get<std::string>() : entry.dump());
  }
  return data;
}

TranscriptTurn TranscriptTurn::fromJson(const json& turn) {
  return TranscriptTurn{.role = textAt(turn, "Role"),
                        .rawSpeaker = textAt(turn, "RawSpeaker"),
                        .text = textAt(turn, "Text"),
                        .offset = textAt(turn, "Offset")};
}

std::optional<std::int64_t> TranscriptTurn::offsetMs() const {
  if (!offset) return std::nullopt;
  const auto colon = offset->find(':');
  // Exactly one colon is accepted, so "1:02:03" gives nothing.
  if (colon == std::string::npos || offset->find(':', colon + 1) != std::string::npos) return std::nullopt;
  long long minutes = 0;
  long long seconds = 0;
  const char* begin = offset->data();
  const auto m = std::from_chars(begin, begin + colon, minutes);
  const auto s = std::from_chars(begin + colon + 1, begin + offset->size(), seconds);
  // from_chars stops quietly at the first character it can't use, so each number must also end
  // where its part ends: "1:5x" fails on the end pointer, ":30" on the error code.
  if (m.ec != std::errc() || m.ptr != begin + colon || s.ec != std::errc() || s.ptr != begin + offset->size())
    return std::nullopt;
  std::int64_t ms = 0;
  // "2:05" gives 2 * 60 = 120, then 125 seconds, then 125000 ms. Each step is checked because
  // signed overflow is undefined.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(minutes), 60, &ms) ||
      __builtin_add_overflow(ms, static_cast<std::int64_t>(seconds), &ms) ||
      __builtin_mul_overflow(ms, 1000, &ms))
    return std::nullopt;
  return ms;
}

ConversationDetail ConversationDetail::fromJson(const json& record) {
  const json none;
  ConversationDetail detail{.id = conversationIdOf(record).value_or(""),
                            .callSid = textAt(record, "CallSid"),
                            .hasTitle = record.is_object() && record.contains("Title"),
                            .title = conversationTitle(record),
                            .createdAt = conversationCreatedAt(record),
                            .type = textAt(record, "conversation_type").value_or(""),
                            .actor = textAt(record, "Actor"),
                            .summaryState = conversationSummaryState(record),
                            .summary = textAt(record, "TranscriptSummary").value_or(""),
                            .recordingUrl = textAt(record, "RecordingURL").value_or(""),
                            .outcome = textAt(record, "outcome").value_or(""),
                            .collectedData = parseCollectedData(memberOr(record, "collected_data", none))};
  if (record.is_object()) {
    const auto seconds = record.find("DurationSeconds");
    // A number written with a fraction, even 12.0, is no integer to the JSON library and leaves
    // the duration unset.
    if (seconds != record.end() && seconds->is_number_integer()) {
      // Read no further than milliseconds can hold.
      const std::optional<std::int32_t> count = engine::saturatedInteger<std::int32_t>(*seconds);
      if (count && *count >= 0) detail.duration = std::chrono::seconds(*count);
    }
  }
  // Qualified because the member function of the same name would otherwise be found. The check
  // also proves that "Transcript" exists, which operator[] on a const object requires.
  if (!conversations::hasFinalTranscript(record)) return detail;
  const json& turns = record["Transcript"];
  detail.turns.reserve(turns.size());
  // No entry is dropped here, since the timeline's turn indexes count places in the same list.
  for (const json& turn : turns) detail.turns.push_back(TranscriptTurn::fromJson(turn));
  const std::vector<TranscriptEntry> timeline =
      buildTranscriptTimeline(turns, TranscriptToolActivity::listFromConversation(record));
  detail.timeline.reserve(timeline.size());
  for (const TranscriptEntry& entry : timeline) {
    if (entry.isTurn()) {
      detail.timeline.push_back(TranscriptLine{.turnIndex = entry.turnIndex()});
    } else if (entry.activity()) {
      detail.timeline.push_back(TranscriptLine{.activity = entry.activity()});
    }
  }
  return detail;
}

// Lowers a copy, since `type` stays as written; isAiTalk compares it exactly.
bool ConversationDetail::isReceptionistCall() const {
  std::string lowered = type;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered == "inbound_ai_answered";
}

// With offsets of 0, 10 and 20 seconds, a position of 12 seconds gives index 1; a position before
// the first offset gives nothing. Turns without a readable offset are passed over. The search
// stops at the first later offset, so it relies on the turns being in time order.
std::optional<std::size_t> ConversationDetail::turnAt(std::chrono::milliseconds position) const {
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const std::optional<std::chrono::milliseconds> at =
        turns[i].offset ? playbackOffsetOf(*turns[i].offset) : std::nullopt;
    if (!at) continue;
    if (*at > position) break;
    current = i;
  }
  return current;
}

// `record` must stay declared before `detail`: members are initialized in declaration order, and
// `detail` is read from the record already moved in. Parentheses matter too, as braces can make
// the JSON library wrap the value in a list.
ConversationSeed::ConversationSeed(json given)
    : record(std::move(given)), detail(ConversationDetail::fromJson(record)) {}

bool ConversationSeed::openedFromActions() const {
  if (!record.is_object()) return false;
  const auto found = record.find("_openedFromActions");
  return found != record.end() && found->is_boolean() && found->get<bool>();
}

ConversationSeed ConversationSeed::forRoute(const std::string& id, const std::any& given) {
  // The pointer form of any_cast gives null for an empty or differently typed value instead of
  // throwing, so those fall through to the record of only the id.
  if (const json* record = std::any_cast<json>(&given)) {
    if (record->is_object() && (textAt(*record, "ConversationId") == id || textAt(*record, "CallSid") == id))
      return ConversationSeed(*record);
  }
  return ConversationSeed(json{{"ConversationId", id}});
}

}  // namespace velmora::conversations
