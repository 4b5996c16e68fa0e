#include "clientcore/core/navigation/back_navigation.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/navigation/routes.h"

namespace velmora {
namespace {

using engine::Router;
using engine::ShellRoute;
using engine::StackEntry;

// A navigator of the router: the root one, a plain shell's, or one branch of a shell with branches.
struct Navigator {
  const ShellRoute* shell = nullptr;  // null for the root navigator
  bool branch = false;
  std::size_t index = 0;
};

Navigator navigatorOf(const StackEntry* page) {
  if (!page || page->shells.empty()) return {};
  const ShellRoute* innermost = page->shells.back();
  if (innermost == page->branchShell) return {innermost, true, page->branch};
  return {innermost, false, 0};
}

// The pages of a shell's navigator, bottom first.
std::vector<StackEntry> pagesOf(const Router& router, const Navigator& navigator) {
  if (navigator.branch) return router.branchStack(*navigator.shell, navigator.index);
  std::vector<StackEntry> pages;
  for (const StackEntry& entry : router.stack()) {
    for (const ShellRoute* shell : entry.shells) {
      if (shell == navigator.shell) {
        pages.push_back(entry);
        break;
      }
    }
  }
  return pages;
}

// Pops the top of a shell's navigator when it holds more than one page. The top on screen closes with the
// result; a top that is not on screen (beneath root pages or a dialog) is taken away without one.
bool popShell(Router& router, const Navigator& navigator, const std::any& result) {
  const std::vector<StackEntry> pages = pagesOf(router, navigator);
  if (pages.size() <= 1) return false;
  const std::string& top = pages.back().pageKey();
  if (top == router.stack().back().pageKey() && !router.rootNavigator().canPop()) return router.pop(result);
  return router.remove(top);
}

// The root navigator's routes: its dialogs, every page outside the shells, and each shell on its stack once.
std::size_t rootRoutes(Router& router) {
  std::size_t routes = router.rootNavigator().dialogs().size();
  const ShellRoute* previous = nullptr;
  for (const StackEntry& entry : router.stack()) {
    const ShellRoute* outermost = entry.shells.empty() ? nullptr : entry.shells.front();
    if (!outermost || outermost != previous) ++routes;
    previous = outermost;
  }
  return routes;
}

bool popRoot(Router& router, const std::any& result) {
  if (rootRoutes(router) <= 1) return false;
  return router.pop(result);
}

// One row of the back fallbacks: a path that is one page, or that lies below a section, and its parent.
struct FallbackRule {
  std::optional<RoutePath> page;
  std::optional<RouteSection> section;
  std::string fallback;

  bool matches(std::string_view path) const { return page ? path == *page : section->contains(path); }
};

FallbackRule exact(RoutePath page, std::string fallback) { return {page, std::nullopt, std::move(fallback)}; }
FallbackRule under(RouteSection section, std::string fallback) {
  return {std::nullopt, section, std::move(fallback)};
}

// The rules in the order they are tried: a page before the section it lies in.
const std::vector<FallbackRule>& fallbacks() {
  static const std::vector<FallbackRule> rules = {
      exact(routes::signup, routes::login),
      exact(routes::verify, routes::login),
      exact(routes::forgotPassword, routes::login),
      exact(routes::resetPassword, routes::login),
      exact(routes::deviceChallenge, routes::login),
      exact(routes::mfaVerify, routes::login),
      exact(routes::settings, routes::profile),
      exact(routes::settingsBilling, routes::profileTab(1)),
      exact(routes::settingsMfaSetup, routes::settingsMfa),
      exact(routes::settingsSecurityActivity, routes::settingsSecurity),
      exact(routes::settingsChangePassword, routes::settingsSecurity),
      exact(routes::settingsChangeEmail, routes::settingsSecurity),
      exact(routes::settingsConfirmEmailChange, routes::settingsSecurity),
      exact(routes::settingsPasskeys, routes::settingsSecurity),
      exact(routes::settingsDevices, routes::settingsSecurity),
      exact(routes::settingsDeveloper, routes::settingsSecurity),
      exact(routes::settingsMfa, routes::settingsSecurity),
      under(routes::settingsDeveloper.below(), routes::settingsDeveloper),
      under(routes::settings.below(), routes::settings),
      exact(routes::profileSelectNumber, routes::profile),
      under(routes::contactPages, routes::phone),
      under(routes::sms.section(), routes::phone),
      exact(routes::jobs, routes::buildCapability("recruiting_outreach")),
      exact(routes::jobCreate, routes::jobs),
      under(routes::job.section(), routes::jobs),
      exact(routes::jobTemplates, routes::jobs),
      under(routes::jobTemplates.below(), routes::jobTemplates),
      exact(routes::actionsEditCategories, routes::actions),
      under(routes::conversation.section(), routes::dashboard),
      exact(routes::chat, routes::buildCapability("ai_assistant")),
      exact(routes::inboundAgents, routes::buildCapability("ai_receptionist")),
      under(routes::inboundAgents.below(), routes::inboundAgents),
      exact(routes::inboundAgentTemplates, routes::inboundAgents),
      exact(routes::mcpMarketplace, routes::settingsIntegrations),
      exact(routes::mcpServers, routes::settingsIntegrations),
      under(routes::legalPages, routes::settings),
      under(routes::onboardingPages, routes::profile),
      exact(routes::deviceManagement, routes::profile),
  };
  return rules;
}

}  // namespace

void BackNavigation::popOrGo(const RouteContext& context, std::optional<std::string> fallbackLocation,
                             std::any result) {
  // A back action of a page that has already left acts for nobody: it must not pop another page.
  if (!context.mounted()) return;
  Router& router = context.router();
  const Navigator nearest = navigatorOf(context.page());
  const bool handled = nearest.shell ? popShell(router, nearest, result) : popRoot(router, result);
  if (handled || !context.mounted()) return;
  if (nearest.shell && popRoot(router, result)) return;
  if (!context.mounted()) return;
  router.go(fallbackLocation ? *fallbackLocation : defaultBackFallbackForContext(context));
}

std::string defaultBackFallbackForContext(const RouteContext& context) {
  if (!context.routeState()) return routes::build;
  return defaultBackFallbackForPath(context.routeState()->path());
}

std::string defaultBackFallbackForPath(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  for (const FallbackRule& rule : fallbacks()) {
    if (rule.matches(path)) return rule.fallback;
  }
  return routes::build;
}

}  // namespace velmora
