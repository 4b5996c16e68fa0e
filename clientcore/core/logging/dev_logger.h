#pragma once

// The developer logger: the one logging facility of the client. Every component reports through devLog or one
// of its shorthands, naming itself (the logger name) and optionally attaching a payload of key=value facts.
// Each call writes one formatted line to the local sink and, unless the caller opts out, hands the structured
// record to the remote sink, which the remote log service installs once it exists and which decides for
// itself what it keeps.
//
// The line is the message, and when the payload has entries " | " followed by "key=value; " for each entry in
// insertion order, trimmed at both ends:   API Response | method=GET; path=/me/profile; statusCode=200;
// Secrets (values of secret keys, secrets inside texts, in the message, the error text and the stack trace)
// are redacted in the line and in the remote record, and nesting past kMaxLogPayloadDepth is cut off; the
// rules are in log_redaction.h. A payload nested deeper than that should be moved into the options, not
// copied: copying a JSON value recurses once per level.
//
// Everything runs synchronously on the caller's thread; the logger never blocks on the remote side. In debug
// builds the local sink writes to standard error; in release builds it writes nothing.
//
// A record is built (its line formatted, its texts and payload redacted) only for a side that takes it: the
// local sink when it writes (a debug build, or a sink installed with setLocalDevLogSink), the remote sink
// when one is installed and the record's level reaches the sink's minimum. A record nobody takes costs one
// check. A caller whose payload costs something to put together asks devLogEnabled(level) first.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/logging/log_level.h"

namespace velmora {

struct DevLogOptions {
  LogLevel level = LogLevel::debug;
  LogPayload payload = nullptr;
  bool sendRemote = true;
  std::optional<std::string> error = std::nullopt;
  std::optional<std::string> stackTrace = std::nullopt;
};

struct DevErrorOptions {
  std::string name = "VelmoraClient";
  LogPayload payload = nullptr;
  std::optional<std::string> error = std::nullopt;
  std::optional<std::string> stackTrace = std::nullopt;
};

void devLog(std::string_view message, std::string_view name, DevLogOptions options = {});
// Whether a record of `level` goes anywhere (see above).
bool devLogEnabled(LogLevel level);
void devDebug(std::string_view message, std::string_view name);
void devInfo(std::string_view message, std::string_view name, LogPayload payload = nullptr);
void devWarn(std::string_view message, std::string_view name, LogPayload payload = nullptr,
             std::optional<std::string> error = std::nullopt);
void devError(std::string_view message, DevErrorOptions options = {});

// The formatted line of a message and payload (redaction applied), as the local sink receives it.
std::string formatDevLogLine(std::string_view message, const LogPayload& payload);
// The text form of one payload value: null as "null", texts unquoted, numbers and truth values plain,
// anything else as compact JSON (or, when it cannot be encoded, with invalid UTF-8 replaced); a value nested
// deeper than kMaxLogPayloadDepth as kTooDeepValue.
std::string stringifyLogValue(const LogPayload& value);

// What the local sink receives besides the line. The severity number is always 0; the level matters only to
// the remote side.
struct LocalDevLogEntry {
  std::string_view line;
  std::string_view name;
  int severity = 0;
  const std::optional<std::string>& error;
  const std::optional<std::string>& stackTrace;
};
using LocalDevLogSink = std::function<void(const LocalDevLogEntry&)>;
using RemoteDevLogSink = std::function<void(const DevLogRecord&)>;

// Replaces the local sink (tests capture lines through it); an empty function restores the default.
void setLocalDevLogSink(LocalDevLogSink sink);
// The hook of the remote log service: every record with sendRemote true and a level of at least `minimum`
// goes here. Empty by default, so lines logged before the service exists are only written locally.
void setRemoteDevLogSink(RemoteDevLogSink sink, LogLevel minimum = LogLevel::debug);

}  // namespace velmora
