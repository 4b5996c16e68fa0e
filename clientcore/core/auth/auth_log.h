#pragma once

// The account service's log lines: debug level, component "AuthService". Payloads carry e-mails, user ids,
// scopes and flags only; never a token, a password or a code.

#include <string_view>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::auth_log {

inline constexpr std::string_view kComponent = "AuthService";

inline void debug(std::string_view message, LogPayload payload = nullptr) {
  devLog(message, kComponent, {.payload = std::move(payload)});
}

inline void error(std::string_view message, std::optional<std::string> error = std::nullopt) {
  devError(message, {.name = std::string(kComponent), .error = std::move(error)});
}

}  // namespace velmora::auth_log
