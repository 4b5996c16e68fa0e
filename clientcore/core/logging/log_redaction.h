#pragma once

// Redaction of secrets in log payloads. Tokens, passwords, one-time and backup codes, TOTP secrets, PKCE
// verifiers, API keys, cookies, authorization values and SDP must never reach a log line, local or remote, so
// the logger replaces the value of every such key (at any depth of nested maps and lists) by kRedactedValue.
// Keys are compared case-insensitively and without "_" or "-", so "access_token", "accessToken" and
// "Access-Token" are the same key.

#include <string_view>

#include "clientcore/core/logging/dev_log_record.h"

namespace velmora {

inline constexpr std::string_view kRedactedValue = "[REDACTED]";

bool isSecretLogKey(std::string_view key);
// A copy of `payload` with the values of secret keys replaced.
LogPayload redactLogPayload(const LogPayload& payload);

}  // namespace velmora
