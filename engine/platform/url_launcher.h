#pragma once

// Opens web and mail links with the desktop's default programs. Only the URLs that urlLaunchRefusal() admits
// are opened; any other is refused with a UrlLauncherError before anything is started.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/async/task.h"

namespace velmora::engine::platform {

// The URL was refused by the launch rule, or the desktop could not open it. The message says which.
class UrlLauncherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether launch() would try to open the URL (the scheme rule; no program is asked).
  virtual bool canLaunch(std::string_view url) const = 0;
  virtual Task<void> launch(std::string url) = 0;
};

}  // namespace velmora::engine::platform
