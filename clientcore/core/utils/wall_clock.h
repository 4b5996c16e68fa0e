#pragma once

// The wall clock in whole milliseconds since the Unix epoch, as the journals stamp their records (a record's
// "created_at_ms"); a store takes a clock of its own in tests.
//
//   const std::int64_t createdAtMs = utils::wallClockMs();

#include <chrono>
#include <cstdint>

namespace velmora::utils {

inline std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace velmora::utils
