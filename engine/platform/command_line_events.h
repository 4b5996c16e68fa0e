#pragma once

// The command lines and open requests that reach the primary instance of the application.
//
// The first process to start becomes the primary instance; a later launch forwards its command line to it and
// ends. Each command line is the list of arguments after the program name (possibly empty). Because the
// primary instance's own command line arrives before the application can subscribe, the ones received so far
// are kept and can be read back; the broadcasts carry only those that arrive later.

#include <string>
#include <vector>

#include "engine/async/broadcast.h"

namespace velmora::engine::platform {

using CommandLine = std::vector<std::string>;

class CommandLineEvents {
 public:
  virtual ~CommandLineEvents() = default;
  // Every command line received so far, oldest first. The first one is always kept; of later ones only the
  // most recent few are.
  virtual std::vector<CommandLine> receivedCommandLines() const = 0;
  // Each command line as it arrives.
  virtual Broadcast<CommandLine>& commandLines() = 0;
  // The URIs of each open request as it arrives (the desktop asked the application to open files or links).
  virtual Broadcast<std::vector<std::string>>& openedUris() = 0;
};

}  // namespace velmora::engine::platform
