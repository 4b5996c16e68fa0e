#pragma once

// TelemetryAuthBoundary: who the telemetry of this process is captured for. Every piece of telemetry the
// client sends to its own service (log batches, error documents, spans, request timing metrics) belongs to
// exactly one signed-in session: a sender takes a TelemetryAuthSnapshot when it captures an item and drops
// the item when, at sending time, the boundary no longer matches that snapshot. So nothing captured for one
// user is ever sent on behalf of another, nor after sign-out.
//
//   std::optional<TelemetryAuthSnapshot> captured = TelemetryAuthBoundary::authenticatedSnapshot();
//   if (!captured) return;                                   // nobody signed in: nothing is captured
//   TelemetryAuth auth = co_await loadTelemetryAuth(tokens);
//   if (!TelemetryAuthBoundary::stillMatches(*captured)) co_return;   // signed out or another user
//
// The boundary is plain process state, kept by the account service's session steps through
// TelemetryCaptureUserContext; the epoch moves by exactly one on every change of capture user (a different
// user, or a user cleared), so a sign-out followed by a sign-in of the same user still invalidates what was
// captured before. It runs on the main loop only and needs no lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The capture identity at the moment an item was captured. Equal when both fields are.
struct TelemetryAuthSnapshot {
  std::string captureUserId;  // never empty
  std::int64_t authEpoch = 0;

  friend bool operator==(const TelemetryAuthSnapshot&, const TelemetryAuthSnapshot&) = default;
};

class TelemetryAuthBoundary {
 public:
  TelemetryAuthBoundary() = delete;

  // Makes `userId`, without white space at either end, the capture user; a blank id clears. Setting the
  // user that is already set changes nothing, not even the epoch.
  static void setAuthenticatedUser(std::string_view userId);
  // Forgets the capture user; with nobody set nothing changes.
  static void clear();

  // The current capture user and epoch; none while nobody is signed in.
  static std::optional<TelemetryAuthSnapshot> authenticatedSnapshot();
  // Whether `snapshot` was taken under the current capture user and epoch.
  static bool stillMatches(const TelemetryAuthSnapshot& snapshot);

  static const std::optional<std::string>& captureUserId();
  static std::int64_t authEpoch();
};

}  // namespace velmora
