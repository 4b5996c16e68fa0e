#pragma once

// The form in which the client writes an instant into a request: UTC, ISO 8601 extended, with milliseconds
// and the "Z" designator ("2025-03-30T01:30:00.250Z"), or with six fractional digits when the instant has
// microseconds ("2025-03-30T01:30:00.250125Z"). Years outside 0 to 9999 take a sign and six digits.

#include <chrono>
#include <string>

namespace velmora {

std::string wireTimestamp(std::chrono::system_clock::time_point instant);

}  // namespace velmora
