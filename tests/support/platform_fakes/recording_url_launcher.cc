/*
 * Sorts each URL by the engine's launch policy into refused_ or launched_ before any failure is
 * thrown.
 */
#include "tests/support/platform_fakes/recording_url_launcher.h"

#include "engine/platform/url_launch_policy.h"

namespace velmora::testing {

bool RecordingUrlLauncher::canLaunch(std::string_view url) const {
  return engine::platform::isLaunchableUrl(url);
}

engine::Task<void> RecordingUrlLauncher::launch(std::string url) {
  if (auto refusal = engine::platform::urlLaunchRefusal(url)) {
    refused_.push_back(url);
    throw engine::platform::UrlLauncherError(*refusal);
  }
  launched_.push_back(url);
  if (launchFailure_) throw engine::platform::UrlLauncherError(*launchFailure_);
  // Runs inside the coroutine, so an exception from the handler fails the launch.
  if (onLaunch_) onLaunch_(url);
  co_return;
}

}  // namespace velmora::testing
