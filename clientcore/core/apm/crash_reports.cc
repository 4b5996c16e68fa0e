/*
 * Carries a fatal failure past the end of the process in one small JSON file. At start,
 * installFatalHandlers() fixes the file's path in a static buffer and hooks the signals and
 * std::terminate; the handler that first sets recordWritten writes the record. In the next run
 * reportPendingCrash() has takePendingCrash() read, delete and check the file, then hands the
 * result to the client as an event. Writers truncate the same file, so an old record has to be
 * taken before a new crash replaces it. Exceptions that escape a callback bypass the file and go
 * to the running client.
 */
#include "clientcore/core/apm/crash_reports.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <tuple>
#include <typeinfo>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_policy.h"
#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/private_files.h"
#include "engine/async/signal_stack.h"

namespace velmora::crash {
namespace {

constexpr std::string_view kLogger = "CrashReports";

// What a signal handler writes: fixed texts only, and the time as whole seconds written digit by digit.
struct SignalRecord {
  int number;
  // A JSON object cut off right after "epoch":, so the handler has only to append the digits and a
  // closing brace, as in "epoch":1700000000}.
  std::string_view head;
};
constexpr std::array<SignalRecord, 5> kFatalSignals = {{
    {SIGSEGV, R"({"mechanism":"signal","type":"SIGSEGV","value":"Segmentation fault","epoch":)"},
    {SIGBUS, R"({"mechanism":"signal","type":"SIGBUS","value":"Bus error","epoch":)"},
    {SIGFPE, R"({"mechanism":"signal","type":"SIGFPE","value":"Floating-point exception","epoch":)"},
    {SIGILL, R"({"mechanism":"signal","type":"SIGILL","value":"Illegal instruction","epoch":)"},
    {SIGABRT, R"({"mechanism":"signal","type":"SIGABRT","value":"Aborted","epoch":)"},
}};

// The crash file's path, NUL-terminated, set before any handler can run; empty: nothing is written.
std::array<char, 4096> crashPath{};
// Set once a record was written (or is being written): std::terminate's abort() must not replace its record
// with "SIGABRT", and a second fault while writing writes nothing more.
volatile std::sig_atomic_t recordWritten = 0;

// write() may accept only part of the text, so the loop advances by what was taken: of 80 bytes
// with 50 accepted, the next call gets the last 30. An interrupted call is repeated; any other
// error or a zero result gives up, and the caller is not told.
void writeAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Keeps to static data and to calls POSIX permits in a signal handler (open, write, close, time,
// raise), because the fault may have struck inside the allocator or while a lock was held. The
// closing raise() sends the signal again so that its default action ends the process.
extern "C" void onFatalSignal(int number) {
  // The handler was installed with SA_RESETHAND: the signal's default action is back already.
  if (!recordWritten && crashPath[0] != '\0') {
    recordWritten = 1;
    const int fd = ::open(crashPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      for (const SignalRecord& record : kFatalSignals) {
        if (record.number != number) continue;
        writeAll(fd, record.head.data(), record.head.size());
        // Filled from the back, since division yields the lowest digit first: 1700000000 takes ten
        // slots and leaves `at` at 14. A 64-bit value has at most 19 digits, so 24 slots are
        // enough.
        std::array<char, 24> digits{};
        std::size_t at = digits.size();
        long long seconds = static_cast<long long>(::time(nullptr));
        if (seconds <= 0) seconds = 0;
        // The body runs once even for zero, so a clock that gives no usable time still writes "0"
        // and the JSON stays valid; the reader then leaves the timestamp empty.
        do {
          digits[--at] = static_cast<char>('0' + seconds % 10);
          seconds /= 10;
        } while (seconds > 0 && at > 0);
        writeAll(fd, digits.data() + at, digits.size() - at);
        writeAll(fd, "}", 1);
      }
      ::close(fd);
    }
  }
  ::raise(number);
}

std::string demangled(const char* name) {
  if (!name) return "unknown";
  int status = 0;
  // __cxa_demangle() returns a malloc'ed buffer, so it is released with std::free and not with
  // delete.
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                       &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

void writeTerminateRecord(const std::string& type, const std::string& value) {
  if (recordWritten || crashPath[0] == '\0') return;
  recordWritten = 1;
  const nlohmann::json record = {{"mechanism", "terminate"},
                                 {"type", type},
                                 {"value", value},
                                 {"epoch", std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count()}};
  // An exception's text may hold bytes that are not UTF-8. The replace handler substitutes them,
  // where the default strict one would throw and the record would be lost.
  const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const int fd = ::open(crashPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  writeAll(fd, text.data(), text.size());
  ::close(fd);
}

[[noreturn]] void onTerminate() {
  // Whatever describing, redacting or writing may throw ends in the empty catch, so control still
  // reaches abort().
  try {
    std::string type = "std::terminate";
    std::string value = "terminate called without an active exception";
    // Null when std::terminate was reached with no exception in flight, for example by destroying
    // a joinable std::thread; the two defaults above then stand.
    const std::exception_ptr error = std::current_exception();
    if (error) std::tie(type, value) = describeException(error);
    // Done before both uses below, so the terminal and the file get the same redacted text.
    value = redactTelemetryText(value);
    // The terminal still names what ended the program, as the standard library's own handler does.
    if (error) {
      std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n  what():  %s\n",
                   type.c_str(), value.c_str());
    } else {
      std::fprintf(stderr, "%s\n", value.c_str());
    }
    writeTerminateRecord(type, value);
  } catch (...) {
  }
  std::abort();
}

std::filesystem::path crashFile(const std::filesystem::path& folder) { return folder / kCrashFileName; }

}  // namespace

std::filesystem::path defaultFolder() {
  return std::filesystem::path(PlatformUtils::applicationSupportDirectory()) / "crash";
}

void installFatalHandlers(const std::filesystem::path& folder) {
  utils::makePrivateFolder(folder.string());
  const std::string path = crashFile(folder).string();
  // The copy needs room for the closing NUL: a path of 4095 bytes still fits, one of 4096 is
  // refused.
  if (path.size() >= crashPath.size()) {
    devWarn("The crash file's path is too long; crashes are not recorded", kLogger);
    // An empty path also silences handlers that an earlier call installed for another folder.
    crashPath[0] = '\0';
    return;
  }
  std::memcpy(crashPath.data(), path.c_str(), path.size() + 1);
  recordWritten = 0;

  // A stack of its own for the handlers on this thread (every other thread of ours sets its own at its
  // start): a fault from a stack that ran out has none left to run them on.
  engine::ensureSignalStack();
  struct sigaction action {};
  action.sa_handler = &onFatalSignal;
  // SA_RESETHAND restores the default action on entry, and SA_NODEFER leaves the signal unblocked,
  // so the handler's raise() takes effect at once. SA_ONSTACK moves the handler to the alternate
  // stack set up above.
  action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const SignalRecord& record : kFatalSignals) ::sigaction(record.number, &action, nullptr);
  std::set_terminate(&onTerminate);
}

std::optional<PendingCrash> takePendingCrash(const std::filesystem::path& folder) {
  const std::filesystem::path file = crashFile(folder);
  std::error_code error;
  // The overloads taking an error code report a failure through it instead of throwing; a missing
  // folder simply counts as no crash.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  std::string text;
  if (!error && size <= kCrashFileLimit) {
    std::ifstream in(file, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Keeps just the bytes that arrived. A file that could not be opened gives an empty text,
    // which fails to parse below.
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // Removed before parsing, so that a cut or malformed record is not met again at the next start.
  std::filesystem::remove(file, error);
  // With exceptions turned off, bad input gives a discarded value, which is no object and so
  // returns none.
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto textOf = [&](const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  PendingCrash crash{textOf("type"), textOf("value"), textOf("mechanism"), ""};
  // The type is required, but an empty value passes, because an exception may come without a text.
  if (crash.type.empty() || (crash.mechanism != "signal" && crash.mechanism != "terminate"))
    return std::nullopt;
  // Written by this program, yet read as any outside text: redacted again and bounded.
  crash.type = redactTelemetryText(crash.type.substr(0, 256));
  crash.value = redactTelemetryText(crash.value.substr(0, 4096));
  const auto epoch = record.find("epoch");
  // Accepts 1 to 253402300799. Zero, a negative number or a non-integer leaves the timestamp
  // empty, and the crash is still reported.
  if (epoch != record.end() && epoch->is_number_integer() && epoch->get<std::int64_t>() > 0 &&
      epoch->get<std::int64_t>() < 253402300800) {  // before the year 10000
    crash.timestamp =
        formatTelemetryTimestamp(TelemetryTime(std::chrono::seconds(epoch->get<std::int64_t>())));
  }
  return crash;
}

std::optional<std::string> reportPendingCrash(ReportingClient& client, const std::filesystem::path& folder) {
  const std::optional<PendingCrash> crash = takePendingCrash(folder);
  if (!crash) return std::nullopt;
  devLog("Reporting the crash of the last run", kLogger,
         {.level = LogLevel::info, .payload = {{"type", crash->type}}});
  ReportJson event = {
      {"level", "fatal"},
      // This run's breadcrumbs say nothing about the last one.
      {"breadcrumbs", ReportJson::array()},
      {"exception",
       {{"values", ReportJson::array({{{"type", crash->type},
                                       {"value", crash->value},
                                       {"mechanism", {{"type", crash->mechanism}, {"handled", false}}}}})}}}};
  // The key is left out when the file gave no time, instead of being set to an empty text.
  if (!crash->timestamp.empty()) event["timestamp"] = crash->timestamp;
  return client.captureEvent(std::move(event));
}

std::pair<std::string, std::string> describeException(std::exception_ptr error) {
  if (!error) return {"unknown", ""};
  try {
    // An exception_ptr cannot be inspected directly, so the object is rethrown and sorted by the
    // handlers below.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // typeid on the reference gives the dynamic type, so a thrown std::out_of_range is named as
    // that and not as std::exception.
    return {demangled(typeid(e).name()), e.what()};
  } catch (...) {
    // Objects not derived from std::exception still have a type to name: a thrown int gives "int"
    // with an empty text. The pointer is null for an exception foreign to C++.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return {type ? demangled(type->name()) : "unknown", ""};
  }
}

void reportEscapedException(std::exception_ptr error, const std::string& mechanism) {
  const auto [type, value] = describeException(error);
  devError("An exception escaped a main-loop callback", {.payload = {{"type", type}}, .error = value});
  if (ReportingClient* client = APMService::instance().client())
    client->captureException(type, value, mechanism, false);
}

}  // namespace velmora::crash
