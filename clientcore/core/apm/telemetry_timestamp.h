#pragma once

// The time stamps of telemetry records: the wall clock in UTC, in ISO-8601 extended form with milliseconds,
// and microseconds only when there are any: "2026-03-01T09:15:02.125Z", "2026-03-01T09:15:02.125250Z".

#include <chrono>
#include <string>

namespace velmora {

using TelemetryTime = std::chrono::sys_time<std::chrono::microseconds>;

std::string formatTelemetryTimestamp(TelemetryTime time);

// The wall clock now (only what is shown or sent as a date uses it; durations use the monotonic clock).
TelemetryTime telemetryNow();

}  // namespace velmora
