#include "clientcore/core/navigation/back_navigation.h"

#include <array>
#include <vector>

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

struct FallbackRule {
  bool under;  // the path begins with `path`; otherwise it equals it
  std::string_view path;
  std::string_view fallback;
};

constexpr std::array<FallbackRule, 38> kFallbacks = {{
    {false, "/signup", "/login"},
    {false, "/verify", "/login"},
    {false, "/forgot-password", "/login"},
    {false, "/reset-password", "/login"},
    {false, "/device-challenge", "/login"},
    {false, "/mfa-verify", "/login"},
    {false, "/settings", "/profile"},
    {false, "/settings/billing", "/profile?tab=1"},
    {false, "/settings/mfa/setup", "/settings/mfa"},
    {false, "/settings/security/activity", "/settings/security"},
    {false, "/settings/change-password", "/settings/security"},
    {false, "/settings/change-email", "/settings/security"},
    {false, "/settings/confirm-email-change", "/settings/security"},
    {false, "/settings/passkeys", "/settings/security"},
    {false, "/settings/devices", "/settings/security"},
    {false, "/settings/developer", "/settings/security"},
    {false, "/settings/mfa", "/settings/security"},
    {true, "/settings/developer/", "/settings/developer"},
    {true, "/settings/", "/settings"},
    {false, "/profile/select-number", "/profile"},
    {true, "/contacts/", "/phone"},
    {true, "/sms/", "/phone"},
    {false, "/jobs", "/build/recruiting_outreach"},
    {false, "/job/create", "/jobs"},
    {true, "/job/", "/jobs"},
    {false, "/job-templates", "/jobs"},
    {true, "/job-templates/", "/job-templates"},
    {false, "/actions/edit-categories", "/actions"},
    {true, "/conversation/", "/dashboard"},
    {false, "/chat", "/build/ai_assistant"},
    {false, "/inbound-agents", "/build/ai_receptionist"},
    {true, "/inbound-agents/", "/inbound-agents"},
    {false, "/inbound-agent-templates", "/inbound-agents"},
    {false, "/mcp-marketplace", "/settings/integrations"},
    {false, "/mcp-servers", "/settings/integrations"},
    {true, "/legal/", "/settings"},
    {true, "/onboarding/", "/profile"},
    {false, "/device-management", "/profile"},
}};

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
  if (!context.routeState()) return "/build";
  return defaultBackFallbackForPath(context.routeState()->path());
}

std::string defaultBackFallbackForPath(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  for (const FallbackRule& rule : kFallbacks) {
    if (rule.under ? path.starts_with(rule.path) : path == rule.path) return std::string(rule.fallback);
  }
  return "/build";
}

}  // namespace velmora
