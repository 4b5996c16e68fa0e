/*
 * Keeps one process-wide pair of capture user and epoch, against which snapshots taken earlier are
 * compared. The setters move the epoch only when the user really changes, and a snapshot matches
 * only while both values are unchanged.
 */
#include "clientcore/core/apm/telemetry_auth_boundary.h"

#include "clientcore/core/utils/text_trim.h"

namespace velmora {

namespace {

struct BoundaryState {
  std::optional<std::string> captureUserId;
  std::int64_t authEpoch = 0;
};

BoundaryState& state() {
  static BoundaryState boundary;
  return boundary;
}

}  // namespace

void TelemetryAuthBoundary::setAuthenticatedUser(std::string_view userId) {
  const std::string_view trimmed = utils::trimWhiteSpace(userId);
  if (trimmed.empty()) {
    clear();
    return;
  }
  BoundaryState& boundary = state();
  if (boundary.captureUserId == trimmed) return;
  // Switching straight from one user to another counts once, with no clear() in between.
  ++boundary.authEpoch;
  boundary.captureUserId = std::string(trimmed);
}

void TelemetryAuthBoundary::clear() {
  BoundaryState& boundary = state();
  if (!boundary.captureUserId) return;
  ++boundary.authEpoch;
  boundary.captureUserId.reset();
}

std::optional<TelemetryAuthSnapshot> TelemetryAuthBoundary::authenticatedSnapshot() {
  const BoundaryState& boundary = state();
  if (!boundary.captureUserId || boundary.captureUserId->empty()) return std::nullopt;
  return TelemetryAuthSnapshot{*boundary.captureUserId, boundary.authEpoch};
}

bool TelemetryAuthBoundary::stillMatches(const TelemetryAuthSnapshot& snapshot) {
  const BoundaryState& boundary = state();
  // The user alone is not enough: captured at epoch 1, signed out (2) and signed in again as the
  // same user (3), the snapshot's 1 no longer equals 3.
  if (snapshot.authEpoch != boundary.authEpoch) return false;
  return boundary.captureUserId == snapshot.captureUserId;
}

const std::optional<std::string>& TelemetryAuthBoundary::captureUserId() { return state().captureUserId; }

std::int64_t TelemetryAuthBoundary::authEpoch() { return state().authEpoch; }

}  // namespace velmora
