// Reads the input as an update feed twice: once as the signed envelope that the download host serves, and
// once as the payload inside it, signed here with the pinned key so that the payload's own checks are reached
// (no input could forge a signature).
//
// Properties: the feed either gives a release or fails with LinuxUpdateError (the update check reports
// nothing else, and no other error may carry feed bytes into a log line); a release holds a version of three
// numbers, a build in range and exactly the three packages with their own names, sizes in range and SHA-256
// digests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "clientcore/core/updates/linux_update_service.h"
#include "clientcore/core/utils/sodium_init.h"
#include "tests/clientcore/core/updates/update_feed_signer.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::LinuxUpdateError;
using velmora::LinuxUpdateRelease;
using velmora::LinuxUpdateService;
using velmora::fuzz::require;

namespace {

bool isLowerHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void checkRelease(const LinuxUpdateRelease& release) {
  require(!release.version.empty() && release.version.find_first_not_of("0123456789.") == std::string::npos,
          "a release version is made of numbers and dots");
  require(release.build >= 1 && release.build <= 2147483647, "a release build is in range");
  require(release.packages.size() == LinuxUpdateService::packageNames().size(),
          "a release has every package");
  for (const auto& [kind, name] : LinuxUpdateService::packageNames()) {
    const auto found = release.packages.find(kind);
    require(found != release.packages.end(), "a release has every kind of package");
    require(found->second.name == name, "a package has its own file name");
    require(found->second.size >= 1 && found->second.size <= LinuxUpdateService::kMaxPackageBytes,
            "a package size is in range");
    require(found->second.sha256.size() == 64 && isLowerHex(found->second.sha256),
            "a package digest is 64 lower-case hex digits");
  }
}

void authenticate(const LinuxUpdateService& service, std::string_view feed) {
  LinuxUpdateRelease release;
  try {
    release = service.authenticate(feed);
  } catch (const LinuxUpdateError&) {
    return;
  }
  checkRelease(release);
  (void)service.isNewer(release);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The key pairs below are made on the first run, and libsodium must be ready before its first call.
  velmora::utils::ensureSodium();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmora::testing::KeyPair first;
  static const velmora::testing::KeyPair second;
  static const LinuxUpdateService service(velmora::testing::testSettings(first, second));

  const std::string input(velmora::fuzz::asText(data, size));
  authenticate(service, input);
  authenticate(service, velmora::testing::signedFeed(second, input));
  return 0;
}
