// The route table of the application, in the order the router tries it: the call placeholder, the start-up
// screen, the sign-in shell, the pages outside the shells, and the primary-tab shell last. Each route names
// its path (routes.h) and its screen (screens.h); a screen that no feature registered (the screens not built
// yet, unbuilt_screens.cc) shows a RoutePlaceholderPage titled with the screen's catalog title.

#include <gtkmm/box.h>

#include <array>
#include <chrono>
#include <map>
#include <stdexcept>
#include <utility>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/keyed_screen.h"
#include "clientcore/app/route_error_page.h"
#include "clientcore/app/route_placeholder_page.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/route_extra_codec.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "clientcore/features/onboarding/widgets/workflow_return_banner.h"
#include "engine/router/view/gtk_frame.h"

namespace velmora {
namespace {

using engine::GoRoute;
using engine::PageTransition;
using engine::Router;
using engine::RouterState;
using namespace std::chrono_literals;

using Texts = std::shared_ptr<const AppLocalizations>;

// What the table builds its pages from: the texts, and the screens the features registered (a screen without
// a builder shows its placeholder).
struct Pages {
  Texts texts;
  std::shared_ptr<const ScreenRegistry> screens;
  engine::ProviderContainer* container = nullptr;

  // The catalog of the language shown now: a page or frame built after a change of language speaks the new
  // one. The texts given at the start stand in without a container.
  Texts current() const {
    engine::ProviderContainer* from = container ? container : screens ? &screens->container() : nullptr;
    return from ? from->read(i18n::screenLocalizationsProvider) : texts;
  }
};

constexpr int kSmsInPhoneTabMinWidth = 600;

Gtk::Widget* build(const Pages& pages, ScreenKey key, Router& router, const RouterState& state) {
  if (pages.screens) {
    if (const ScreenBuilder* builder = pages.screens->find(key)) return (*builder)(router, state);
  }
  return Gtk::make_managed<RoutePlaceholderPage>(*pages.current(), key, RouteContext(router, state));
}

std::shared_ptr<const engine::ScreenFactory> screen(const Pages& pages, ScreenKey key) {
  return std::make_shared<KeyedScreen>(
      std::vector<ScreenKey>{key},
      [pages, key](Router& router, const RouterState& state) { return build(pages, key, router, state); });
}

// The number selection page, with the way back to the workflow whose setup led to it above the page.
std::shared_ptr<const engine::ScreenFactory> withWorkflowReturn(const Pages& pages, ScreenKey key) {
  return std::make_shared<KeyedScreen>(
      std::vector<ScreenKey>{key}, [pages, key](Router& router, const RouterState& state) -> Gtk::Widget* {
        Gtk::Widget* page = build(pages, key, router, state);
        if (!pages.container) return page;
        auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        column->pack_start(
            *Gtk::make_managed<onboarding::WorkflowReturnBanner>(*pages.container, router, pages.texts),
            Gtk::PACK_SHRINK);
        column->pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
        page->show();
        column->show();
        return column;
      });
}

// A page that needs its extra shows `fallback` without it; the route's redirect normally sends such a
// navigation elsewhere first.
std::shared_ptr<const engine::ScreenFactory> guarded(const Pages& pages, ScreenKey key, ScreenKey fallback,
                                                     std::function<bool(const std::any&)> hasExtra) {
  return std::make_shared<KeyedScreen>(
      std::vector<ScreenKey>{key, fallback},
      [pages, key, fallback, hasExtra = std::move(hasExtra)](Router& router, const RouterState& state) {
        return build(pages, hasExtra(state.extra) ? key : fallback, router, state);
      });
}

GoRoute page(const Pages& pages, RoutePath path, ScreenKey key, engine::RouteRedirect redirect = {}) {
  return GoRoute{.path = path.str(), .screen = screen(pages, key), .redirect = std::move(redirect)};
}

template <std::size_t N>
GoRoute page(const Pages& pages, const RoutePattern<N>& pattern, ScreenKey key) {
  return GoRoute{.path = std::string(pattern.pattern()), .screen = screen(pages, key)};
}

GoRoute redirectOnly(RoutePath path, RoutePath target) {
  return GoRoute{.path = path.str(), .redirect = [target](const RouterState&) -> std::optional<std::string> {
                   return target.str();
                 }};
}

// A page with nothing to see and nothing to press.
Gtk::Widget* emptyPage(Router&, const RouterState&) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_can_focus(false);
  return box;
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
  std::vector<engine::Route> signInPages = {
      signIn(page(pages, routes::login, screens::login)),
      signIn(page(pages, routes::signup, screens::signup)),
      signIn(GoRoute{.path = routes::verify.str(),
                     .screen = guarded(pages, screens::verification, screens::splash, holds<std::string>),
                     .redirect = redirectWithoutExtra(routeExtraOf<std::string>, routes::splash)}),
      signIn(page(pages, routes::forgotPassword, screens::forgotPassword)),
      signIn(GoRoute{
          .path = routes::resetPassword.str(),
          .screen = guarded(pages, screens::resetPassword, screens::forgotPassword, holds<std::string>),
          .redirect = redirectWithoutExtra(routeExtraOf<std::string>, routes::forgotPassword)}),
      signIn(GoRoute{
          .path = routes::deviceChallenge.str(),
          .screen = guarded(pages, screens::deviceChallenge, screens::splash, holds<DeviceChallengeArgs>),
          .redirect = redirectWithoutExtra(routeExtraOf<DeviceChallengeArgs>, routes::splash)}),
      signIn(
          GoRoute{.path = routes::mfaVerify.str(),
                  .screen = guarded(pages, screens::mfaVerification, screens::splash,
                                    [](const std::any& extra) { return mfaRouteExtra(extra).has_value(); }),
                  .redirect = redirectWithoutExtra(mfaRouteExtra, routes::splash)}),
  };
  return engine::ShellRoute{
      .frame = engine::gtkFrame([pages](Router&, const RouterState&, Gtk::Widget& child) -> Gtk::Widget* {
        return Gtk::make_managed<auth::AuthShell>(child, pages.current());
      }),
      .routes = std::move(signInPages)};
}

// The Activity views by their screens, in the order of the view switcher.
constexpr std::array<ScreenKey, activity::kActivityViewCount> kActivityViews = {
    screens::dashboard, screens::actions, screens::calendar};

// The page of an activity location: a marker only, since the scaffold shows the Activity tab host, which
// shows the location's view.
GoRoute activityMarker(RoutePath path) {
  const ScreenKey view = kActivityViews.at(static_cast<std::size_t>(activity::activityViewForPath(path)));
  return still(GoRoute{.path = path.str(),
                       .screen = std::make_shared<KeyedScreen>(std::vector<ScreenKey>{view}, emptyPage)});
}

// The Activity views by their screens; a view whose screen is not registered shows its placeholder under a
// header that holds the view switcher.
activity::ActivityViewBuilder activityViews(const Pages& pages, Router& router) {
  return [pages, &router](const activity::ActivityViewArguments& arguments) -> Gtk::Widget* {
    const ScreenKey key = kActivityViews.at(static_cast<std::size_t>(arguments.view));
    if (pages.screens) {
      if (const ScreenBuilder* builder = pages.screens->find(key)) return (*builder)(router, router.state());
    }
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const Texts texts = pages.current();
    const auto tabs = activity::activityViewTabs(*texts);
    column->pack_start(*Gtk::make_managed<widgets::ActivityHeader>(
                           *texts,
                           widgets::ActivityHeaderOptions{
                               .view = arguments.view,
                               .shortcutLabel = tabs.at(static_cast<std::size_t>(arguments.view)).label,
                           }),
                       Gtk::PACK_SHRINK);
    auto* placeholder =
        Gtk::make_managed<RoutePlaceholderPage>(*texts, key, RouteContext(router, router.state()));
    column->pack_start(*placeholder, Gtk::PACK_EXPAND_WIDGET);
    column->show_all();
    return column;
  };
}

// The pages of the profile screen by their tab index ("/profile?tab=N"). The profile screen shows every tab
// when it is registered; without it, the profile location shows the page registered for its tab, and the
// profile screen's placeholder for every other tab.
const std::map<int, ScreenKey>& profilePages() {
  static const std::map<int, ScreenKey> pages = {{1, screens::profilePlanTab}};
  return pages;
}

std::shared_ptr<const engine::ScreenFactory> profileHost(const Pages& pages) {
  std::vector<ScreenKey> keys{screens::profile};
  for (const auto& [tab, key] : profilePages()) keys.push_back(key);
  // The numbers feature's sections, which only the profile screen shows.
  keys.push_back(screens::registeredNumbersSection);
  keys.push_back(screens::aiNumbersSection);
  return std::make_shared<KeyedScreen>(std::move(keys), [pages](Router& router, const RouterState& state) {
    // The profile screen hosts its pages itself; the pages stand alone only while it is not registered.
    if (pages.screens && pages.screens->contains(screens::profile))
      return build(pages, screens::profile, router, state);
    const std::optional<std::string> tab = state.queryParameter("tab");
    const auto found = profilePages().find(tab ? parseTabNumber(*tab).value_or(0) : 0);
    if (found != profilePages().end() && pages.screens && pages.screens->contains(found->second))
      return build(pages, found->second, router, state);
    return build(pages, screens::profile, router, state);
  });
}

engine::Route primaryTabShell(const Pages& pages) {
  GoRoute capability{.path = std::string(routes::buildCapability.relativeTo(routes::build)),
                     .screen = screen(pages, screens::build),
                     .redirect = [](const RouterState& state) {
                       if (state.pathParameter("capability") != "live_call_notes")
                         return std::optional<std::string>();
                       return std::optional<std::string>(
                           routes::withQuery(routes::buildCapability("calling"), {{"notes", "1"}}));
                     }};
  GoRoute build = page(pages, routes::build, screens::build);
  build.routes = {std::move(capability)};
  return engine::ShellRoute{
      .frame = engine::gtkFrame(
          [pages](Router& router, const RouterState&, Gtk::Widget& child, engine::ShellBranches branches) {
            return Gtk::make_managed<AdaptiveScaffold>(router, child, branches, pages.current(),
                                                       pages.container, activityViews(pages, router));
          }),
      .branches = {
          engine::ShellBranch{.routes = {std::move(build)}},
          engine::ShellBranch{.routes = {activityMarker(routes::dashboard), activityMarker(routes::actions),
                                         activityMarker(routes::calendar)},
                              .initialLocation = routes::actions.str()},
          engine::ShellBranch{.routes = {still(page(pages, routes::phone, screens::phone))}},
          engine::ShellBranch{
              .routes = {still(GoRoute{.path = routes::profile.str(), .screen = profileHost(pages)})}},
      }};
}

// The first run's pages and the legal pages.
std::vector<engine::Route> onboardingAndLegalRoutes(const Pages& pages) {
  auto onboardingStart = [](const RouterState& state) -> std::optional<std::string> {
    const std::optional<std::string> id = state.queryParameter("capability");
    if (id && VelmoraCapability::fromId(*id)) return std::nullopt;
    return routes::onboardingOutcomes.str();
  };
  return {
      redirectOnly(routes::permissions, routes::onboardingOutcomes),
      page(pages, routes::onboardingOutcomes, screens::firstRunOutcome),
      page(pages, routes::onboardingStart, screens::firstRunStart, onboardingStart),
      page(pages, routes::onboardingNotifications, screens::notificationsPermission),
      page(pages, routes::onboardingVoicemail, screens::voicemailOnboarding),
      page(pages, routes::onboardingVoiceRecognition, screens::voiceRecognitionOnboarding),
      page(pages, routes::legalConsent, screens::legalConsent),
      page(pages, routes::legalRecordingResponsibility, screens::recordingResponsibility),
      page(pages, routes::legalJobCalling, screens::jobCallingConsent),
      page(pages, routes::legalBiometricConsent, screens::biometricConsent),
      page(pages, routes::legalDataExport, screens::dataExport),
      page(pages, routes::legalManageConsents, screens::manageConsents),
  };
}

// The settings' pages, with the receptionists' and the tool servers' among them.
std::vector<engine::Route> settingsRoutes(const Pages& pages) {
  return {
      page(pages, routes::settingsBlockedNumbers, screens::blockedNumbers),
      page(pages, routes::settings, screens::settings),
      page(pages, routes::accountDeletion, screens::accountDeletion),
      page(pages, routes::settingsMfa, screens::mfaSettings),
      page(pages, routes::settingsMfaSetup, screens::mfaSetup),
      page(pages, routes::settingsReminders, screens::reminders),
      page(pages, routes::settingsVoicemail, screens::voicemailSettings),
      page(pages, routes::settingsVoiceRecognition, screens::voiceRecognitionSettings),
      page(pages, routes::settingsRecording, screens::recordingSettings),
      page(pages, routes::settingsAiVoice, screens::aiVoiceSettings),
      page(pages, routes::settingsAssistantTools, screens::assistantConnectedTools),
      page(pages, routes::settingsIntegrations, screens::integrations),
      page(pages, routes::settingsCalendars, screens::calendarSelection),
      page(pages, routes::settingsOutlookCalendars, screens::outlookCalendarSelection),
      page(pages, routes::settingsChangePassword, screens::changePassword),
      page(pages, routes::settingsChangeEmail, screens::changeEmail),
      page(pages, routes::settingsConfirmEmailChange, screens::confirmEmailChange),
      page(pages, routes::settingsPasskeys, screens::passkeys),
      page(pages, routes::settingsDevices, screens::devices),
      page(pages, routes::settingsDeveloper, screens::developer),
      page(pages, routes::settingsDeveloperNewKey, screens::newApiKey),
      page(pages, routes::settingsSecurity, screens::securityHub),
      page(pages, routes::settingsSecurityActivity, screens::securityActivity),
      page(pages, routes::settingsBilling, screens::billing),
      page(pages, routes::settingsRestore, screens::restoreAccount),
      page(pages, routes::inboundAgents, screens::inboundAgentsList),
      page(pages, routes::inboundAgentRecordingOptOuts, screens::recordingOptOuts),
      page(pages, routes::inboundAgent, screens::inboundAgentDetail),
      page(pages, routes::inboundAgentTemplates, screens::inboundAgentTemplates),
      redirectOnly(routes::mcpServers, routes::settingsIntegrations),
      page(pages, routes::mcpMarketplace, screens::mcpMarketplace),
      page(pages, routes::settingsNotifications, screens::notificationSettings),
      page(pages, routes::settingsDeviceNotifications, screens::deviceNotificationSettings),
      page(pages, routes::settingsLanguage, screens::languageSettings),
      page(pages, routes::settingsAbout, screens::about),
  };
}

// The pages pushed over the tabs: numbers, contacts, jobs, threads, a conversation, the categories, the
// device limit and the AI chat. A text thread opens in the Phone tab of a window wide enough for both.
std::vector<engine::Route> pushedRoutes(const Pages& pages, std::function<int()> windowWidth) {
  auto smsInPhoneTab = [windowWidth =
                            std::move(windowWidth)](const RouterState& state) -> std::optional<std::string> {
    if (windowWidth() < kSmsInPhoneTabMinWidth) return std::nullopt;
    return routes::withQuery(routes::phone, {{"sms", state.pathParameter("phone")}});
  };
  GoRoute smsThread = page(pages, routes::sms, screens::smsConversation);
  smsThread.redirect = std::move(smsInPhoneTab);
  return {
      GoRoute{.path = routes::profileSelectNumber.str(),
              .screen = withWorkflowReturn(pages, screens::selectNumber)},
      page(pages, routes::numberRequirements, screens::numberRequirements),
      page(pages, routes::contactsAdd, screens::addContact),
      page(pages, routes::contactsEdit, screens::addContact,
           redirectWithoutExtra(routeExtraOf<ServerContact>, routes::phone)),
      page(pages, routes::jobs, screens::jobsHome),
      page(pages, routes::jobCreate, screens::createJob),
      page(pages, routes::job, screens::jobDetail),
      page(pages, routes::jobTemplates, screens::jobTemplates),
      page(pages, routes::jobTemplateNew, screens::editJobTemplate),
      page(pages, routes::jobTemplateEdit, screens::editJobTemplate),
      std::move(smsThread),
      page(pages, routes::conversation, screens::conversationDetail),
      page(pages, routes::actionsEditCategories, screens::editCategories),
      page(pages, routes::deviceManagement, screens::deviceManagement),
      page(pages, routes::chat, screens::aiChat),
  };
}

void append(std::vector<engine::Route>& table, std::vector<engine::Route> more) {
  for (engine::Route& route : more) table.push_back(std::move(route));
}

// The whole table, in the order the router tries it.
std::vector<engine::Route> appRoutes(const Pages& pages, std::function<int()> windowWidth) {
  std::vector<engine::Route> table;
  // The call placeholder: nothing to see and nothing to press; the in-call view is drawn over every route.
  table.push_back(still(GoRoute{.path = routes::call.str(), .screen = engine::gtkScreen(emptyPage)}));
  table.push_back(page(pages, routes::splash, screens::splash));
  table.push_back(signInShell(pages));
  append(table, onboardingAndLegalRoutes(pages));
  append(table, settingsRoutes(pages));
  append(table, pushedRoutes(pages, std::move(windowWidth)));
  table.push_back(primaryTabShell(pages));
  return table;
}

}  // namespace

std::string appInitialLocation(std::string_view platformDefaultRoute) {
  if (platformDefaultRoute.empty() || platformDefaultRoute == "/") return routes::splash.str();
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
  const Pages pages{setup.texts, setup.screens, setup.container};
  config.routes = appRoutes(pages, setup.windowWidth ? setup.windowWidth : currentWindowWidth);
  config.initialLocation = appInitialLocation(setup.platformDefaultRoute);
  config.redirect = [session, gate](const RouterState& state) {
    return computeRouteRedirect(state.path(), gate->pending(), session->present());
  };
  config.refreshSources = {engine::refreshOn(session->changes()), engine::refreshOn(gate->changes())};
  config.redirectLimit = 5;
  config.errorScreen = engine::gtkScreen([pages](Router& router, const RouterState&) {
    return Gtk::make_managed<RouteErrorPage>(*pages.current(), router);
  });
  config.extraCodec =
      engine::ExtraCodec{.encode = [codec](const engine::SharedExtra& extra) { return codec->encode(extra); },
                         .decode = [codec](const std::any& state) { return codec->decode(state); }};
  return config;
}

}  // namespace velmora
