// Reads the input as the crash file that the next start finds in the crash folder: it is written there as it
// is and taken as the start takes it.
//
// Properties: taking it never throws and always removes the file; a crash read names its type and one of
// the two ways a run ends, and its time, when it has one, is an ISO 8601 date-time in UTC.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "clientcore/core/apm/crash_reports.h"
#include "clientcore/core/utils/utc_instant.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;

namespace {

// A crash folder of this process under the temporary folder (made when missing, as the replay's may be),
// removed at exit.
class CrashFolder {
 public:
  CrashFolder() : path_(temporaryFolder() / ("velmora-fuzz-crash-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~CrashFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static std::filesystem::path temporaryFolder() {
    const char* set = std::getenv("TMPDIR");
    return set && *set ? std::filesystem::path(set) : std::filesystem::path("/tmp");
  }
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CrashFolder folder;
  const std::filesystem::path file = folder.path() / velmora::crash::kCrashFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::optional<velmora::crash::PendingCrash> crash;
  try {
    crash = velmora::crash::takePendingCrash(folder.path());
  } catch (...) {
    require(false, "taking the crash file never throws");
  }
  require(!std::filesystem::exists(file), "the crash file is taken once");
  if (!crash) return 0;
  require(!crash->type.empty(), "a crash names its type");
  require(crash->mechanism == "signal" || crash->mechanism == "terminate", "a crash names how the run ended");
  require(crash->timestamp.empty() || velmora::utils::parseUtcInstant(crash->timestamp).has_value(),
          "a crash's time is a date-time");
  return 0;
}
