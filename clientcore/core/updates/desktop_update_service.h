#pragma once

// DesktopUpdateService: the desktop's way to the updater. Start-up initialises it; the user starts a check
// from the tray menu or the title bar, never on a timer. A check that finds a newer verified release picks
// the package kind of this distribution, downloads and verifies it and offers it through the desktop's save
// dialog; installing it is left to the user and the system's package tools.
//
// The service is static: one LinuxUpdateService of the compiled-in ring and keys, made on first use, and the
// file selector that start-up hands over (held weakly; the platform services own it). Every check is
// independent: its own HTTP client, a fresh feed, its own temporary folders, so two quick clicks run side by
// side. A check never fails to its caller: whatever goes wrong is logged as "Linux desktop update check
// failed", and a cancelled save dialog ends it quietly.

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/updates/linux_update_request.h"
#include "clientcore/core/updates/linux_update_service.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/platform/file_selector.h"

namespace velmora {

// What the service stands on; tests put their own keys, their local service and an os-release file in.
struct DesktopUpdateSetup {
  LinuxUpdateSettings settings = LinuxUpdateSettings::fromEnv();
  // Makes the HTTP client of one check (in the app: https on the download host, no decompression).
  std::function<std::unique_ptr<engine::http::HttpClient>(const LinuxUpdateSettings&)> makeClient =
      makeUpdateHttpClient;
  std::string osReleasePath = "/etc/os-release";
};

class DesktopUpdateService {
 public:
  // Read for the package kind: the lines "ID=" and "ID_LIKE=".
  static constexpr const char* kOsReleasePath = "/etc/os-release";

  // Whether this build is enrolled with the updater; the tray menu and the title bar offer a check only then.
  static bool isSupported();
  static engine::Task<void> initialize();
  static engine::Task<void> checkForUpdates();

  // The save dialog that a found package is offered through. Without one a found release is logged as a
  // failed check.
  static void setFileSelector(const std::shared_ptr<engine::platform::FileSelector>& selector);

  // "deb" on Debian and Ubuntu and their derivatives, "rpm" on Fedora, RHEL and SUSE and theirs, else "tar"
  // (also when the file cannot be read).
  static engine::Task<std::string> preferredLinuxPackage(std::string osReleasePath = kOsReleasePath);

  // Replaces what the service stands on and forgets the initialised state (tests only).
  static void resetForTesting(DesktopUpdateSetup setup);

 private:
  static engine::Task<void> checkLinuxForUpdates();
};

}  // namespace velmora
