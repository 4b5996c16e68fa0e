#pragma once

// GioUrlLauncher: the UrlLauncher on GIO, which hands an admitted URL to the desktop's default handler for
// its scheme (the browser, the mail program). The launch rule (urlLaunchRefusal) decides before anything is
// started; a refused URL is logged by its reason only, because a URL may carry tokens.

#include <chrono>

#include "engine/platform/url_launcher.h"

namespace velmora::plugins {

class GioUrlLauncher : public engine::platform::UrlLauncher {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};

  explicit GioUrlLauncher(std::chrono::milliseconds timeLimit = kDefaultTimeLimit) : timeLimit_(timeLimit) {}

  bool canLaunch(std::string_view url) const override;
  engine::Task<void> launch(std::string url) override;

 private:
  std::chrono::milliseconds timeLimit_;
};

}  // namespace velmora::plugins
