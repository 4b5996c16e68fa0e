#pragma once

// Facts about this installation that the application needs at start: who it is (package name, version and
// build number) and where it may keep files.

#include <string>

namespace velmora::engine::platform {

struct PackageInfo {
  std::string applicationId;  // reverse DNS, also the name of the application's folders
  std::string name;           // the program's display name
  std::string version;        // "1.2.3"
  std::string buildNumber;    // "42"; may be empty
};

class EngineContext {
 public:
  virtual ~EngineContext() = default;
  virtual const PackageInfo& packageInfo() const = 0;
  // The application's own folder under the user's data folder; created (private to the user) when missing.
  virtual std::string applicationSupportDirectory() const = 0;
  // The system's folder for temporary files.
  virtual std::string temporaryDirectory() const = 0;
};

}  // namespace velmora::engine::platform
