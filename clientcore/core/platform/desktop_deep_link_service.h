#pragma once

// DesktopDeepLinkService: makes the desktop open links of the application's URL scheme with this program. It
// writes a desktop entry into the applications folder of the user's data folder (XDG_DATA_HOME, else
// HOME/.local/share) and registers it as the scheme handler with the desktop's own tools, xdg-mime and then
// update-desktop-database. The tools are started with an argument vector, never through a shell, and are
// waited for without holding the event loop; a missing or failing tool is logged and never stops the
// start-up.
//
// The executable path is escaped by the desktop-entry rules (string escapes, then quoting inside the quoted
// argument, then "%%" for a literal percent sign), so that no path can end the argument, add a field code or
// run anything else; a path with control characters or invalid UTF-8 cannot be written safely and is refused.
// The entry is rewritten only when its text differs.

#include <optional>
#include <string>
#include <string_view>

#include "engine/async/task.h"

namespace velmora {

struct DesktopDeepLinkOptions {
  // The program the entry starts; by default the resolved path of the running executable.
  std::optional<std::string> executablePath = std::nullopt;
  // The tools, looked up in PATH unless given as paths.
  std::string xdgMime = "xdg-mime";
  std::string updateDesktopDatabase = "update-desktop-database";
};

class DesktopDeepLinkService {
 public:
  explicit DesktopDeepLinkService(DesktopDeepLinkOptions options = {});

  // Writes the entry and registers the scheme. Never fails: every failure is logged. The desktop tools run
  // while the event loop goes on; the task works on a copy of the options, so the service may go before the
  // task ends.
  engine::Task<void> registerScheme();

  // The Exec argument for `path` (without the surrounding quotes), or nullopt when the path cannot be written
  // into a desktop entry.
  static std::optional<std::string> escapeDesktopExecPath(std::string_view path);
  // The whole entry for an already escaped executable path.
  static std::string desktopEntryText(std::string_view escapedExecPath);
  // Where the entry goes under the current environment; nullopt when HOME is unset or empty.
  static std::optional<std::string> applicationsFolder();

 private:
  static engine::Task<void> registerWith(DesktopDeepLinkOptions options);

  DesktopDeepLinkOptions options_;
};

}  // namespace velmora
