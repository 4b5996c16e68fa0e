// The route table of the application, in the order the router tries it: the call placeholder, the start-up
// screen, the sign-in shell, the pages outside the shells, and the primary-tab shell last. Screens that are
// not built yet show a RoutePlaceholderPage titled with the screen's name.

#include <gtkmm/box.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "clientcore/app/app_router.h"
#include "clientcore/app/primary_tab_frame.h"
#include "clientcore/app/route_error_page.h"
#include "clientcore/app/route_placeholder_page.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/models/contact_models.h"
#include "clientcore/core/models/velmora_capability.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/route_extra_codec.h"
#include "clientcore/core/widgets/auth_layouts.h"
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

constexpr int kSmsInPhoneTabMinWidth = 600;

std::shared_ptr<const engine::ScreenFactory> placeholder(const Texts& texts, std::string screenName) {
  return engine::gtkScreen(
      [texts, screenName = std::move(screenName)](Router& router, const RouterState& state) {
        return Gtk::make_managed<RoutePlaceholderPage>(*texts, screenName, RouteContext(router, state));
      });
}

// A page that needs its extra shows `fallbackName` without it; the route's redirect normally sends such a
// navigation elsewhere first.
std::shared_ptr<const engine::ScreenFactory> guarded(const Texts& texts, std::string screenName,
                                                     std::string fallbackName,
                                                     std::function<bool(const std::any&)> hasExtra) {
  return engine::gtkScreen([texts, screenName = std::move(screenName), fallbackName = std::move(fallbackName),
                            hasExtra = std::move(hasExtra)](Router& router, const RouterState& state) {
    return Gtk::make_managed<RoutePlaceholderPage>(*texts, hasExtra(state.extra) ? screenName : fallbackName,
                                                   RouteContext(router, state));
  });
}

GoRoute page(const Texts& texts, std::string path, std::string screenName,
             engine::RouteRedirect redirect = {}) {
  return GoRoute{.path = std::move(path),
                 .screen = placeholder(texts, std::move(screenName)),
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

engine::Route signInShell(const Texts& texts) {
  std::vector<engine::Route> routes = {
      signIn(page(texts, "/login", "LoginScreen")),
      signIn(page(texts, "/signup", "SignupScreen")),
      signIn(GoRoute{.path = "/verify",
                     .screen = guarded(texts, "VerificationScreen", "SplashScreen", holds<std::string>),
                     .redirect = redirectWithoutExtra(routeExtraOf<std::string>, "/splash")}),
      signIn(page(texts, "/forgot-password", "ForgotPasswordScreen")),
      signIn(
          GoRoute{.path = "/reset-password",
                  .screen = guarded(texts, "ResetPasswordScreen", "ForgotPasswordScreen", holds<std::string>),
                  .redirect = redirectWithoutExtra(routeExtraOf<std::string>, "/forgot-password")}),
      signIn(GoRoute{
          .path = "/device-challenge",
          .screen = guarded(texts, "DeviceChallengeScreen", "SplashScreen", holds<DeviceChallengeArgs>),
          .redirect = redirectWithoutExtra(routeExtraOf<DeviceChallengeArgs>, "/splash")}),
      signIn(
          GoRoute{.path = "/mfa-verify",
                  .screen = guarded(texts, "MFAVerificationScreen", "SplashScreen",
                                    [](const std::any& extra) { return mfaRouteExtra(extra).has_value(); }),
                  .redirect = redirectWithoutExtra(mfaRouteExtra, "/splash")}),
  };
  return engine::ShellRoute{
      .frame = engine::gtkFrame([texts](Router&, const RouterState&, Gtk::Widget& child) -> Gtk::Widget* {
        return Gtk::make_managed<widgets::AuthShell>(child, texts);
      }),
      .routes = std::move(routes)};
}

engine::Route primaryTabShell(const Texts& texts) {
  GoRoute capability = page(texts, ":capability", "BuildScreen", [](const RouterState& state) {
    if (state.pathParameter("capability") != "live_call_notes") return std::optional<std::string>();
    return std::optional<std::string>("/build/calling?notes=1");
  });
  GoRoute build = page(texts, "/build", "BuildScreen");
  build.routes = {std::move(capability)};
  return engine::ShellRoute{
      .frame = engine::gtkFrame(
          [texts](Router& router, const RouterState&, Gtk::Widget& child, engine::ShellBranches branches) {
            return Gtk::make_managed<PrimaryTabFrame>(router, child, branches, *texts);
          }),
      .branches = {
          engine::ShellBranch{.routes = {std::move(build)}},
          engine::ShellBranch{.routes = {still(page(texts, "/dashboard", "DashboardScreen")),
                                         still(page(texts, "/actions", "ActionsScreen")),
                                         still(page(texts, "/calendar", "CalendarScreen"))}},
          engine::ShellBranch{.routes = {still(page(texts, "/phone", "PhoneScreen"))}},
          engine::ShellBranch{.routes = {still(page(texts, "/profile", "ProfileScreen"))}},
      }};
}

std::vector<engine::Route> appRoutes(const Texts& texts, std::function<int()> windowWidth) {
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
      page(texts, "/splash", "SplashScreen"),
      signInShell(texts),
      redirectOnly("/permissions", "/onboarding/outcomes"),
      page(texts, "/onboarding/outcomes", "FirstRunOutcomeScreen"),
      page(texts, "/onboarding/start", "FirstRunStartScreen", onboardingStart),
      page(texts, "/onboarding/notifications", "NotificationsPermissionScreen"),
      page(texts, "/onboarding/voicemail", "VoicemailOnboardingScreen"),
      page(texts, "/onboarding/voice-recognition", "VoiceRecognitionOnboardingScreen"),
      page(texts, "/legal/consent", "LegalConsentScreen"),
      page(texts, "/legal/recording-responsibility", "RecordingResponsibilityScreen"),
      page(texts, "/legal/job-calling", "JobCallingConsentScreen"),
      page(texts, "/legal/biometric-consent", "BiometricConsentScreen"),
      page(texts, "/legal/data-export", "DataExportScreen"),
      page(texts, "/legal/manage-consents", "ManageConsentsScreen"),
      page(texts, "/settings/blocked-numbers", "BlockedNumbersScreen"),
      page(texts, "/settings", "SettingsScreen"),
      page(texts, "/account-deletion", "AccountDeletionScreen"),
      page(texts, "/settings/mfa", "MFASettingsScreen"),
      page(texts, "/settings/mfa/setup", "MFASetupScreen"),
      page(texts, "/settings/reminders", "RemindersScreen"),
      page(texts, "/settings/voicemail", "VoicemailSettingsScreen"),
      page(texts, "/settings/voice-recognition", "VoiceRecognitionSettingsScreen"),
      page(texts, "/settings/recording", "RecordingSettingsScreen"),
      page(texts, "/settings/ai-voice", "AIVoiceSettingsScreen"),
      page(texts, "/settings/assistant-tools", "AssistantConnectedToolsScreen"),
      page(texts, "/settings/integrations", "IntegrationsScreen"),
      page(texts, "/settings/calendars", "CalendarSelectionScreen"),
      page(texts, "/settings/outlook-calendars", "OutlookCalendarSelectionScreen"),
      page(texts, "/settings/change-password", "ChangePasswordScreen"),
      page(texts, "/settings/change-email", "ChangeEmailScreen"),
      page(texts, "/settings/confirm-email-change", "ConfirmEmailChangeScreen"),
      page(texts, "/settings/passkeys", "PasskeysScreen"),
      page(texts, "/settings/devices", "DevicesScreen"),
      page(texts, "/settings/developer", "DeveloperScreen"),
      page(texts, "/settings/developer/new-key", "NewAPIKeyScreen"),
      page(texts, "/settings/security", "SecurityHubScreen"),
      page(texts, "/settings/security/activity", "SecurityActivityScreen"),
      page(texts, "/settings/billing", "BillingScreen"),
      page(texts, "/settings/restore", "RestoreAccountScreen"),
      page(texts, "/inbound-agents", "InboundAgentsListScreen"),
      page(texts, "/inbound-agents/recording-optouts", "RecordingOptOutsScreen"),
      page(texts, "/inbound-agents/:id", "InboundAgentDetailScreen"),
      page(texts, "/inbound-agent-templates", "InboundAgentTemplatesScreen"),
      redirectOnly("/mcp-servers", "/settings/integrations"),
      page(texts, "/mcp-marketplace", "MCPMarketplaceScreen"),
      page(texts, "/settings/notifications", "NotificationSettingsScreen"),
      page(texts, "/settings/device-notifications", "DeviceNotificationSettingsScreen"),
      page(texts, "/settings/language", "LanguageSettingsScreen"),
      page(texts, "/settings/about", "AboutScreen"),
      page(texts, "/profile/select-number", "SelectNumberScreen"),
      page(texts, "/profile/select-number/requirements/:country", "NumberRequirementsScreen"),
      page(texts, "/contacts/add", "AddContactScreen"),
      page(texts, "/contacts/edit", "AddContactScreen",
           redirectWithoutExtra(routeExtraOf<ServerContact>, "/phone")),
      page(texts, "/jobs", "JobsHomeScreen"),
      page(texts, "/job/create", "CreateJobScreen"),
      page(texts, "/job/:id", "JobDetailScreen"),
      page(texts, "/job-templates", "JobTemplatesScreen"),
      page(texts, "/job-templates/new", "EditJobTemplateScreen"),
      page(texts, "/job-templates/edit/:id", "EditJobTemplateScreen"),
      page(texts, "/sms/:phone", "SmsConversationScreen", std::move(smsInPhoneTab)),
      page(texts, "/conversation/:id", "ConversationDetailScreen"),
      page(texts, "/actions/edit-categories", "EditCategoriesScreen"),
      page(texts, "/device-management", "DeviceManagementScreen"),
      page(texts, "/chat", "AiChatScreen"),
      primaryTabShell(texts),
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
  config.routes = appRoutes(setup.texts, setup.windowWidth ? setup.windowWidth : currentWindowWidth);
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
