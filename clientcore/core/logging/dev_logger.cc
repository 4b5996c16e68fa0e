/*
 * Turns each log call into a redacted line for the local sink, a redacted record for the remote
 * sink, or both. The shorthands all end in devLog, which first asks the shared Sinks who takes the
 * record and returns before any redaction when nobody does. The line comes from formatDevLogLine,
 * which redacts the message and payload and writes each value through stringifyLogValue. The two
 * setters replace the sinks in that same shared state, so a change applies from the next call on.
 */
#include "clientcore/core/logging/dev_logger.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "clientcore/core/logging/log_redaction.h"

namespace velmora {
namespace {

void writeToStandardError(const LocalDevLogEntry& entry) {
#ifdef VELMORA_DEV_LOG_TO_STDERR
  // The lengths are passed explicitly because a string_view need not end in a null byte.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(entry.name.size()), entry.name.data(),
               static_cast<int>(entry.line.size()), entry.line.data());
  if (entry.error) std::fprintf(stderr, "  error: %s\n", entry.error->c_str());
  if (entry.stackTrace) std::fprintf(stderr, "%s\n", entry.stackTrace->c_str());
#else
  (void)entry;
#endif
}

// Whether the default local sink writes anything in this build.
#ifdef VELMORA_DEV_LOG_TO_STDERR
constexpr bool kDefaultSinkWrites = true;
#else
constexpr bool kDefaultSinkWrites = false;
#endif

struct Sinks {
  LocalDevLogSink local = writeToStandardError;
  bool localWrites = kDefaultSinkWrites;
  RemoteDevLogSink remote;
  LogLevel remoteMinimum = LogLevel::debug;

  // An empty remote function takes nothing, whatever the level.
  bool remoteTakes(LogLevel level) const {
    return remote && logLevelValue(level) >= logLevelValue(remoteMinimum);
  }
};

// Built on first use, so a line logged while another file's static objects are being set up still
// finds working sinks.
Sinks& sinks() {
  static Sinks installed;
  return installed;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(std::string text) {
  std::size_t begin = 0;
  while (begin < text.size() && isBlank(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool hasEntries(const LogPayload& payload) { return payload.is_object() && !payload.empty(); }

// Whether lists and maps nest in `value` more than `levels` deep, found level by level without recursion,
// because the encoder recurses once per level and would run out of stack on hostile input.
bool nestsDeeperThan(const LogPayload& value, int levels) {
  // With levels = 1, {"a":1} passes: the object sits at depth 0 and the number is skipped.
  // {"a":[1]} does not: the list is met at depth 1, which has reached the limit.
  std::vector<const LogPayload*> level{&value};
  for (int depth = 0; !level.empty(); ++depth) {
    std::vector<const LogPayload*> next;
    for (const LogPayload* item : level) {
      if (!item->is_structured()) continue;
      if (depth >= levels) return true;
      for (const LogPayload& child : *item) next.push_back(&child);
    }
    level = std::move(next);
  }
  return false;
}

std::optional<std::string> redactedText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return redactLogText(*text);
}

}  // namespace

std::string stringifyLogValue(const LogPayload& value) {
  if (value.is_null()) return "null";
  if (value.is_string()) return value.get<std::string>();
  // Must come before dump(), which is the recursive step this check guards.
  if (nestsDeeperThan(value, kMaxLogPayloadDepth)) return std::string(kTooDeepValue);
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    // dump() throws on invalid UTF-8; this second pass puts replacement characters there instead,
    // so a bad byte does not cost the whole value.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

std::string formatDevLogLine(std::string_view message, const LogPayload& payload) {
  std::string buffer = redactLogText(message);
  if (hasEntries(payload)) {
    buffer += " | ";
    // Kept in a named variable because items() only refers to its object, which must live as long
    // as the loop.
    const LogPayload redactedPayload = redactLogPayload(payload);
    for (const auto& [key, value] : redactedPayload.items()) {
      buffer += key;
      buffer += '=';
      buffer += stringifyLogValue(value);
      buffer += "; ";
    }
  }
  // Also takes off the space after the last entry, so a line ends in "statusCode=200;".
  return trim(std::move(buffer));
}

// Does not know the caller's sendRemote: with only a remote sink installed, this can be true for a
// record that devLog then drops because its options opt out.
bool devLogEnabled(LogLevel level) {
  const Sinks& installed = sinks();
  return installed.localWrites || installed.remoteTakes(level);
}

void devLog(std::string_view message, std::string_view name, DevLogOptions options) {
  const Sinks& installed = sinks();
  const bool local = installed.localWrites;
  const bool remote = options.sendRemote && installed.remoteTakes(options.level);
  if (!local && !remote) return;
  // The caller's texts are redacted like the payload: exception texts and messages carry tokens as easily.
  const std::optional<std::string> error = redactedText(options.error);
  const std::optional<std::string> stackTrace = redactedText(options.stackTrace);
  if (local) {
    const std::string line = formatDevLogLine(message, options.payload);
    // The entry holds views and references into this call's locals and arguments, so a sink that
    // keeps anything past its return must copy it.
    installed.local(LocalDevLogEntry{line, name, 0, error, stackTrace});
  }
  if (remote) {
    const RemoteDevLogSink& sink = installed.remote;
    DevLogRecord record;
    record.level = options.level;
    record.message = redactLogText(message);
    record.error = error;
    record.name = std::string(name);
    // A null payload leaves the field unset, while an empty object is still passed on, although
    // the line shows nothing for either.
    if (!options.payload.is_null()) record.payload = redactLogPayload(options.payload);
    record.stackTrace = stackTrace;
    sink(record);
  }
}

void devDebug(std::string_view message, std::string_view name) {
  devLog(message, name, {.level = LogLevel::debug});
}

void devInfo(std::string_view message, std::string_view name, LogPayload payload) {
  devLog(message, name, {.level = LogLevel::info, .payload = std::move(payload)});
}

void devWarn(std::string_view message, std::string_view name, LogPayload payload,
             std::optional<std::string> error) {
  devLog(message, name, {.level = LogLevel::warn, .payload = std::move(payload), .error = std::move(error)});
}

void devError(std::string_view message, DevErrorOptions options) {
  devLog(message, options.name,
         {.level = LogLevel::error,
          .payload = std::move(options.payload),
          .error = std::move(options.error),
          .stackTrace = std::move(options.stackTrace)});
}

void setLocalDevLogSink(LocalDevLogSink sink) {
  Sinks& installed = sinks();
  // Tested before the next statement moves the function away. An empty sink brings back the
  // build's own default, so a build whose default sink is silent skips the formatting again.
  installed.localWrites = sink ? true : kDefaultSinkWrites;
  installed.local = sink ? std::move(sink) : LocalDevLogSink(writeToStandardError);
}

void setRemoteDevLogSink(RemoteDevLogSink sink, LogLevel minimum) {
  Sinks& installed = sinks();
  installed.remote = std::move(sink);
  installed.remoteMinimum = minimum;
}

}  // namespace velmora
