#pragma once

// AboutScreen: the application's logo, name and installed version ("Version 2.3.0 (118)"), and the row that
// opens the toolkit's licence page: the open-source components the application is built with and their
// licences. Without a readable version the page shows the name alone and the licence page opens without a
// version.

#include <memory>
#include <string>

#include "clientcore/core/views/settings_page.h"

namespace velmora::settings {

class AboutScreen : public SettingsPage {
 public:
  AboutScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context);

  // "2.3.0 (118)", empty when the package information could not be read.
  const std::string& versionText() const { return version_; }
  // "2.3.0 (118)" for a version and a build; empty without a version.
  static std::string versionTextOf(const std::string& version, std::int64_t build);

  void openLicenses();

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  std::string version_;
};

}  // namespace velmora::settings
