#pragma once

// InstallationContext: the EngineContext of this build on this desktop. The package facts are compiled in;
// the application's folder is <user data folder>/<application id>, created private to the user on first use.

#include "engine/platform/engine_context.h"

namespace velmora::plugins {

class InstallationContext : public engine::platform::EngineContext {
 public:
  explicit InstallationContext(engine::platform::PackageInfo package);

  const engine::platform::PackageInfo& packageInfo() const override { return package_; }
  // Throws std::runtime_error when the folder cannot be created.
  std::string applicationSupportDirectory() const override;
  std::string temporaryDirectory() const override;

 private:
  engine::platform::PackageInfo package_;
};

}  // namespace velmora::plugins
