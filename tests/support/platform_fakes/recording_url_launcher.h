#pragma once

// RecordingUrlLauncher: a UrlLauncher that opens nothing and records what it was asked to open, for tests. It
// applies the same launch rule as the real launcher, so a refused URL fails here exactly as it would there.
// A test that needs the browser to do something with an opened page (follow a sign-in redirect, say) sets
// onLaunch: the handler runs for every admitted URL after launch() has recorded it, as the browser would
// act after the launcher returned.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/url_launcher.h"

namespace velmora::testing {

class RecordingUrlLauncher : public engine::platform::UrlLauncher {
 public:
  bool canLaunch(std::string_view url) const override;
  engine::Task<void> launch(std::string url) override;

  // URLs that passed the rule, in order (also those for which failLaunchesWith made the desktop fail).
  const std::vector<std::string>& launched() const { return launched_; }
  // URLs that the rule refused, in order.
  const std::vector<std::string>& refused() const { return refused_; }
  // Makes the desktop fail to open admitted URLs (no browser installed); nullopt ends that.
  void failLaunchesWith(std::optional<std::string> message) { launchFailure_ = std::move(message); }
  // Called with each URL that opened (not for refused or failed launches); empty: nothing happens.
  void onLaunch(std::function<void(const std::string& url)> handler) { onLaunch_ = std::move(handler); }

 private:
  std::vector<std::string> launched_;
  std::vector<std::string> refused_;
  std::optional<std::string> launchFailure_;
  std::function<void(const std::string& url)> onLaunch_;
};

}  // namespace velmora::testing
