#pragma once

// One record as the developer logger hands it to the remote log service: the message as the caller gave it
// (not the formatted line) and the payload map with secret values already redacted.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/logging/log_level.h"

namespace velmora {

// Payload of a log line: a JSON object whose members keep their insertion order. Null means no payload.
using LogPayload = nlohmann::ordered_json;

struct DevLogRecord {
  LogLevel level = LogLevel::debug;
  std::string message;
  std::optional<std::string> error;
  std::string name;
  std::optional<LogPayload> payload;
  std::optional<std::string> stackTrace;
};

}  // namespace velmora
