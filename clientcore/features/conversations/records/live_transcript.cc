/*
 * Reads the service's JSON answer member by member into a LiveTranscript, leaving early when no
 * call is active and keeping the final chunks in the order the list gives them.
 */
#include "clientcore/features/conversations/records/live_transcript.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/truncated_integer.h"
#include "engine/json/json_reader.h"

namespace velmora::conversations {

using nlohmann::json;

LiveTranscript LiveTranscript::fromJson(const json& answer) {
  const engine::JsonReader in(answer);
  LiveTranscript live;
  live.active = in.optionalOr<bool>("active", false);
  // Leaves before "chunks" and "latest_seq" are looked at, so an odd value in either cannot fail
  // the reading of an inactive answer.
  if (!live.active) return live;
  if (const auto chunks = answer.find("chunks"); chunks != answer.end() && !chunks->is_null()) {
    if (!chunks->is_array()) throw JsonTypeError("\"chunks\" as a list");
    for (const json& chunk : *chunks) {
      if (!chunk.is_object()) throw JsonTypeError("live transcript chunks as objects");
      const engine::JsonReader one(chunk);
      // Comes before the other members are read, so a chunk still being revised cannot fail the
      // answer through them.
      if (one.optionalOr<bool>("is_final", false) != true) continue;
      LiveChunk read;
      read.text = one.optionalOr<std::string>("text", "");
      read.turnOrder = one.optional<std::int64_t>("turn_order");
      read.seq = truncatedInteger(one, "seq", 0);
      read.speaker = one.optionalOr<std::string>("speaker", "");
      read.startMs = truncatedInteger(one, "start_ms", 0);
      live.finalChunks.push_back(std::move(read));
    }
  }
  // Absent or null leaves latestSeq empty, which stays distinct from a sequence number of 0.
  if (const auto latest = answer.find("latest_seq"); latest != answer.end() && !latest->is_null())
    live.latestSeq = truncatedInteger(in, "latest_seq", 0);
  return live;
}

}  // namespace velmora::conversations
