/*
 * Turns a stored access token into a bearer credential and the headers of one telemetry request.
 * loadTelemetryAuth awaits the reader and passes its text to selectTelemetryAuth, which trims it
 * or falls back to the shared unavailable credential. boundTelemetryHeaders then joins that
 * credential with the identity captured earlier.
 */
#include "clientcore/core/apm/telemetry_auth.h"

#include "clientcore/core/utils/text_trim.h"

namespace velmora {

const TelemetryAuth& TelemetryAuth::unavailable() {
  // Allocated once and never deleted, so the reference stays valid even while other statics are
  // destroyed at exit.
  static const TelemetryAuth* none = new TelemetryAuth(TelemetryAuthMode::unavailable, std::nullopt);
  return *none;
}

TelemetryAuth TelemetryAuth::bearer(std::string token) {
  return TelemetryAuth(TelemetryAuthMode::bearer, std::move(token));
}

std::optional<TelemetryHeaders> TelemetryAuth::headers() const {
  if (!available()) return std::nullopt;
  return TelemetryHeaders{{"Content-Type", "application/json"}, {"Authorization", "Bearer " + *token_}};
}

engine::http::Extras TelemetryAuth::requestExtra() const {
  if (!available()) return {};
  return {{"withCredentials", false}};
}

TelemetryAuth selectTelemetryAuth(const std::optional<std::string>& accessToken) {
  if (!accessToken) return TelemetryAuth::unavailable();
  const std::string_view token = utils::trimWhiteSpace(*accessToken);
  if (token.empty()) return TelemetryAuth::unavailable();
  return TelemetryAuth::bearer(std::string(token));
}

engine::Task<TelemetryAuth> loadTelemetryAuth(const StoredAccessToken& accessToken) {
  if (!accessToken) co_return TelemetryAuth::unavailable();
  const std::optional<std::string> token = co_await accessToken();
  co_return selectTelemetryAuth(token);
}

TelemetryHeaders boundTelemetryHeaders(const TelemetryAuth& auth, const TelemetryAuthSnapshot& snapshot) {
  // An unavailable credential still yields the two capture headers, so callers have to test
  // available() before they send.
  TelemetryHeaders headers = auth.headers().value_or(TelemetryHeaders{});
  headers.emplace_back("X-Telemetry-Capture-User", snapshot.captureUserId);
  headers.emplace_back("X-Telemetry-Capture-Epoch", std::to_string(snapshot.authEpoch));
  return headers;
}

}  // namespace velmora
