#include "clientcore/app/app_runtime.h"

#include <gtkmm/settings.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/app/app_startup.h"
#include "clientcore/app/chrome/native_glass_tab_bar.h"
#include "clientcore/app/deep_link_source.h"
#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/app/notification_wiring.h"
#include "clientcore/app/router_provider.h"
#include "clientcore/app/session_event_routes.h"
#include "clientcore/app/signed_in_services.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/app/velmora_app.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/telemetry_capture_user_context.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/auth/oauth/oauth_service_provider.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/contacts/contacts_resets.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/external_link_route.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/notifications/notification_services.h"
#include "clientcore/core/platform/desktop_deep_link_service.h"
#include "clientcore/core/platform/desktop_platform_services.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/shell_resets.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/providers/theme_mode_notifier.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/updates/desktop_update_service.h"
#include "clientcore/core/utils/asset_path.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/views/state/recipient_suggestions.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "clientcore/core/views/window_lifecycle.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/actions/actions_hooks.h"
#include "clientcore/features/actions/state/actions_resets.h"
#include "clientcore/features/actions/state/workflow_starters.h"
#include "clientcore/features/billing/state/store_adapters.h"
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "clientcore/features/calendar/calendar_hooks.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/features/conversations/state/dashboard_resets.h"
#include "clientcore/features/integrations/state/developer_access_providers.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "clientcore/features/numbers/widgets/number_keep_sheet.h"
#include "clientcore/features/onboarding/meeting_recorder_launcher.h"
#include "clientcore/features/onboarding/state/meeting_recorder_launch.h"
#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/features/phone/state/phone_recipient_sources.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "clientcore/features/profile/state/usage_history_notifier.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/widgets/number_receptionist_line.h"
#include "clientcore/features/splash/splash_screen.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/host/client_context.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/command_line_events.h"
#include "engine/platform/json_preferences.h"
#include "engine/platform/local_time_zone.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/url_launcher.h"
#include "engine/platform/webrtc.h"

namespace velmora {
namespace {

using namespace engine::platform;

// A keyring that never answers, for a desktop without the keyring plugin: the device id then lives in its
// file and no session can be stored, as on a desktop whose keyring is locked away.
class NoSecureStore final : public SecureStore {
 public:
  engine::Task<std::optional<std::string>> read(std::string) override { throw unavailable(); }
  engine::Task<void> write(std::string, std::string) override { throw unavailable(); }
  engine::Task<void> remove(std::string) override { throw unavailable(); }
  engine::Task<std::map<std::string, std::string>> readAll() override { throw unavailable(); }

 private:
  static SecureStoreError unavailable() { return SecureStoreError("No keyring service on this desktop"); }
};

struct Runtime {
  engine::ClientContext& context;
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<SecureStore> secureStore;
  std::unique_ptr<engine::ProviderContainer> container;
  std::unique_ptr<DeepLinkSource> links;
  std::unique_ptr<AppStartup> startup;
  std::unique_ptr<theme::AppTheme> theme;
  std::shared_ptr<IntegrationReturn> integrationReturn;
  // Before the dispatch, which holds subscriptions into it.
  std::unique_ptr<NotificationServices> notifications;
  // The places that clicks on notifications open, routed on the router.
  engine::Subscription notificationLocations;
  std::unique_ptr<LiveEventDispatch> liveEvents;
  UserScopedResets resets;
  engine::Subscription themeMode;
  engine::Router* router = nullptr;
  // Where the session's events take the user; after the router, which it routes.
  std::unique_ptr<SessionEventRoutes> sessionRoutes;
  std::unique_ptr<SignedInServices> signedIn;
  VelmoraApp* root = nullptr;
  std::unique_ptr<widgets::WindowLifecycle> windowLifecycle;
  // Opened by the start-up once the device is identified (AppStartup::identify).
  engine::Gate started;

  explicit Runtime(engine::ClientContext& c) : context(c) {}
};

Runtime* runtime = nullptr;

std::shared_ptr<Preferences> preferencesOf(engine::PlatformServices& services) {
  if (std::shared_ptr<Preferences> provided = services.get<Preferences>()) return provided;
  auto own = std::make_shared<JsonPreferences>(JsonPreferences::defaultFolder("velmora"));
  services.provide<Preferences>(own, "clientcore");
  return own;
}

// A call that the desktop cannot offer with buttons: the banner of the root window, which comes to the front.
WindowCallPrompt windowCallPrompt(VelmoraApp& root, std::shared_ptr<WindowManager> windows) {
  WindowCallPrompt prompt;
  prompt.show = [&root, windows](const IncomingCallPrompt& call, std::function<void(bool)> answer) {
    try {
      if (windows) {
        windows->show();
        windows->focus();
      }
    } catch (const std::exception& e) {
      devWarn(std::string("The window could not come to the front for a call: ") + e.what(), "Startup");
    }
    root.notificationHost().showCallBanner(
        call.callId, {call.title, call.body, call.acceptLabel, call.rejectLabel}, [answer] { answer(true); },
        [answer] { answer(false); });
  };
  prompt.dismiss = [&root](const std::string& callId) { root.notificationHost().removeCallBanner(callId); };
  return prompt;
}

// The root screen, once the start-up is through: the shell on the run's services, the call banner of the
// window, and the window's lifecycle.
void runRoot(Runtime& rt) {
  engine::PlatformServices& desktop = rt.context.services();
  const DesktopPlatform platform{desktop.get<WindowManager>(), desktop.get<Tray>(), rt.preferences};
  const ShellServices services{*rt.signedIn, rt.resets, *rt.integrationReturn, *rt.notifications};
  rt.root = Gtk::make_managed<VelmoraApp>(*rt.container, appRouter(), platform, *rt.links, services);
  rt.context.setRoot(GTK_WIDGET(rt.root->gobj()));
  rt.notifications->setWindowCallPrompt(windowCallPrompt(*rt.root, platform.windowManager));
  if (GtkWindow* window = rt.context.window()) {
    rt.windowLifecycle = std::make_unique<widgets::WindowLifecycle>(*Glib::wrap(window),
                                                                    rt.container->read(appLifecycleProvider));
  }
}

// The desktop's half of the start-up, then what needs the toolkit: the fonts, the tab bar's stored
// measurements (before anything routes, so that the first tab bar is laid out with them) and the root screen;
// the device is identified while the root's first frames are drawn: the signed-out first screen needs nothing
// of the identity, and what does waits for the start-up gate.
engine::Task<void> startAndShowRoot(Runtime& rt) {
  co_await rt.startup->prepareDesktop();
  const engine::JobOutcome<void> fonts = co_await engine::settle(theme::AppTheme::preloadFonts());
  if (fonts.failed()) {
    devWarn("Font preloading failed; start-up goes on", "Startup", nullptr,
            engine::describeException(fonts.error()));
  }
  widgets::NativeGlassTabBar::restoreReportedHeight(*rt.preferences);
  devInfo("Running app", "Main");
  runRoot(rt);
  co_await rt.startup->identify();
}

// The live event stream and the notifications its events become. Made now, so that the stream hears every
// end of a session from the start; the owners of the events subscribe when the signed-in services start.
void makeLiveEvents(Runtime& rt, const engine::PlatformServices& services) {
  engine::ProviderContainer& container = *rt.container;
  std::shared_ptr<SSEService> events = container.read(sseServiceProvider);
  rt.notifications = std::make_unique<NotificationServices>(notificationServicesSetup(container, services));
  rt.notificationLocations = routeNotificationLocations(*rt.notifications, *rt.router);
  connectRingApproval(*events, *rt.notifications);
  rt.liveEvents = std::make_unique<LiveEventDispatch>(container, rt.notifications.get());
  // A double-billing warning opens its dialog over the window while it is there.
  rt.liveEvents->setSubscriptionUpdateHandler([&rt](const nlohmann::json& payload) {
    if (!billing::reportsOverlappingPlans(payload)) return;
    GtkWindow* window = rt.context.window();
    if (!window || !rt.router) return;
    engine::Router* router = rt.router;
    widgets::ModalContext modal{router->rootNavigator(),
                                rt.container->read(i18n::screenLocalizationsProvider),
                                *Glib::wrap(GTK_WIDGET(window))};
    engine::spawn(
        billing::announceOverlappingPlans(modal, [router](std::string location) { router->go(location); }),
        "overlapping plans");
  });
}

// The first-run readiness asks the number-order journal whether an order of the user is on record here.
onboarding::PendingNumberOrderReader numberOrderJournalReader(engine::ProviderContainer& container) {
  std::shared_ptr<TransactionalRecordStorage> storage;
  try {
    storage = createRecordStorage(numbers::kNumberOrderStoreName);
  } catch (const std::exception& error) {
    devWarn("The number order journal cannot be opened; readiness cannot tell about pending orders",
            "AppRuntime", nullptr, error.what());
  }
  return [storage, &container](std::string userId) -> engine::Task<std::optional<bool>> {
    if (!storage) co_return std::nullopt;
    engine::Task<std::optional<bool>> reading = numbers::numberOrdersPending(
        storage, container.read(apiClientProvider)->baseUrl(), std::move(userId));
    co_return co_await std::move(reading);
  };
}

// The meeting recorder's call goes through the softphone; a desktop without one refuses it.
onboarding::MeetingRecordingStarter meetingRecordingStarter(engine::ProviderContainer& container) {
  return [&container](bool) -> engine::Task<void> {
    const std::shared_ptr<VoIPService> voip = softphoneOf(container);
    if (!voip) throw StateError("No softphone on this desktop");
    engine::Task<void> starting = voip->startMeetingRecording();
    co_await std::move(starting);
  };
}

// What the platform's services give the providers, and the values made for this run.
std::vector<engine::Override> platformOverrides(Runtime& rt, engine::PlatformServices& services) {
  auto deviceIds = std::make_shared<DeviceIdManager>(*rt.secureStore);
  auto locale = std::make_shared<const i18n::LocaleDependencies>(
      i18n::LocaleDependencies{rt.preferences, i18n::LocaleSources::forProcess()});
  // The remote log service hears the stored session before the capture identity's own context starts the
  // next telemetry session.
  std::vector<std::shared_ptr<SessionUserContext>> userContexts{
      RemoteLogService::instance().userContext(), std::make_shared<TelemetryCaptureUserContext>()};
  return {
      engine::overrideWithValue(preferencesProvider, rt.preferences),
      engine::overrideWithValue(secureStoreProvider, rt.secureStore),
      engine::overrideWithValue(urlLauncherProvider, services.get<UrlLauncher>()),
      engine::overrideWithValue(integrationReturnProvider, rt.integrationReturn),
      engine::overrideWithValue(fileSelectorProvider, services.get<FileSelector>()),
      // Google and Apple sign-in open their pages in the browser through the same launcher; each flow binds
      // its own loopback redirect server.
      engine::overrideWithValue(oauth::oauthDependenciesProvider,
                                std::make_shared<const oauth::OAuthDependencies>(
                                    oauth::OAuthDependencies{.urlLauncher = services.get<UrlLauncher>()})),
      engine::overrideWithValue(securityClipboardProvider, services.get<Clipboard>()),
      engine::overrideWithValue(clipboardProvider, services.get<Clipboard>()),
      engine::overrideWithValue(audioPlayerFactoryProvider,
                                services.get<engine::platform::AudioPlayerFactory>()),
      engine::overrideWithValue(audioRecorderFactoryProvider,
                                services.get<engine::platform::AudioRecorderFactory>()),
      // The first-run notifications step asks the desktop's notification server.
      engine::overrideWithValue(notificationPermissionProvider,
                                std::make_shared<NotificationPermissionService>(
                                    services.get<engine::platform::DesktopNotifications>())),
      engine::overrideWithValue(localTimeZoneProvider, services.get<LocalTimeZone>()),
      engine::overrideWithValue(deviceIdManagerProvider, deviceIds),
      engine::overrideWithValue(startupGateProvider, rt.started),
      engine::overrideWithValue(i18n::localeDependenciesProvider, locale),
      engine::overrideWithValue(sessionUserContextsProvider, userContexts),
      // The calls' media: the WebRTC plugin's stack (without it the softphone cannot be built, and says so).
      engine::overrideWithValue(webrtcStackProvider, services.get<engine::platform::WebRTCStack>()),
  };
}

// What one feature offers another through the container, and the router once it is made.
std::vector<engine::Override> featureOverrides(Runtime& rt) {
  return {
      // The transcript's tool rows open action items in the actions feature's sheet and calendar events in
      // the calendar's own sheet.
      engine::override(
          widgets::toolItemSheetsProvider,
          [&rt](engine::Ref&) {
            return actions::withActionSheet(
                widgets::ToolItemSheets{.eventSheet = calendar::toolItemEventSheet(*rt.container)},
                [&rt] { return rt.container.get(); });
          }),
      // The first-use guide of the actions list starts a talk with the AI and a meeting recording with the
      // softphone's and the meeting recorder's own starters.
      engine::override(actions::workflowStartersProvider,
                       [&rt](engine::Ref&) {
                         engine::ProviderContainer* container = rt.container.get();
                         return actions::WorkflowStarters{
                             .callInternalAI = softphoneQuickActions(*container).callInternalAI,
                             .startMeetingRecorder = [container](engine::Router& router, Gtk::Widget& host) {
                               return onboarding::startMeetingRecorder(*container, router, host);
                             }};
                       }),
      // The numbers page shows the receptionist feature's line under a rented number.
      engine::overrideWithValue(widgets::numberReceptionistLineProvider,
                                receptionist::numberReceptionistLineFactory()),
      // A plan change that takes number slots away asks the numbers feature's sheet which numbers stay.
      engine::overrideWithValue(widgets::numberKeepChooserProvider, numbers::numberKeepChooser()),
      // The action item views of the actions feature and the event views of the calendar, for the screens
      // that show the other's items.
      engine::overrideWithValue(widgets::actionItemViewsProvider,
                                featureActionItemViews([&rt] { return rt.container.get(); })),
      // A conversation on a narrow window carries the quick-actions button bound to its call.
      engine::override(conversations::conversationDetailHooksProvider,
                       [&rt](engine::Ref&) {
                         return conversations::ConversationDetailHooks{
                             .quickActions = [&rt](conversations::ConversationQuickActionsFor call) {
                               return conversationQuickActions(*rt.container, *rt.router, std::move(call));
                             }};
                       }),
      // A recipient search outside the phone tab offers the phone tab's texts and calls too.
      engine::overrideWithValue(recipientSourcesProvider, RecipientSourcesReader(&phone::recipientSources)),
      // Every load of the registered numbers rewrites the digits a prepaid call refuses.
      engine::overrideWithValue(
          refusedCallerIdsPublisherProvider,
          RefusedCallerIdsPublisher(
              [preferences = rt.preferences](const std::vector<ProfileRegisteredNumber>& numbers) {
                if (preferences) publishRefusedCallerIds(*preferences, numbers);
              })),
      engine::override(onboarding::pendingNumberOrderReaderProvider,
                       [&rt](engine::Ref&) { return numberOrderJournalReader(*rt.container); }),
      engine::override(onboarding::meetingRecordingStarterProvider,
                       [&rt](engine::Ref&) { return meetingRecordingStarter(*rt.container); }),
      // The router is made from the container's session flag and gate, so it comes in once it exists.
      engine::override(routerProvider,
                       [&rt](engine::Ref&) -> std::shared_ptr<engine::Router> {
                         if (!rt.router) throw std::logic_error("the router is read before it was made");
                         return std::shared_ptr<engine::Router>(rt.router, [](engine::Router*) {});
                       }),
  };
}

// The router, the session's routes, the deep links and the live events.
void routeApp(Runtime& rt, engine::PlatformServices& services) {
  engine::ProviderContainer& container = *rt.container;
  AppRouterSetup setup;
  setup.session = container.read(sessionPresenceProvider).get();
  setup.gate = container.read(postAuthGateProvider).get();
  setup.texts = container.read(i18n::screenLocalizationsProvider);
  auto screens = std::make_shared<ScreenRegistry>(container);
  registerFeatureScreens(*screens);
  setup.screens = std::move(screens);
  setup.container = &container;
  // Lives until the process ends; the session's events are routed on it from now on.
  rt.router = &installAppRouter(setup);
  rt.sessionRoutes = std::make_unique<SessionEventRoutes>(*container.read(sessionEventsProvider), *rt.router);
  rt.links = std::make_unique<DeepLinkSource>(services.get<CommandLineEvents>().get());
  makeLiveEvents(rt, services);
}

// What a sign-out or an account switch clears.
void registerResets(Runtime& rt) {
  registerShellResets(rt.resets);
  registerCallerIdChoiceResets(rt.resets);
  registerBillingResets(rt.resets);
  registerRemoteImageResets(rt.resets);
  billing::registerStoreResets(rt.resets);
  registerContactsResets(rt.resets);
  phone::registerPhoneResets(rt.resets);
  receptionist::registerInboundAgentResets(rt.resets);
  integrations::registerIntegrationResets(rt.resets);
  phone::registerLiveCallResets(rt.resets);
  jobs::registerJobsResets(rt.resets);
  conversations::registerConversationResets(rt.resets);
  profile::registerUsageHistoryResets(rt.resets);
  profile::registerProfileEditsResets(rt.resets);
  registerActionsResets(rt.resets);
  actions::registerActionsFeatureResets(rt.resets);
  calendar::registerCalendarResets(rt.resets);
}

}  // namespace

void startApplication(engine::ClientContext& context) {
  if (runtime) return;
  // Lives as long as the process: the router must outlive the view, the view lives as long as the window.
  runtime = new Runtime(context);
  Runtime& rt = *runtime;
  engine::PlatformServices& services = context.services();
  rt.preferences = preferencesOf(services);
  // Before anything asks for them (the notifications below).
  provideDesktopPlatformServices(services);
  rt.secureStore = services.get<SecureStore>();
  if (!rt.secureStore) {
    devWarn("No keyring service: sessions cannot be stored on this desktop", "Startup");
    rt.secureStore = std::make_shared<NoSecureStore>();
  }
  // The glyphs are the app's own icons, whatever icon theme the desktop has.
  widgets::registerGlyphIcons();
  rt.theme = std::make_unique<theme::AppTheme>(
      Gdk::Screen::get_default(),
      std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(),
                                                 theme::DesktopAppearance::sessionBus()),
      theme::ThemeMode::system, theme::AppTheme::kModeTransition);
  rt.integrationReturn = std::make_shared<IntegrationReturn>(Env::webAppHost());
  std::vector<engine::Override> overrides = platformOverrides(rt, services);
  for (engine::Override& feature : featureOverrides(rt)) overrides.push_back(std::move(feature));
  rt.container = std::make_unique<engine::ProviderContainer>(std::move(overrides));
  engine::ProviderContainer& container = *rt.container;
  routeApp(rt, services);
  registerResets(rt);
  rt.signedIn = std::make_unique<SignedInServices>(container, *rt.notifications, *rt.liveEvents);
  // The theme follows the desktop until the user picks a mode, and then the stored choice.
  rt.themeMode = container.listen(
      themeModeProvider,
      [&rt](const std::optional<AppThemeMode>&, const AppThemeMode& mode) {
        rt.theme->setMode(mode == AppThemeMode::light  ? theme::ThemeMode::light
                          : mode == AppThemeMode::dark ? theme::ThemeMode::dark
                                                       : theme::ThemeMode::system);
      },
      true);
  // Read once so that the stored sidebar state is in place before the tabs are shown.
  (void)container.read(sidebarStateProvider);

  DesktopUpdateService::setFileSelector(services.get<FileSelector>());

  const DesktopPlatform platform{services.get<WindowManager>(), services.get<Tray>(), rt.preferences,
                                 services.get<engine::platform::Connectivity>()};
  rt.startup = std::make_unique<AppStartup>(platform, container);
  engine::spawn(startAndShowRoot(rt), "startup");
}

}  // namespace velmora
