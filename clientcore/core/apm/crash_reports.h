#pragma once

// Failures that the event loop never sees reach the error reports too:
//
//   - an exception that escapes a callback of the main loop (a GTK signal handler, an idle or timeout
//     callback) is reported at once through reportEscapedException(), as an unhandled error; GLib then goes
//     on with the loop as it always does;
//   - std::terminate (an exception nothing caught, a noexcept function that threw) and the fatal signals
//     (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) end the process, so installFatalHandlers() writes what
//     happened into a crash file in the application's folder first: for std::terminate the exception's type
//     and its redacted text, for a signal only its name (all a signal handler can safely do). The signal's
//     default action then ends the process as before (with its core dump);
//   - at the next start, reportPendingCrash() reads that file (bounded), reports it as a fatal event with
//     the crash's own time, and removes it, whether or not the report left.
//
//   crash::installFatalHandlers(folder);                  // early at start
//   ...
//   crash::reportPendingCrash(*APMService::instance().client(), folder);   // once reporting runs
//
// What reaches a report goes through the reporting hooks as every event does (redaction while signed in,
// the anonymous form of a crash while nobody is); the text written to disk is redacted already, so the file
// never holds a secret either.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/apm/reporting_client.h"

namespace velmora::crash {

inline constexpr const char* kCrashFileName = "pending-crash.json";
// A crash file larger than this is not a crash file of ours: it is removed unread.
inline constexpr std::size_t kCrashFileLimit = 16 * 1024;

struct PendingCrash {
  std::string type;       // "SIGSEGV", or the exception's type
  std::string value;      // what happened, redacted
  std::string mechanism;  // "signal" or "terminate"
  std::string timestamp;  // ISO-8601 UTC of the crash; empty when the file did not say

  bool operator==(const PendingCrash&) const = default;
};

// The folder the program keeps its crash file in: "crash" in the application's folder.
std::filesystem::path defaultFolder();

// Installs the std::terminate handler and the handlers of the fatal signals, which write into
// `folder`/kCrashFileName (the folder is made when missing). A later call moves the file to another folder.
void installFatalHandlers(const std::filesystem::path& folder);

// The crash the file in `folder` describes, removing the file; none when there is no file or it cannot be
// read as one (it is removed then too).
std::optional<PendingCrash> takePendingCrash(const std::filesystem::path& folder);

// Reports the crash of the last run, if the file describes one: the event id when the reporting client
// handed it on.
std::optional<std::string> reportPendingCrash(ReportingClient& client, const std::filesystem::path& folder);

// The type and text of a thrown object (the type demangled; "unknown" for an object that is no exception).
std::pair<std::string, std::string> describeException(std::exception_ptr error);

// Reports an exception that escaped a callback (`mechanism`, "glib.callback") through the running reporting
// client, as unhandled; before the client runs it only reaches the developer log.
void reportEscapedException(std::exception_ptr error, const std::string& mechanism);

}  // namespace velmora::crash
