#pragma once

// LogEntry: one log record as the remote log service keeps and sends it, and its JSON form inside a batch:
//
//   {"log_id": "<uuid v4>", "timestamp": "2026-03-01T12:00:00.250Z", "level": "warn", "message": "...",
//    "logger_name": "ApiClient", "trace_id": "...", "span_id": "...", "metadata": {...},
//    "error_message": "...", "stack_trace": "..."}
//
// Keys in that order; trace and span id only when known, "metadata" only for a payload with entries (a
// payload that is not a map, such as a list, as {"value": payload}),
// "error_message" and "stack_trace" only when given. The time stamp is UTC with milliseconds, and
// microseconds only when they are not zero.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/logging/log_level.h"

namespace velmora {

struct LogEntry {
  std::string id;
  TelemetryTime timestamp{};
  LogLevel level = LogLevel::debug;
  std::string message;
  std::string loggerName;
  std::optional<LogPayload> metadata;
  std::optional<std::string> errorMessage;
  std::optional<std::string> stackTrace;
  std::optional<std::string> traceId;
  std::optional<std::string> spanId;

  nlohmann::ordered_json toJson() const;
};

}  // namespace velmora
