#include "clientcore/app/desktop_shell.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <array>
#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "clientcore/app/app_startup.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/post_sign_in_decision.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/external_link_route.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/notifications/first_result_notification_status.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/updates/desktop_update_service.h"
#include "clientcore/features/billing/state/stripe_return.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kShell = "DesktopShell";

constexpr std::array<RoutePath, 9> kSignedOutPrefixes = {
    routes::splash,         routes::login,         routes::signup,          routes::verify,
    routes::forgotPassword, routes::resetPassword, routes::deviceChallenge, routes::deviceManagement,
    routes::mfaVerify};

}  // namespace

DesktopShell::DesktopShell(engine::ProviderContainer& container, engine::Router& router,
                           DesktopPlatform platform, ShellServices services, TrayHideNotice notice)
    : container_(container),
      router_(router),
      platform_(std::move(platform)),
      services_(services),
      notice_(std::move(notice)) {
  // A window hidden to the tray comes back when the tray host goes away, rather than stay out of reach.
  if (platform_.tray) {
    trayHost_ = platform_.tray->hostChanges().listen([this](bool available) {
      if (!available) bringBackHiddenWindow();
    });
  }
  terminateWatch_ = g_unix_signal_add(SIGTERM, &DesktopShell::onQuitSignal, this);
  interruptWatch_ = g_unix_signal_add(SIGINT, &DesktopShell::onQuitSignal, this);
}

DesktopShell::~DesktopShell() {
  if (terminateWatch_ != 0) g_source_remove(terminateWatch_);
  if (interruptWatch_ != 0) g_source_remove(interruptWatch_);
}

gboolean DesktopShell::onQuitSignal(gpointer data) {
  auto* shell = static_cast<DesktopShell*>(data);
  // Both watches end with the first signal: should the quit hang, a second signal ends the program the
  // default way.
  if (shell->interruptWatch_ != 0 && shell->terminateWatch_ != 0) {
    const bool terminate = g_main_current_source() != nullptr &&
                           g_source_get_id(g_main_current_source()) == shell->terminateWatch_;
    const guint other = terminate ? shell->interruptWatch_ : shell->terminateWatch_;
    shell->terminateWatch_ = 0;
    shell->interruptWatch_ = 0;
    g_source_remove(other);
    shell->quit(terminate ? "SIGTERM" : "SIGINT");
  }
  return G_SOURCE_REMOVE;
}

bool DesktopShell::trayHostAnswers() const { return platform_.tray && platform_.tray->hostAvailable(); }

void DesktopShell::bringBackHiddenWindow() {
  const std::shared_ptr<engine::platform::WindowManager> windows = platform_.windowManager;
  if (!hiddenToTray_ || !windows) return;
  hiddenToTray_ = false;
  try {
    if (windows->isVisible()) return;
    devInfo("The tray host went away; the hidden window is shown again", kShell);
    windows->show();
  } catch (const engine::platform::WindowManagerError& e) {
    devWarn("Showing the window again failed", kShell, nullptr, std::string(e.what()));
  }
}

void DesktopShell::quit(std::string_view why) {
  devInfo("Quitting (" + std::string(why) + ")", kShell);
  // Each step is tried whatever the one before it did: a tray that fails never keeps the program running.
  if (platform_.tray) {
    try {
      platform_.tray->destroy();
    } catch (const std::exception& e) {
      devWarn("Removing the tray icon failed; quitting anyway", kShell, nullptr, std::string(e.what()));
    }
  }
  if (const std::shared_ptr<engine::platform::WindowManager> windows = platform_.windowManager) {
    try {
      windows->setPreventClose(false);
      windows->destroy();
    } catch (const engine::platform::WindowManagerError& e) {
      devWarn("Closing the window to quit failed", kShell, nullptr, std::string(e.what()));
    }
  }
  // Without a window (no window manager service, or one that failed) the application still ends, once the
  // main loop has dispatched what the closing queued.
  if (GApplication* application = g_application_get_default()) {
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer app) -> gboolean {
          g_application_quit(G_APPLICATION(app));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(application), g_object_unref);
  }
}

bool DesktopShell::isSignedOutLocation(std::string_view location) {
  for (std::string_view prefix : kSignedOutPrefixes) {
    if (location.starts_with(prefix)) return true;
  }
  return false;
}

engine::Task<void> DesktopShell::afterFirstFrame() {
  const std::shared_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  const std::optional<std::string> token = co_await tokens->getAccessToken();
  const bool hasToken = token.has_value() && !token->empty();
  const std::optional<std::string> scope = tokens->getScope();
  if (hasToken && scope && storedScopeManagesDevicesOnly(*scope)) {
    if (router_.state().path() != routes::deviceManagement) router_.go(routes::deviceManagement);
    container_.read(postAuthGateProvider)->set(PostAuthDestination::deviceManagement);
  } else if (hasToken) {
    onSignedOutRoute_ = false;
    services_.signedIn.start();
  }
  routeChanges_ = router_.locationChanges().listen([this](const std::string&) { onRouteChange(); });
}

void DesktopShell::onRouteChange() {
  const std::string location = router_.location();
  const bool signedOut = isSignedOutLocation(location);
  if (!signedOut && onSignedOutRoute_) {
    devInfo("Unauth\u2192auth transition \u2014 resetting user-scoped providers", kMain);
    resetUserScopedProviders(container_, services_.resets);
    const std::shared_ptr<SSEService> events = container_.read(sseServiceProvider);
    events->resetSession();
    // The first signed-in stretch of the run starts the services, which connect the stream themselves.
    if (services_.signedIn.started()) {
      events->connect();
    } else {
      services_.signedIn.start();
    }
  }
  onSignedOutRoute_ = signedOut;
}

engine::Task<void> DesktopShell::onWindowClose() {
  // Hidden, the window could be reached again only through a tray icon that nothing shows: without a tray
  // host closing quits, as closing a window of any other program does.
  if (!trayHostAnswers()) {
    devInfo("No tray host answers; closing the window quits", kShell);
    quit("window closed without a tray host");
    co_return;
  }
  const std::shared_ptr<engine::platform::Preferences> preferences = platform_.preferences;
  const bool seen = preferences && preferences->getBool(kTrayHideBannerKey) == true;
  if (!seen) {
    if (notice_) {
      const engine::JobOutcome<bool> shown = co_await engine::settle(notice_());
      if (shown.failed()) devWarn("The close-to-tray notice could not be shown", kShell);
    }
    // Written even when no dialog could be shown: the notice comes at most once.
    if (preferences) preferences->setBool(kTrayHideBannerKey, true);
  }
  if (const std::shared_ptr<engine::platform::WindowManager> windows = platform_.windowManager) {
    try {
      windows->hide();
      hiddenToTray_ = true;
    } catch (const std::exception& e) {
      devWarn("Hiding the window failed", kShell, nullptr, std::string(e.what()));
    }
  }
}

engine::Task<void> DesktopShell::onTrayMenuItemClick(std::string key) {
  const std::shared_ptr<engine::platform::WindowManager> windows = platform_.windowManager;
  try {
    if (key == "open") {
      if (windows) {
        windows->show();
        windows->focus();
        hiddenToTray_ = false;
      }
    } else if (key == "check_updates") {
      if (windows) {
        windows->show();
        windows->focus();
        hiddenToTray_ = false;
      }
      co_await DesktopUpdateService::checkForUpdates();
    } else if (key == "quit") {
      quit("tray");
    }
  } catch (const engine::platform::WindowManagerError& e) {
    devWarn("Tray action on the window failed", kShell, {{"item", key}}, std::string(e.what()));
  }
}

void DesktopShell::refreshTrayMenu(const AppLocalizations& texts) {
  const std::shared_ptr<engine::platform::Tray> tray = platform_.tray;
  if (!tray) return;
  try {
    tray->setToolTip(texts.appTitle());
    tray->setContextMenu(AppStartup::trayMenu(texts, DesktopUpdateService::isSupported()));
  } catch (const std::exception& e) {
    devWarn("Tray refresh failed; the tray keeps its texts", kShell, nullptr, std::string(e.what()));
  }
}

void DesktopShell::refreshNotificationTexts() {
  engine::spawn(services_.notifications.handler().refreshNotificationCategories(), "notification texts");
}

void DesktopShell::handleAppLink(std::string_view uri) {
  if (services_.integrationReturn.receive(uri)) return;
  const std::optional<bool> signedIn = container_.read(sessionPresenceProvider)->present();
  if (const std::optional<std::string> back = billing::stripeReturnRoute(uri, signedIn)) {
    // Back from a Stripe page: what the payment changed is known only by reading it again.
    devInfo("Returned from a Stripe page - reloading the billing state", kShell);
    billing::refreshAfterStripeReturn(container_);
    router_.go(*back);
    return;
  }
  const std::optional<std::string> location = externalLinkRoute(uri, signedIn);
  if (!location) {
    // The link itself stays out of the log: it may carry a code or a token.
    devInfo("Ignored a link that opens no screen of the app", kShell);
    return;
  }
  router_.go(*location);
}

void DesktopShell::onResumed() {
  devInfo("App resumed - connecting SSE", kMain);
  container_.read(sseServiceProvider)->connect();
  availabilityRefresh_.onResumed([this] { container_.invalidate(walletServiceAvailabilityProvider); });
  // The cached notification answer, without waiting for it.
  engine::spawn(container_.read(firstResultNotificationStatusProvider)->refresh(), "notification permission");
}

}  // namespace velmora
