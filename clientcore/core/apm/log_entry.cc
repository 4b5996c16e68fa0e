/*
 * Turns one log record into a JSON object with a fixed key order, leaving out optional fields that
 * are not set.
 */
#include "clientcore/core/apm/log_entry.h"

namespace velmora {

nlohmann::ordered_json LogEntry::toJson() const {
  nlohmann::ordered_json json{
      {"log_id", id},
      {"timestamp", formatTelemetryTimestamp(timestamp)},
      {"level", std::string(logLevelName(level))},
      {"message", message},
      {"logger_name", loggerName},
  };
  if (traceId) json["trace_id"] = *traceId;
  if (spanId) json["span_id"] = *spanId;
  // An empty map or a null payload adds no key; a list such as [1, 2] becomes {"value": [1, 2]}.
  if (metadata && metadata->is_object() && !metadata->empty()) {
    json["metadata"] = *metadata;
  } else if (metadata && !metadata->is_null() && !metadata->is_object()) {
    json["metadata"] = nlohmann::ordered_json{{"value", *metadata}};  // a payload that is no map
  }
  if (errorMessage) json["error_message"] = *errorMessage;
  if (stackTrace) json["stack_trace"] = *stackTrace;
  return json;
}

}  // namespace velmora
