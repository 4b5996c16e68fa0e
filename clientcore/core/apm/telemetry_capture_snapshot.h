#pragma once

// The capture identity carried inside an error event. An event captured while a user is signed in is stamped
// with the snapshot of TelemetryAuthBoundary taken at capture time, as two tags; whoever sends the event to
// the service later reads the snapshot back from the event's JSON (the decoded item of an envelope) and drops
// the event when the boundary no longer matches it:
//
//   SentryEventJson stamped = bindSentryEventToAuthenticatedSession(event, *snapshot);   // capture time
//   ...
//   std::optional<TelemetryAuthSnapshot> captured = sentryEventCaptureSnapshot(decodedItem);  // send time
//   if (!captured || !TelemetryAuthBoundary::stillMatches(*captured)) return;               // dropped
//
// Events are held in the published Sentry event payload form ("event_id", "tags", "exception", ...), members
// in the order they were written.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "clientcore/core/apm/telemetry_auth_boundary.h"

namespace velmora {

using SentryEventJson = nlohmann::ordered_json;

inline constexpr std::string_view kTelemetryAuthEpochTag = "velmora.telemetry_auth_epoch";
inline constexpr std::string_view kTelemetryCaptureUserTag = "velmora.telemetry_capture_user";

// A copy of `event` whose "tags" hold its own tags (when it has a map of them) and then the two capture tags:
// the epoch in decimal and the capture user id, which replace tags of the same names.
SentryEventJson bindSentryEventToAuthenticatedSession(const SentryEventJson& event,
                                                      const TelemetryAuthSnapshot& snapshot);

// The snapshot stamped into an event's JSON; none when "tags" is not a map, the capture user is not a
// non-empty text, or the epoch (a text or a number; missing counts as empty) is not a decimal integer.
std::optional<TelemetryAuthSnapshot> sentryEventCaptureSnapshot(const SentryEventJson& eventJson);

}  // namespace velmora
