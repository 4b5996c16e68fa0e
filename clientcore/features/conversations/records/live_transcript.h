#pragma once

// LiveTranscript: the answer of GET "/me/conversations/{id}/live-transcript", the turns of a call still
// running, read as the detail's live buffer takes them: "active" (a truth value, false when absent), and,
// only while active, the final chunks of "chunks" (a list, or null or absent for none; a chunk that is no
// object fails the reading) with their text, turn order, sequence number, speaker and start; the chunks
// that are not final are passed over unread. "latest_seq" is the newest sequence number when given.
// A member of another type fails the reading with a JsonDecodeError or JsonTypeError.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora::conversations {

struct LiveChunk {
  std::string text;
  std::optional<std::int64_t> turnOrder;  // "turn_order", when given
  std::int64_t seq = 0;
  std::string speaker;
  std::int64_t startMs = 0;
  bool operator==(const LiveChunk&) const = default;
};

struct LiveTranscript {
  bool active = false;
  std::vector<LiveChunk> finalChunks;
  std::optional<std::int64_t> latestSeq;

  static LiveTranscript fromJson(const nlohmann::json& answer);
  bool operator==(const LiveTranscript&) const = default;
};

}  // namespace velmora::conversations
