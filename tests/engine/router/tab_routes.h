#pragma once

// A route table with the app's tab shell: one shell with four branches (phone, dashboard with the inbox,
// jobs, profile), each with nested pages, and full-screen pages outside the shell (a call, settings) next to
// the public splash and sign-in pages. The global redirect keeps signed-out users on public pages and sends
// any path listed in `moved` to its new location, so a test can redirect any one page; `changed` is the
// refresh source.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/router/router.h"

namespace velmora::engine::router_test {

struct TabRoutes {
  bool signedIn = true;
  std::map<std::string, std::string> moved;
  Broadcast<void> changed;
  std::shared_ptr<const ScreenFactory> screen = std::make_shared<ScreenFactory>();
  std::shared_ptr<const FrameFactory> frame = std::make_shared<FrameFactory>();

  enum Branch : std::size_t { kPhone = 0, kDashboard = 1, kJobs = 2, kProfile = 3 };

  std::optional<std::string> redirect(const RouterState& state) const {
    const std::string path = state.path();
    if (!signedIn && path != "/splash" && path != "/login") return "/login";
    const auto found = moved.find(path);
    if (found != moved.end()) return found->second;
    return std::nullopt;
  }

  RouterConfig config(std::string initial = "/phone") {
    RouterConfig config;
    config.initialLocation = std::move(initial);
    config.redirect = [this](const RouterState& state) { return redirect(state); };
    config.refreshSources = {refreshOn(changed)};
    config.routes = {
        GoRoute{.path = "/splash", .screen = screen},
        GoRoute{.path = "/login", .screen = screen},
        GoRoute{.path = "/call/:id", .screen = screen},
        ShellRoute{
            .frame = frame,
            .branches = {ShellBranch{.routes = {GoRoute{
                                         .path = "/phone",
                                         .screen = screen,
                                         .routes = {GoRoute{.path = "dialer", .screen = screen},
                                                    GoRoute{.path = "history/:call", .screen = screen}}}}},
                         ShellBranch{.routes = {GoRoute{.path = "/dashboard",
                                                        .screen = screen,
                                                        .routes = {GoRoute{.path = "inbox/:conversation",
                                                                           .screen = screen}}}}},
                         ShellBranch{.routes = {GoRoute{
                                         .path = "/jobs",
                                         .screen = screen,
                                         .routes = {GoRoute{.path = ":id",
                                                            .screen = screen,
                                                            .routes = {GoRoute{.path = "attempts/:attempt",
                                                                               .screen = screen}}}}}}},
                         ShellBranch{
                             .routes = {GoRoute{.path = "/profile",
                                                .screen = screen,
                                                .routes = {GoRoute{.path = "edit", .screen = screen}}}}}}},
        GoRoute{.path = "/settings", .screen = screen},
    };
    return config;
  }
};

inline std::vector<std::string> locationsOf(const std::vector<StackEntry>& pages) {
  std::vector<std::string> out;
  for (const StackEntry& page : pages) out.push_back(page.state.location());
  return out;
}

inline std::vector<std::string> keysOf(const std::vector<StackEntry>& pages) {
  std::vector<std::string> out;
  for (const StackEntry& page : pages) out.push_back(page.pageKey());
  return out;
}

// The one shell with branches of the table, as the router holds it.
inline const ShellRoute& tabShellOf(const Router& router) {
  for (const StackEntry* page : router.pages()) {
    if (page->branchShell) return *page->branchShell;
  }
  throw std::logic_error("no page of the router is inside the tab shell");
}

}  // namespace velmora::engine::router_test
