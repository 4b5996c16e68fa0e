// The route table of the application, in the order the router tries it: the call placeholder, the start-up
// screen, the sign-in shell, the pages outside the shells, and the primary-tab shell last. Screens that are
// not built yet show a RoutePlaceholderPage titled with the screen's name.

#include <gtkmm/box.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/route_error_page.h"
#include "clientcore/app/route_placeholder_page.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/models/contact_models.h"
#include "clientcore/core/models/velmora_capability.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/route_extra_codec.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "clientcore/features/activity/activity_header.h"
#include "engine/router/view/gtk_frame.h"
#include "engine/router/view/gtk_screen.h"

namespace velmora {
namespace {

using engine::GoRoute;
using engine::PageTransition;
using engine::Router;
using engine::RouterState;
using namespace std::chrono_literals;

using Texts = std::shared_ptr<const AppLocalizations>;

// What the table builds its pages from: the texts, and the screens that exist so far by name (a screen
// without a builder shows its placeholder).
struct Pages {
  Texts texts;
  std::shared_ptr<const AppScreenBuilders> screens;
  engine::ProviderContainer* container = nullptr;

  std::shared_ptr<const engine::ScreenFactory> screen(const std::string& name) const;
};

constexpr int kSmsInPhoneTabMinWidth = 600;

Gtk::Widget* build(const Pages& pages, const std::string& name, Router& router, const RouterState& state) {
  if (pages.screens) {
    const auto found = pages.screens->find(name);
    if (found != pages.screens->end() && found->second) return found->second(router, state);
  }
  return Gtk::make_managed<RoutePlaceholderPage>(*pages.texts, name, RouteContext(router, state));
}

std::shared_ptr<const engine::ScreenFactory> Pages::screen(const std::string& name) const {
  return engine::gtkScreen([pages = *this, name](Router& router, const RouterState& state) {
    return build(pages, name, router, state);
  });
}

std::shared_ptr<const engine::ScreenFactory> placeholder(const Pages& pages, std::string screenName) {
  return pages.screen(screenName);
}

// A page that needs its extra shows `fallbackName` without it; the route's redirect normally sends such a
// navigation elsewhere first.
std::shared_ptr<const engine::ScreenFactory> guarded(const Pages& pages, std::string screenName,
                                                     std::string fallbackName,
                                                     std::function<bool(const std::any&)> hasExtra) {
  return engine::gtkScreen([pages, screenName = std::move(screenName), fallbackName = std::move(fallbackName),
                            hasExtra = std::move(hasExtra)](Router& router, const RouterState& state) {
    return build(pages, hasExtra(state.extra) ? screenName : fallbackName, router, state);
  });
}

GoRoute page(const Pages& pages, std::string path, std::string screenName,
             engine::RouteRedirect redirect = {}) {
  return GoRoute{.path = std::move(path),
                 .screen = placeholder(pages, std::move(screenName)),
                 .redirect = std::move(redirect)};
}

GoRoute redirectOnly(std::string path, std::string target) {
  return GoRoute{.path = std::move(path),
                 .redirect = [target = std::move(target)](const RouterState&) -> std::optional<std::string> {
                   return target;
                 }};
}

// The sign-in pages fade in wide windows and slide in from the trailing side in narrower ones.
GoRoute signIn(GoRoute route) {
  route.transition = PageTransition::kAdaptive;
  route.transitionDuration = 220ms;
  return route;
}

// The pages of the tabs and the call placeholder change without a visible animation.
GoRoute still(GoRoute route) {
  route.transition = PageTransition::kNone;
  route.transitionDuration = 300ms;
  return route;
}

template <typename T>
bool holds(const std::any& extra) {
  return routeExtraOf<T>(extra).has_value();
}

engine::Route signInShell(const Pages& pages) {
  std::vector<engine::Route> routes = {
      signIn(page(pages, "/login", "LoginScreen")),
      signIn(page(pages, "/signup", "SignupScreen")),
      signIn(GoRoute{.path = "/verify",
                     .screen = guarded(pages, "VerificationScreen", "SplashScreen", holds<std::string>),
                     .redirect = redirectWithoutExtra(routeExtraOf<std::string>, "/splash")}),
      signIn(page(pages, "/forgot-password", "ForgotPasswordScreen")),
      signIn(
          GoRoute{.path = "/reset-password",
                  .screen = guarded(pages, "ResetPasswordScreen", "ForgotPasswordScreen", holds<std::string>),
                  .redirect = redirectWithoutExtra(routeExtraOf<std::string>, "/forgot-password")}),
      signIn(GoRoute{
          .path = "/device-challenge",
          .screen = guarded(pages, "DeviceChallengeScreen", "SplashScreen", holds<DeviceChallengeArgs>),
          .redirect = redirectWithoutExtra(routeExtraOf<DeviceChallengeArgs>, "/splash")}),
      signIn(
          GoRoute{.path = "/mfa-verify",
                  .screen = guarded(pages, "MFAVerificationScreen", "SplashScreen",
                                    [](const std::any& extra) { return mfaRouteExtra(extra).has_value(); }),
                  .redirect = redirectWithoutExtra(mfaRouteExtra, "/splash")}),
  };
  return engine::ShellRoute{
      .frame = engine::gtkFrame([texts = pages.texts](Router&, const RouterState&, Gtk::Widget& child) -> Gtk::Widget* {
        return Gtk::make_managed<widgets::AuthShell>(child, texts);
      }),
      .routes = std::move(routes)};
}

// The page of an activity location: a marker only, since the scaffold shows the Activity tab host.
GoRoute activityMarker(std::string path) {
  return still(GoRoute{.path = std::move(path), .screen = engine::gtkScreen([](Router&, const RouterState&) {
                         auto* box = Gtk::make_managed<Gtk::Box>();
                         box->set_can_focus(false);
                         return box;
                       })});
}

// The Activity views by their screens' names; a view whose screen is not built yet shows its placeholder
// under a header that holds the view switcher.
activity::ActivityViewBuilder activityViews(const Pages& pages, Router& router) {
  return [pages, &router](const activity::ActivityViewArguments& arguments) -> Gtk::Widget* {
    static constexpr std::array<std::string_view, 3> kNames = {"DashboardScreen", "ActionsScreen", "CalendarScreen"};
    const std::string name(kNames.at(static_cast<std::size_t>(arguments.view)));
    if (pages.screens) {
      const auto found = pages.screens->find(name);
      if (found != pages.screens->end() && found->second) return found->second(router, router.state());
    }
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const auto tabs = activity::activityViewTabs(*pages.texts);
    column->pack_start(*Gtk::make_managed<activity::ActivityHeader>(
                           *pages.texts, activity::ActivityHeaderOptions{
                                             .view = arguments.view,
                                             .shortcutLabel = tabs.at(static_cast<std::size_t>(arguments.view)).label,
                                         }),
                       Gtk::PACK_SHRINK);
    auto* placeholder = Gtk::make_managed<RoutePlaceholderPage>(*pages.texts, name, RouteContext(router, router.state()));
    column->pack_start(*placeholder, Gtk::PACK_EXPAND_WIDGET);
    column->show_all();
    return column;
  };
}

engine::Route primaryTabShell(const Pages& pages) {
  GoRoute capability = page(pages, ":capability", "BuildScreen", [](const RouterState& state) {
    if (state.pathParameter("capability") != "live_call_notes") return std::optional<std::string>();
    return std::optional<std::string>("/build/calling?notes=1");
  });
  GoRoute build = page(pages, "/build", "BuildScreen");
  build.routes = {std::move(capability)};
  return engine::ShellRoute{
      .frame = engine::gtkFrame(
          [pages](Router& router, const RouterState&, Gtk::Widget& child, engine::ShellBranches branches) {
            return Gtk::make_managed<AdaptiveScaffold>(router, child, branches, pages.texts, pages.container,
                                                       activityViews(pages, router));
          }),
      .branches = {
          engine::ShellBranch{.routes = {std::move(build)}},
          engine::ShellBranch{.routes = {activityMarker("/dashboard"), activityMarker("/actions"),
                                         activityMarker("/calendar")},
                             .initialLocation = "/actions"},
          engine::ShellBranch{.routes = {still(page(pages, "/phone", "PhoneScreen"))}},
          engine::ShellBranch{.routes = {still(page(pages, "/profile", "ProfileScreen"))}},
      }};
}

std::vector<engine::Route> appRoutes(const Pages& pages, std::function<int()> windowWidth) {
  auto onboardingStart = [](const RouterState& state) -> std::optional<std::string> {
    const std::optional<std::string> id = state.queryParameter("capability");
    if (id && VelmoraCapability::fromId(*id)) return std::nullopt;
    return "/onboarding/outcomes";
  };
  auto smsInPhoneTab = [windowWidth =
                            std::move(windowWidth)](const RouterState& state) -> std::optional<std::string> {
    if (windowWidth() < kSmsInPhoneTabMinWidth) return std::nullopt;
    return "/phone?sms=" + engine::RouteLocation::encodeQueryComponent(state.pathParameter("phone"));
  };
  // The call placeholder: nothing to see and nothing to press; the in-call view is drawn over every route.
  GoRoute call = still(GoRoute{.path = "/call", .screen = engine::gtkScreen([](Router&, const RouterState&) {
                                                  auto* box = Gtk::make_managed<Gtk::Box>();
                                                  box->set_can_focus(false);
                                                  return box;
                                                })});
  return {
      std::move(call),
      page(pages, "/splash", "SplashScreen"),
      signInShell(pages),
      redirectOnly("/permissions", "/onboarding/outcomes"),
      page(pages, "/onboarding/outcomes", "FirstRunOutcomeScreen"),
      page(pages, "/onboarding/start", "FirstRunStartScreen", onboardingStart),
      page(pages, "/onboarding/notifications", "NotificationsPermissionScreen"),
      page(pages, "/onboarding/voicemail", "VoicemailOnboardingScreen"),
      page(pages, "/onboarding/voice-recognition", "VoiceRecognitionOnboardingScreen"),
      page(pages, "/legal/consent", "LegalConsentScreen"),
      page(pages, "/legal/recording-responsibility", "RecordingResponsibilityScreen"),
      page(pages, "/legal/job-calling", "JobCallingConsentScreen"),
      page(pages, "/legal/biometric-consent", "BiometricConsentScreen"),
      page(pages, "/legal/data-export", "DataExportScreen"),
      page(pages, "/legal/manage-consents", "ManageConsentsScreen"),
      page(pages, "/settings/blocked-numbers", "BlockedNumbersScreen"),
      page(pages, "/settings", "SettingsScreen"),
      page(pages, "/account-deletion", "AccountDeletionScreen"),
      page(pages, "/settings/mfa", "MFASettingsScreen"),
      page(pages, "/settings/mfa/setup", "MFASetupScreen"),
      page(pages, "/settings/reminders", "RemindersScreen"),
      page(pages, "/settings/voicemail", "VoicemailSettingsScreen"),
      page(pages, "/settings/voice-recognition", "VoiceRecognitionSettingsScreen"),
      page(pages, "/settings/recording", "RecordingSettingsScreen"),
      page(pages, "/settings/ai-voice", "AIVoiceSettingsScreen"),
      page(pages, "/settings/assistant-tools", "AssistantConnectedToolsScreen"),
      page(pages, "/settings/integrations", "IntegrationsScreen"),
      page(pages, "/settings/calendars", "CalendarSelectionScreen"),
      page(pages, "/settings/outlook-calendars", "OutlookCalendarSelectionScreen"),
      page(pages, "/settings/change-password", "ChangePasswordScreen"),
      page(pages, "/settings/change-email", "ChangeEmailScreen"),
      page(pages, "/settings/confirm-email-change", "ConfirmEmailChangeScreen"),
      page(pages, "/settings/passkeys", "PasskeysScreen"),
      page(pages, "/settings/devices", "DevicesScreen"),
      page(pages, "/settings/developer", "DeveloperScreen"),
      page(pages, "/settings/developer/new-key", "NewAPIKeyScreen"),
      page(pages, "/settings/security", "SecurityHubScreen"),
      page(pages, "/settings/security/activity", "SecurityActivityScreen"),
      page(pages, "/settings/billing", "BillingScreen"),
      page(pages, "/settings/restore", "RestoreAccountScreen"),
      page(pages, "/inbound-agents", "InboundAgentsListScreen"),
      page(pages, "/inbound-agents/recording-optouts", "RecordingOptOutsScreen"),
      page(pages, "/inbound-agents/:id", "InboundAgentDetailScreen"),
      page(pages, "/inbound-agent-templates", "InboundAgentTemplatesScreen"),
      redirectOnly("/mcp-servers", "/settings/integrations"),
      page(pages, "/mcp-marketplace", "MCPMarketplaceScreen"),
      page(pages, "/settings/notifications", "NotificationSettingsScreen"),
      page(pages, "/settings/device-notifications", "DeviceNotificationSettingsScreen"),
      page(pages, "/settings/language", "LanguageSettingsScreen"),
      page(pages, "/settings/about", "AboutScreen"),
      page(pages, "/profile/select-number", "SelectNumberScreen"),
      page(pages, "/profile/select-number/requirements/:country", "NumberRequirementsScreen"),
      page(pages, "/contacts/add", "AddContactScreen"),
      page(pages, "/contacts/edit", "AddContactScreen",
           redirectWithoutExtra(routeExtraOf<ServerContact>, "/phone")),
      page(pages, "/jobs", "JobsHomeScreen"),
      page(pages, "/job/create", "CreateJobScreen"),
      page(pages, "/job/:id", "JobDetailScreen"),
      page(pages, "/job-templates", "JobTemplatesScreen"),
      page(pages, "/job-templates/new", "EditJobTemplateScreen"),
      page(pages, "/job-templates/edit/:id", "EditJobTemplateScreen"),
      page(pages, "/sms/:phone", "SmsConversationScreen", std::move(smsInPhoneTab)),
      page(pages, "/conversation/:id", "ConversationDetailScreen"),
      page(pages, "/actions/edit-categories", "EditCategoriesScreen"),
      page(pages, "/device-management", "DeviceManagementScreen"),
      page(pages, "/chat", "AiChatScreen"),
      primaryTabShell(pages),
  };
}

}  // namespace

std::string appInitialLocation(std::string_view platformDefaultRoute) {
  if (platformDefaultRoute.empty() || platformDefaultRoute == "/") return "/splash";
  return std::string(platformDefaultRoute);
}

engine::RouterConfig appRouterConfig(const AppRouterSetup& setup) {
  if (!setup.session || !setup.gate || !setup.texts) {
    throw std::invalid_argument(
        "The app's router needs the session flag, the post-sign-in gate and the texts");
  }
  SessionPresence* session = setup.session;
  PostAuthGate* gate = setup.gate;
  // The codec lives as long as the configuration's hooks, which the router keeps for its whole life.
  auto codec = std::make_shared<RouteExtraCodec>();
  engine::RouterConfig config;
  const Pages pages{setup.texts, std::make_shared<const AppScreenBuilders>(setup.screens), setup.container};
  config.routes = appRoutes(pages, setup.windowWidth ? setup.windowWidth : currentWindowWidth);
  config.initialLocation = appInitialLocation(setup.platformDefaultRoute);
  config.redirect = [session, gate](const RouterState& state) {
    return computeRouteRedirect(state.path(), gate->pending(), session->present());
  };
  config.refreshSources = {engine::refreshOn(session->changes()), engine::refreshOn(gate->changes())};
  config.redirectLimit = 5;
  config.errorScreen = engine::gtkScreen([texts = setup.texts](Router& router, const RouterState&) {
    return Gtk::make_managed<RouteErrorPage>(*texts, router);
  });
  config.extraCodec =
      engine::ExtraCodec{.encode = [codec](const engine::SharedExtra& extra) { return codec->encode(extra); },
                         .decode = [codec](const std::any& state) { return codec->decode(state); }};
  return config;
}

}  // namespace velmora
