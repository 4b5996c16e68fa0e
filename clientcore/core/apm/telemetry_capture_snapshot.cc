/*
 * Writes a capture identity into an event's tags and reads it back after the event has travelled
 * as JSON. Both directions use the same two tag names, and the epoch is written as text because
 * the reader parses text. Reading is strict: an identity that is incomplete or malformed gives
 * none, never a partly filled snapshot.
 */
#include "clientcore/core/apm/telemetry_capture_snapshot.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace velmora {

namespace {

// A decimal integer, with an optional minus sign and nothing around it.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Both tests are needed: "12x" parses as 12 without an error but stops at the "x", while a
  // number beyond 64 bits reports an error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The text form of a tag value: texts as they are, anything else as its JSON.
std::string tagText(const SentryEventJson& value) {
  // A numeric epoch 7 becomes "7" and parses; 7.5 becomes "7.5" and is refused by parseDecimal.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

SentryEventJson bindSentryEventToAuthenticatedSession(const SentryEventJson& event,
                                                      const TelemetryAuthSnapshot& snapshot) {
  SentryEventJson stamped = event.is_object() ? event : SentryEventJson::object();
  SentryEventJson tags = SentryEventJson::object();
  // Tags in any other form, such as a list of pairs, are dropped and replaced by a map.
  if (const auto found = stamped.find("tags"); found != stamped.end() && found->is_object()) tags = *found;
  tags[std::string(kTelemetryAuthEpochTag)] = std::to_string(snapshot.authEpoch);
  tags[std::string(kTelemetryCaptureUserTag)] = snapshot.captureUserId;
  stamped["tags"] = std::move(tags);
  return stamped;
}

std::optional<TelemetryAuthSnapshot> sentryEventCaptureSnapshot(const SentryEventJson& eventJson) {
  if (!eventJson.is_object()) return std::nullopt;
  const auto tags = eventJson.find("tags");
  if (tags == eventJson.end() || !tags->is_object()) return std::nullopt;
  const auto user = tags->find(kTelemetryCaptureUserTag);
  if (user == tags->end() || !user->is_string()) return std::nullopt;
  const std::string userId = user->get<std::string>();
  if (userId.empty()) return std::nullopt;
  const auto epochTag = tags->find(kTelemetryAuthEpochTag);
  const std::string epochText = epochTag == tags->end() ? std::string() : tagText(*epochTag);
  const std::optional<std::int64_t> epoch = parseDecimal(epochText);
  if (!epoch) return std::nullopt;
  return TelemetryAuthSnapshot{userId, *epoch};
}

}  // namespace velmora
