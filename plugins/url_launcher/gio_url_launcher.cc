/*
 * Opens a URL with the desktop's default program, after the launch policy has admitted it, and
 * turns both a timeout and a GIO failure into UrlLauncherError.
 */
#include "plugins/url_launcher/gio_url_launcher.h"

#include <gio/gio.h>

#include "engine/async/gio_async_call.h"
#include "engine/platform/url_launch_policy.h"

namespace velmora::plugins {

using engine::GioAsyncCall;
using engine::GioCallError;

using engine::platform::UrlLauncherError;

bool GioUrlLauncher::canLaunch(std::string_view url) const { return engine::platform::isLaunchableUrl(url); }

// `url` is taken by value so that it lives in the coroutine's frame, where the start function
// below refers to it.
engine::Task<void> GioUrlLauncher::launch(std::string url) {
  if (auto refusal = engine::platform::urlLaunchRefusal(url)) {
    g_warning("Refused to open a link: %s", refusal->c_str());
    throw UrlLauncherError(*refusal);
  }
  try {
    co_await GioAsyncCall<bool>(
        [&url](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
          g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, cancellable, done, data);
        },
        [](GAsyncResult* result, GError** error) -> bool {
          // A false result without a GError is not examined here; failures arrive as exceptions.
          return g_app_info_launch_default_for_uri_finish(result, error);
        },
        timeLimit_);
  } catch (const engine::TimeoutError&) {
    throw UrlLauncherError("The desktop did not open the link in time");
  } catch (const GioCallError& error) {
    throw UrlLauncherError(std::string("The desktop could not open the link: ") + error.what());
  }
}

}  // namespace velmora::plugins
