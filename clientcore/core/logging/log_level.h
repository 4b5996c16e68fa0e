#pragma once

// The four levels of a log record, shared by the developer logger and the remote log service, which compares
// them against its minimum level and writes their wire names.

#include <string_view>

namespace velmora {

enum class LogLevel : int { debug = 1, info = 2, warn = 3, error = 4 };

constexpr int logLevelValue(LogLevel level) { return static_cast<int>(level); }

// The name the service receives in a record's "level" key ("warn", never "warning").
constexpr std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warn:
      return "warn";
    case LogLevel::error:
      return "error";
  }
  return "debug";
}

// The diagnostic text form, "LogLevel." followed by the member name.
constexpr std::string_view logLevelText(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "LogLevel.debug";
    case LogLevel::info:
      return "LogLevel.info";
    case LogLevel::warn:
      return "LogLevel.warn";
    case LogLevel::error:
      return "LogLevel.error";
  }
  return "LogLevel.debug";
}

// Whether `level` is at least `other` (its numeric value is greater or equal).
constexpr bool isAtLeast(LogLevel level, LogLevel other) {
  return logLevelValue(level) >= logLevelValue(other);
}

}  // namespace velmora
