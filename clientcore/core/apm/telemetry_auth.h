#pragma once

// TelemetryAuth: the credential with which telemetry requests to the service are authorised (the signed-in
// user's access token as a bearer token), and the headers that bind a request to the capture identity its
// item was captured under, so that the service can check the identity too. Every sender of telemetry follows
// the same steps:
//
//   std::optional<TelemetryAuthSnapshot> captured = TelemetryAuthBoundary::authenticatedSnapshot();  //
//   capture
//   ...
//   TelemetryAuth auth = co_await loadTelemetryAuth(accessToken);     // no refresh, no request
//   if (!auth.available() || !TelemetryAuthBoundary::stillMatches(*captured)) co_return;
//   HttpOptions options;
//   options.extras = auth.requestExtra();
//   for (const auto& [name, value] : boundTelemetryHeaders(auth, *captured)) options.headers.set(name,
//   value);
//
// A missing access token is no failure: the credential is then unavailable and nothing is sent.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "engine/async/task.h"
#include "engine/http/http_options.h"

namespace velmora {

// Header fields in the order they are sent.
using TelemetryHeaders = std::vector<std::pair<std::string, std::string>>;

enum class TelemetryAuthMode { bearer, unavailable };

class TelemetryAuth {
 public:
  // The one credential without a token.
  static const TelemetryAuth& unavailable();
  // A bearer credential holding `token` (already trimmed, never empty).
  static TelemetryAuth bearer(std::string token);

  TelemetryAuthMode mode() const { return mode_; }
  bool available() const { return mode_ == TelemetryAuthMode::bearer; }
  // The token of a bearer credential.
  const std::optional<std::string>& token() const { return token_; }

  // "Content-Type" "application/json" and "Authorization" "Bearer <token>"; none when unavailable.
  std::optional<TelemetryHeaders> headers() const;
  // The per-request options of a telemetry request: {"withCredentials": false} for a bearer credential (no
  // cookies or other ambient credentials go with it), nothing when unavailable.
  engine::http::Extras requestExtra() const;

 private:
  TelemetryAuth(TelemetryAuthMode mode, std::optional<std::string> token)
      : mode_(mode), token_(std::move(token)) {}

  TelemetryAuthMode mode_;
  std::optional<std::string> token_;
};

// The credential of a stored access token: trimmed; none or blank gives the unavailable one.
TelemetryAuth selectTelemetryAuth(const std::optional<std::string>& accessToken);

// Reads the access token of the session stored now (none when nobody is signed in). The session store gives
// it; it never refreshes, never sends a request and never fails (a keyring that does not answer reads as no
// token).
using StoredAccessToken = std::function<engine::Task<std::optional<std::string>>()>;

// The credential of the session stored now; the unavailable one without a reader.
engine::Task<TelemetryAuth> loadTelemetryAuth(const StoredAccessToken& accessToken);

// The credential's headers (when it has any), then "X-Telemetry-Capture-User" (the snapshot's user) and
// "X-Telemetry-Capture-Epoch" (its epoch in decimal): the request carries the identity its item was captured
// for, not the one current when it is sent.
TelemetryHeaders boundTelemetryHeaders(const TelemetryAuth& auth, const TelemetryAuthSnapshot& snapshot);

}  // namespace velmora
