#pragma once

// LinuxUpdateService: offers the user a newer package; it never replaces the running program. It fetches a
// small signed feed from the service's download host, verifies its Ed25519 signature against the pinned key,
// checks every field of the signed payload strictly, decides whether the release is newer than this build,
// and downloads the package the user asks for, saving it only when its size and SHA-256 match the signed
// feed.
//
// The feed is addressed by the digest of the key that signs it:
//   https://<download host>/downloads/<ring>-main-latest/linux/v1/<sha256 hex of the second key>.json
// and packages by their own digest:
//   https://<download host>/downloads/linux/packages/sha256/<sha256>/<file name>
// No other address is ever fetched.
//
// The service holds no state between calls. A build counts as enrolled only when both pinned keys are the
// canonical Base64 of exactly 32 bytes; an unenrolled build never fetches anything. The ring, the keys, the
// signing context and the host are build settings; the constructor takes them so that tests can use their
// own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/errors/linux_update_error.h"
#include "clientcore/core/updates/linux_update_release.h"
#include "clientcore/core/updates/update_byte_stream.h"
#include "engine/async/task.h"

namespace velmora {

struct LinuxUpdateSettings {
  std::string ring;
  std::string firstPublicKey;
  std::string secondPublicKey;
  // The context line that the publisher signs in front of the payload, without its line feed.
  std::string signingContext;
  std::string downloadHost;
  std::string runningVersion;
  std::int64_t runningBuild = 0;
  // Where downloads are staged before the user chooses a place; the system's temporary folder when empty.
  std::string temporaryDirectory;

  // The compiled-in settings of this build.
  static LinuxUpdateSettings fromEnv();
};

// Asks the user where to save the package (suggesting its file name); nullopt when the user cancelled.
using ChooseSaveLocation = std::function<engine::Task<std::optional<std::string>>(std::string suggestedName)>;

class LinuxUpdateService {
 public:
  static constexpr std::size_t kMaxFeedBytes = 32768;
  static constexpr std::int64_t kMaxPackageBytes = 536870912;

  explicit LinuxUpdateService(LinuxUpdateSettings settings = LinuxUpdateSettings::fromEnv());

  bool enrolled() const;
  // The feed address; throws LinuxUpdateError when the build is not enrolled.
  std::string feed() const;
  std::string packageUrl(const LinuxUpdatePackage& package) const;
  // The package file name of each kind, in order: deb, rpm, tar.
  static const std::map<std::string, std::string>& packageNames();

  // Fetches and verifies the feed; the release when it is newer than this build, else nullopt (also when the
  // build is not enrolled). Failures are raised to the caller.
  engine::Task<std::optional<LinuxUpdateRelease>> check(UpdateOpener open) const;
  // Verifies a whole feed and returns its release; throws LinuxUpdateError naming what is wrong. JSON that
  // cannot be read, in the envelope or in the signed payload, throws LinuxUpdateFeedError (and nothing
  // else); the envelope is read before the signature is checked, the payload after.
  LinuxUpdateRelease authenticate(std::string_view bytes) const;
  bool isNewer(const LinuxUpdateRelease& release) const;
  // Throws LinuxUpdateError "Invalid Linux update origin or path" unless `uri` is the feed or a package
  // address of this build. Checked before any connection is made.
  void checkAddress(std::string_view uri) const;

  // Downloads `package` into a private temporary folder while hashing it, and only when its size and digest
  // match moves it in one rename to the place the user chose. True when saved, false when the user cancelled;
  // a mismatch raises "Linux package failed integrity verification" and saves nothing. No temporary file
  // outlives the call.
  engine::Task<bool> save(LinuxUpdatePackage package, ChooseSaveLocation chooseLocation,
                          UpdateOpener open) const;

 private:
  LinuxUpdateSettings settings_;
};

}  // namespace velmora
