/*
 * Passes each sign-in call to its provider's flow and turns a TimeoutError into a logged nullopt.
 * Other exceptions pass through to the awaiting caller untouched.
 */
#include "clientcore/core/auth/oauth/oauth_service.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"

namespace velmora::oauth {
namespace {
constexpr const char* kComponent = "OAuthService";
}  // namespace

// Both flows share one launcher. The copy for google_ is made before the move into apple_ because
// members are initialised in declaration order, so google_ must stay declared first.
OAuthService::OAuthService(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                           GoogleDesktopAuthSettings google, AppleDesktopAuthSettings apple)
    : google_(launcher, std::move(google)), apple_(std::move(launcher), std::move(apple)) {}

engine::Task<std::optional<GoogleCredentials>> OAuthService::getGoogleCredentials() {
  bool timedOut = false;
  std::optional<GoogleCredentials> credentials;
  try {
    credentials = co_await google_.signIn();
  } catch (const engine::TimeoutError&) {
    timedOut = true;
  }
  if (timedOut) {
    devLog("Google Desktop Sign-In: timed out (treated as cancel)", kComponent);
    co_return std::nullopt;
  }
  // May itself be nullopt after a cancel, so the caller cannot tell a cancel from a time-out.
  co_return credentials;
}

engine::Task<std::optional<AppleCredentials>> OAuthService::getAppleCredentials() {
  bool timedOut = false;
  std::optional<AppleCredentials> credentials;
  try {
    credentials = co_await apple_.signIn();
  } catch (const engine::TimeoutError&) {
    timedOut = true;
  }
  if (timedOut) {
    devLog("Apple Desktop Sign-In: timed out (treated as cancel)", kComponent);
    co_return std::nullopt;
  }
  co_return credentials;
}

}  // namespace velmora::oauth
