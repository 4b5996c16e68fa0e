#include "clientcore/app/velmora_app.h"

#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <utility>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/caller_id_dialogs.h"
#include "clientcore/app/chrome/app_route_canvas.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/route_trace_observer.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/app_destinations.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/updates/desktop_update_service.h"
#include "clientcore/core/views/app_destination_search.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/chrome_top_margin.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/phone/call_start_refusal_host.h"
#include "clientcore/features/phone/in_call/call_overlay.h"
#include "engine/async/errors.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/router/view/router_view.h"

namespace velmora {
namespace {

// Where nobody put the focus: nowhere, or on a scroll pane that took it itself (a stack moving a focus it
// held, GTK's own stop on a pane with nothing to focus inside).
bool unplaced(Gtk::Widget* focus) {
  return !focus || dynamic_cast<Gtk::ScrolledWindow*>(focus) || dynamic_cast<Gtk::Viewport*>(focus);
}

}  // namespace

VelmoraApp::VelmoraApp(engine::ProviderContainer& container, engine::Router& router, DesktopPlatform platform,
                       DeepLinkSource& links, ShellServices services)
    : container_(container), router_(router) {
  set_orientation(Gtk::ORIENTATION_VERTICAL);
  theme::setCssClass(*this, "background");
  // Before any page is built: Arabic lays the whole window out right to left from the first frame.
  direction_ = widgets::followScreenLocaleDirection(container_);
  // A screen whose drawing from its state throws shows the failure with Retry in its place.
  widgets::showWatchFailuresAsRecovery();
  auto* view = Gtk::make_managed<engine::RouterView>(router_);
  view_ = view;
  std::shared_ptr<const AppLocalizations> texts = container_.read(i18n::screenLocalizationsProvider);
  // Every route sits on the route canvas inside the top margin; from 600 px on the title bar takes the top
  // 42 px of the window and everything routed (dialogs and notifications too) starts below it.
  auto* canvas = Gtk::make_managed<widgets::AppRouteCanvas>(*view);
  auto* margin = Gtk::make_managed<widgets::ChromeTopMargin>(*canvas);
  // The call's layer over the routes, under the notifications: the in-call screen while a call is on.
  callLayer_ = Gtk::make_managed<phone::calls::CallOverlay>(*margin, container_, texts,
                                                            [this] { return softphoneOf(container_); });
  notifications_ = Gtk::make_managed<widgets::NotificationHost>(*callLayer_, texts);
  titleBar_ = Gtk::make_managed<widgets::DesktopTitleBar>(texts, platform.windowManager, titleBarActions());
  pack_start(*titleBar_, Gtk::PACK_SHRINK);
  titleBarAlive_ = GTK_WIDGET(titleBar_->gobj());
  g_object_add_weak_pointer(G_OBJECT(titleBarAlive_), reinterpret_cast<gpointer*>(&titleBarAlive_));
  pack_start(*notifications_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  followTitleBar();

  shell_ = std::make_unique<DesktopShell>(container_, router_, platform, services,
                                          [this]() { return showTrayHideNotice(); });
  keys_ = std::make_unique<widgets::ShellKeys>(*this, keyActions());

  if (platform.windowManager) {
    closeRequests_ = platform.windowManager->closeRequested().listen(
        [this] { engine::spawn(shell_->onWindowClose(), alive_, "window close"); });
  }
  followLifecycle();
  followCallerIdDialogs();
  followPageFocus();
  refusalHost_ = std::make_unique<phone::calls::CallStartRefusalHost>(
      container_, router_, *this, [this] { return container_.read(i18n::screenLocalizationsProvider); });
  if (platform.tray) {
    trayClicks_ = platform.tray->menuItemClicks().listen([this](const std::string& key) {
      engine::spawn(shell_->onTrayMenuItemClick(key), alive_, "tray menu");
    });
  }

  followLanguage();
  followLinks(links);
}

// The languages: the tray's, the notifications', the screens' and the one the service keeps for this device.
void VelmoraApp::followLanguage() {
  engine::AliveToken::Weak alive = alive_.weak();
  // The tray speaks the current language after the next frame, and again after every change of it; the
  // desktop notifications follow every change (they were set up in the language of their start).
  locale_ = container_.listen(
      i18n::appLocalizationsProvider,
      [this, alive](const std::optional<std::shared_ptr<const AppLocalizations>>& previous,
                    const std::shared_ptr<const AppLocalizations>& catalog) {
        notifications_->setTexts(container_.read(i18n::screenLocalizationsProvider));
        callLayer_->setTexts(container_.read(i18n::screenLocalizationsProvider));
        if (titleBarAlive_) titleBar_->setTexts(container_.read(i18n::screenLocalizationsProvider));
        const bool changed = previous.has_value();
        engine::addPostFrameCallback([this, alive, catalog, changed] {
          if (!alive) return;
          shell_->refreshTrayMenu(*catalog);
          if (changed) shell_->refreshNotificationTexts();
        });
      },
      true);

  // A new language of the screens (or a new writing direction) reaches every widget: the shell's frames and
  // the open pages are built again in it, laid out in its direction; the pages of other tabs follow when
  // they come back.
  screenTexts_ =
      container_.listen(i18n::screenLocalizationsProvider,
                        [this](const std::optional<std::shared_ptr<const AppLocalizations>>& previous,
                               const std::shared_ptr<const AppLocalizations>& now) {
                          if (!previous || *previous == now) return;
                          widgets::applyTextDirection(container_.read(i18n::screenLocaleProvider));
                          view_->rebuild();
                        });

  // The service keeps the device's language for what it sends (texts, notifications): each change of the
  // effective locale is pushed once, after the frame.
  localeTag_ = container_.read(i18n::effectiveLocaleProvider).tag();
  effectiveLocale_ =
      container_.listen(i18n::effectiveLocaleProvider,
                        [this, alive](const std::optional<i18n::Locale>&, const i18n::Locale& locale) {
                          const std::string tag = locale.tag();
                          if (tag == localeTag_) return;
                          localeTag_ = tag;
                          engine::addPostFrameCallback([this, alive, tag] {
                            if (alive) engine::spawn(pushLocale(tag), alive_, "device locale");
                          });
                        });
}

// The links the desktop opens the app with, the first one after the start-up.
void VelmoraApp::followLinks(DeepLinkSource& links) {
  engine::AliveToken::Weak alive = alive_.weak();
  links_ = links.links().listen([this](const std::string& link) { shell_->handleAppLink(link); });
  const std::optional<std::string> initial = links.initialLink();
  engine::addPostFrameCallback([this, alive, initial] {
    if (!alive) return;
    RouteTraceObserver::instance().attach(router_);
    tracing_ = true;
    engine::spawn(
        [](VelmoraApp& app, std::optional<std::string> link) -> engine::Task<void> {
          // The signed-in services and an opened link talk to the service: after the start-up's identity.
          engine::Task<void> started = app.container_.read(startupGateProvider).wait();
          co_await std::move(started);
          co_await app.shell_->afterFirstFrame();
          if (link) app.shell_->handleAppLink(*link);
        }(*this, initial),
        alive_, "root after first frame");
  });
}

VelmoraApp::~VelmoraApp() {
  // A focus move still waiting for the main loop would reach a root that is gone.
  pageFocusIdle_.disconnect();
  pageFocusLater_.disconnect();
  focusMoves_.disconnect();
  focusGone_.disconnect();
  if (titleBarAlive_)
    g_object_remove_weak_pointer(G_OBJECT(titleBarAlive_), reinterpret_cast<gpointer*>(&titleBarAlive_));
  if (tracing_) RouteTraceObserver::instance().detach();
}

widgets::TitleBarActions VelmoraApp::titleBarActions() {
  widgets::TitleBarActions actions;
  actions.toggleSidebar = [this] { container_.read(sidebarStateProvider.notifier()).toggleCollapsed(); };
  actions.goBack = [this] { goBack(); };
  if (DesktopUpdateService::isSupported()) {
    actions.checkForUpdates = [this] {
      engine::spawn(DesktopUpdateService::checkForUpdates(), alive_, "title bar update check");
    };
  }
  return actions;
}

void VelmoraApp::followPageFocus() {
  // After the round that shows a new page (its own focus, a field that asks for it, comes first), at a low
  // priority.
  pageFocus_ = router_.stackChanges().listen([this] {
    pageFocusLater_.disconnect();
    scheduleShownPageFocus();
  });
}

void VelmoraApp::scheduleShownPageFocus() {
  if (pageFocusIdle_.connected()) return;
  pageFocusIdle_ = Glib::signal_idle().connect(
      [this] {
        focusShownPage();
        return false;
      },
      Glib::PRIORITY_LOW);
}

void VelmoraApp::focusShownPage() {
  pageFocusLater_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!window || !window->get_is_toplevel()) return;
  if (!focusMoves_.connected()) {
    // Only a control that goes: a Tab past the last control also leaves the focus nowhere, on purpose.
    focusMoves_ = window->signal_set_focus().connect([this, window](Gtk::Widget* focus) {
      // The control that had it is watched on: the toolkit takes the focus from a control that goes
      // before it unmaps it.
      if (!focus) return;
      focusGone_.disconnect();
      focusGone_ = focus->signal_unmap().connect([this, window] {
        if (!window->get_focus()) scheduleShownPageFocus();
      });
    });
  }
  if (router_.rootNavigator().canPop()) return;
  Gtk::Widget* page = shownPage();
  if (!page) return;
  if (!page->get_mapped()) {
    // A page not on screen yet (its tab still coming in) takes the focus once it is.
    pageFocusLater_ = page->signal_map().connect([this] { scheduleShownPageFocus(); });
    return;
  }
  Gtk::Widget* focus = window->get_focus();
  if (!unplaced(focus) && focus->get_mapped() && focus->is_ancestor(*page)) {
    // The page placed it, unless it sits in the page's header: a stack that shows another page moves a
    // focus it held to the new page's first control in order, which is the header's (refresh, a menu) and
    // never where a page starts by choice.
    bool inHeader = false;
    for (Gtk::Widget* at = focus; at && at != page; at = at->get_parent()) {
      if (dynamic_cast<widgets::AppPageHeader*>(at)) inHeader = true;
    }
    if (!inHeader) return;
  }
  // The person moving through the tabs keeps the focus on the rail or the bar.
  for (Gtk::Widget* at = focus; at && focus->get_mapped(); at = at->get_parent()) {
    if (dynamic_cast<widgets::GlassNavigationRail*>(at) || dynamic_cast<widgets::BottomBar*>(at)) return;
  }
  if (widgets::focusPageStart(*page)) return;
  // Nothing to focus yet (a list still loading): once its content arrives and lays out, while the focus is
  // still nowhere the person put it.
  pageFocusLater_ = page->signal_size_allocate().connect(
      [this, window](Gtk::Allocation&) {
        if (unplaced(window->get_focus())) scheduleShownPageFocus();
      },
      true);
}

Gtk::Widget* VelmoraApp::shownPage() const {
  Gtk::Widget* page = view_->currentScreen();
  if (!page || page->get_mapped() || router_.stack().empty()) return page;
  // The Activity tab's locations are markers: the tab frame shows its host, which shows their view.
  const engine::ShellRoute* shell = router_.stack().back().branchShell;
  auto* scaffold = shell ? dynamic_cast<AdaptiveScaffold*>(view_->frameFor(shell)) : nullptr;
  Gtk::Widget* host = scaffold ? scaffold->activity() : nullptr;
  return host && host->get_mapped() ? host : page;
}

void VelmoraApp::goBack() {
  // A page that goes back its own way (through its stages, or asking first) does so here too.
  if (widgets::runHiddenPageBackAction()) return;
  if (!router_.pop()) router_.go(defaultBackFallbackForPath(router_.state().path()));
}

widgets::ShellKeyActions VelmoraApp::keyActions() {
  // Settings and the destination search are the signed-in application's; the sign-in pages have neither.
  const auto signedIn = [this] { return !DesktopShell::isSignedOutLocation(router_.location()); };
  return widgets::ShellKeyActions{
      .path = [this] { return router_.state().path(); },
      .dialogOpen = [this] { return router_.rootNavigator().canPop(); },
      // The page's own back button where it shows one: it knows what leaving the page means (a result, a
      // clean-up, a question first); otherwise the title bar's back.
      .back =
          [this] {
            if (widgets::AppBackButton* back = widgets::shownPageBackButton()) {
              back->clicked();
            } else {
              goBack();
            }
          },
      .quit = [this] { shell_->quit("Ctrl+Q"); },
      .openSettings =
          [this, signedIn] {
            if (signedIn() && router_.state().path() != routes::settings) router_.push(routes::settings);
          },
      .findDestination =
          [this, signedIn] {
            if (!signedIn()) return;
            engine::spawn(
                [](VelmoraApp& app) -> engine::Task<void> {
                  const std::optional<std::string> path =
                      co_await app.router_.rootNavigator().showDialog<std::string>(
                          widgets::destinationSearchDialog(
                              app.container_.read(i18n::screenLocalizationsProvider)));
                  if (path && !path->empty()) openAppDestination(app.router_, *path);
                }(*this),
                alive_, "destination search");
          },
  };
}

void VelmoraApp::followTitleBar() {
  titleBar_->setSidebarCollapsed(container_.read(sidebarStateProvider).isCollapsed);
  sidebar_ = container_.listen(sidebarStateProvider,
                               [this](const std::optional<SidebarState>&, const SidebarState& state) {
                                 if (titleBarAlive_) titleBar_->setSidebarCollapsed(state.isCollapsed);
                               });
  titleBar_->set_visible(widgets::DesktopTitleBar::shouldShow(*this));
  // Decided again once the root is in its window, before the window is first shown, so that it opens with
  // the title bar it keeps (and never flashes the toolkit's).
  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    const Gtk::Widget* top = get_toplevel();
    if (titleBarAlive_ && top && top->get_is_toplevel())
      titleBar_->set_visible(widgets::DesktopTitleBar::shouldShow(*this));
  });
  // Each of the bar's own buttons shows only where it acts: the sidebar toggle over the tabs, whose rail it
  // folds, and Back on a signed-in page that has a way back (the sign-in pages carry their own links).
  titleBar_->sidebarToggle().set_no_show_all(true);
  titleBar_->backButton().set_no_show_all(true);
  // The bar may go first while the window is taken down: its buttons are placed only while it is there.
  const auto placeButtons = [this] {
    if (!titleBarAlive_) return;
    const bool signedOut = DesktopShell::isSignedOutLocation(router_.location());
    const bool tabs = !router_.stack().empty() && router_.stack().back().branchShell != nullptr;
    titleBar_->sidebarToggle().set_visible(!signedOut && tabs);
    titleBar_->backButton().set_visible(!signedOut && widgets::keyboardBackApplies(router_.state().path()));
  };
  placeButtons();
  titleLocation_ = router_.locationChanges().listen([placeButtons](const std::string&) { placeButtons(); });
  sizeClass_ =
      std::make_unique<adaptive::SizeClassWatcher>(*this, [this](adaptive::WindowSizeClass sizeClass) {
        if (titleBarAlive_) titleBar_->set_visible(sizeClass != adaptive::WindowSizeClass::compact);
      });
}

void VelmoraApp::followLifecycle() {
  // The desktop's lifecycle, fed from the main window: coming back to the foreground is "resumed" (the live
  // events reconnect), hiding the window "paused" (the stream stays connected for incoming calls).
  lifecycle_ = container_.read(appLifecycleProvider)->changes().listen([this](AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) {
      shell_->onResumed();
    } else if (state == AppLifecycleState::hidden) {
      devInfo("App paused (web/desktop) - keeping SSE connected", "Main");
    }
  });
}

void VelmoraApp::followCallerIdDialogs() {
  // Every replacement of the state is heard (a selection of the flag would miss a flag lowered and raised
  // again within one turn); one dialog at a time.
  noCallerId_ =
      container_.listen(voipStateProvider, [this](const std::optional<VoIPState>&, const VoIPState& state) {
        if (!state.showNoCallerIdError || callerIdDialogOpen_) return;
        if (container_.read(appLifecycleProvider)->state() != AppLifecycleState::resumed) {
          clearNoCallerIdError(container_);
          return;
        }
        callerIdDialogOpen_ = true;
        engine::spawn(
            [](VelmoraApp& app) -> engine::Task<void> {
              widgets::ModalContext context{app.router_.rootNavigator(),
                                            app.container_.read(i18n::screenLocalizationsProvider), app};
              co_await showNoCallerIdDialog(context, app.container_, app.router_);
              app.callerIdDialogOpen_ = false;
            }(*this),
            alive_, "caller id dialog");
      });
}

engine::Task<void> VelmoraApp::pushLocale(std::string tag) {
  const std::optional<std::string> deviceId = APMService::instance().deviceId();
  if (!deviceId || deviceId->empty()) co_return;
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  const std::string systemLocale = i18n::resolvedDeviceLocale().tag();
  const engine::JobOutcome<nlohmann::json> pushed =
      co_await engine::settle(api->updateDeviceTokens(tag, *deviceId, systemLocale));
  if (pushed.failed()) {
    std::string why = "unknown error";
    try {
      std::rethrow_exception(pushed.error());
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    devLog("Failed to push locale to backend Device record", "Main", {.level = LogLevel::warn, .error = why});
    co_return;
  }
  container_.invalidate(profileProvider);
}

engine::Task<bool> VelmoraApp::showTrayHideNotice() {
  std::shared_ptr<const AppLocalizations> texts = container_.read(i18n::screenLocalizationsProvider);
  widgets::ModalContext context{router_.rootNavigator(), texts, *this};
  co_await widgets::showAppNoticeDialog(context, texts->dialogTrayHideBannerTitle(),
                                        texts->dialogTrayHideBannerBody(), texts->dialogActionGotIt());
  co_return true;
}

}  // namespace velmora
