#include "clientcore/app/desktop_shell.h"

#include <array>
#include <exception>
#include <utility>

#include "clientcore/app/app_startup.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kShell = "DesktopShell";

constexpr std::array<std::string_view, 9> kSignedOutPrefixes = {
    "/splash", "/login", "/signup", "/verify", "/forgot", "/reset", "/device-challenge", "/device-management",
    "/mfa"};

void call(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

DesktopShell::DesktopShell(std::shared_ptr<engine::platform::WindowManager> windows,
                           std::shared_ptr<engine::platform::Tray> tray,
                           std::shared_ptr<engine::platform::Preferences> preferences, engine::Router& router,
                           DesktopShellHooks hooks)
    : windows_(std::move(windows)),
      tray_(std::move(tray)),
      preferences_(std::move(preferences)),
      router_(router),
      hooks_(std::move(hooks)) {}

bool DesktopShell::isSignedOutLocation(std::string_view location) {
  for (std::string_view prefix : kSignedOutPrefixes) {
    if (location.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

engine::Task<void> DesktopShell::afterFirstFrame() {
  std::optional<std::string> token;
  if (hooks_.storedAccessToken) token = co_await hooks_.storedAccessToken();
  const bool hasToken = token.has_value() && !token->empty();
  const std::optional<std::string> scope = hooks_.storedScope ? hooks_.storedScope() : std::nullopt;
  if (hasToken && scope == kDeviceManagementScope) {
    if (router_.state().path() != kDeviceManagementPath) router_.go(kDeviceManagementPath);
    call(hooks_.holdDeviceManagement);
  } else if (hasToken) {
    onSignedOutRoute_ = false;
    startSignedInServices();
  }
  routeChanges_ = router_.locationChanges().listen([this](const std::string&) { onRouteChange(); });
}

void DesktopShell::startSignedInServices() {
  if (servicesStarted_) return;
  servicesStarted_ = true;
  call(hooks_.startSignedInServices);
}

void DesktopShell::onRouteChange() {
  const std::string location = router_.location();
  const bool signedOut = isSignedOutLocation(location);
  if (!signedOut && onSignedOutRoute_) {
    devInfo("Unauth\u2192auth transition \u2014 resetting user-scoped providers", kMain);
    call(hooks_.resetUserScopedProviders);
    if (servicesStarted_) {
      call(hooks_.resetEventSession);
      call(hooks_.connectEvents);
    } else {
      call(hooks_.resetEventSession);
      startSignedInServices();
    }
  }
  onSignedOutRoute_ = signedOut;
}

engine::Task<void> DesktopShell::onWindowClose() {
  const bool seen = preferences_ && preferences_->getBool(kTrayHideBannerKey) == true;
  if (!seen) {
    if (hooks_.showTrayHideNotice) {
      const engine::JobOutcome<bool> shown = co_await engine::settle(hooks_.showTrayHideNotice);
      if (shown.failed()) devWarn("The close-to-tray notice could not be shown", kShell);
    }
    // Written even when no dialog could be shown: the notice comes at most once.
    if (preferences_) preferences_->setBool(kTrayHideBannerKey, true);
  }
  if (windows_) {
    try {
      windows_->hide();
    } catch (const std::exception& e) {
      devWarn("Hiding the window failed", kShell, nullptr, std::string(e.what()));
    }
  }
}

engine::Task<void> DesktopShell::onTrayMenuItemClick(std::string key) {
  try {
    if (key == "open") {
      if (windows_) {
        windows_->show();
        windows_->focus();
      }
    } else if (key == "check_updates") {
      if (windows_) {
        windows_->show();
        windows_->focus();
      }
      if (hooks_.checkForUpdates) co_await hooks_.checkForUpdates();
    } else if (key == "quit") {
      if (tray_) tray_->destroy();
      if (windows_) {
        windows_->setPreventClose(false);
        windows_->destroy();
      }
    }
  } catch (const engine::platform::WindowManagerError& e) {
    devWarn("Tray action on the window failed", kShell, {{"item", key}}, std::string(e.what()));
  }
}

void DesktopShell::refreshTrayMenu(const AppLocalizations& texts) {
  if (!tray_) return;
  try {
    tray_->setToolTip(texts.appTitle());
    tray_->setContextMenu(AppStartup::trayMenu(texts, hooks_.updatesSupported && hooks_.updatesSupported()));
  } catch (const std::exception& e) {
    devWarn("Tray refresh failed; the tray keeps its texts", kShell, nullptr, std::string(e.what()));
  }
}

void DesktopShell::refreshNotificationTexts() {
  if (hooks_.refreshNotificationTexts) hooks_.refreshNotificationTexts();
}

void DesktopShell::handleAppLink(std::string_view uri) {
  if (hooks_.consumeIntegrationReturn && hooks_.consumeIntegrationReturn(uri)) return;
  if (!hooks_.linkLocation) return;
  const std::optional<bool> signedIn = hooks_.signedIn ? hooks_.signedIn() : std::nullopt;
  const std::optional<std::string> location = hooks_.linkLocation(uri, signedIn);
  if (!location) {
    // The link itself stays out of the log: it may carry a code or a token.
    devInfo("Ignored a link that opens no screen of the app", kShell);
    return;
  }
  router_.go(*location);
}

void DesktopShell::onResumed() {
  devInfo("App resumed - connecting SSE", kMain);
  call(hooks_.connectEvents);
  call(hooks_.onResumed);
}

}  // namespace velmora
