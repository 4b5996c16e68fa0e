#pragma once

// A small route table shaped like the application's: a splash, a sign-in shell, a shell with four tabs (one
// with a nested parameter route), nested detail routes with parameters, redirect-only routes, a global
// redirect that keeps signed-out users on public pages and sends held users to the gate's destination, and
// two refresh sources (session and gate). Plus a few routes that exist to break redirect chains.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/broadcast.h"
#include "engine/router/router_config.h"
#include "engine/router/router_state.h"

namespace velmora::engine::router_test {

struct AppLikeRoutes {
  // Signed in (true), signed out (false), not yet known (nullopt).
  std::optional<bool> present;
  // The gate's pending destination path.
  std::optional<std::string> pending;
  Broadcast<void> sessionChanged;
  Broadcast<void> gateChanged;
  // Where /chain/:n stops redirecting to /chain/n+1.
  int chainEnd = 0;
  // Extra behaviour for the redirect of /trap (throwing, navigating); empty stays.
  std::function<std::optional<std::string>()> trap;

  // Screens and frames are plain factories: the headless router only carries them. Kept so tests can compare.
  std::shared_ptr<const ScreenFactory> screen = std::make_shared<ScreenFactory>();
  std::shared_ptr<const FrameFactory> authFrame = std::make_shared<FrameFactory>();
  std::shared_ptr<const FrameFactory> tabFrame = std::make_shared<FrameFactory>();

  static bool isPublic(const std::string& path) {
    for (const char* root : {"/splash", "/login", "/verify", "/legal/consent"}) {
      const std::string prefix(root);
      if (path == prefix || path.starts_with(prefix + "/")) return true;
    }
    return false;
  }

  std::optional<std::string> globalRedirect(const RouterState& state) const {
    const std::string path = state.path();
    if (isPublic(path)) return std::nullopt;
    if (present == false) return "/login";
    if (path.starts_with("/onboarding") || !pending) return std::nullopt;
    if (path.starts_with(*pending)) return std::nullopt;
    return *pending;
  }

  RouterConfig config(std::string initial = "/splash") {
    auto redirectTo = [](std::string target) {
      return [target](const RouterState&) -> std::optional<std::string> { return target; };
    };
    RouterConfig config;
    config.initialLocation = std::move(initial);
    config.redirect = [this](const RouterState& state) { return globalRedirect(state); };
    config.refreshSources = {refreshOn(sessionChanged), refreshOn(gateChanged)};
    config.routes = {
        GoRoute{.path = "/splash", .screen = screen},
        ShellRoute{.frame = authFrame,
                   .routes = {GoRoute{.path = "/login", .name = "login", .screen = screen},
                              GoRoute{.path = "/verify",
                                      .screen = screen,
                                      .redirect = [](const RouterState& state) -> std::optional<std::string> {
                                        if (state.extraAs<std::string>()) return std::nullopt;
                                        return "/splash";
                                      }}}},
        GoRoute{.path = "/permissions", .redirect = redirectTo("/onboarding/outcomes")},
        GoRoute{.path = "/onboarding/outcomes", .screen = screen},
        GoRoute{.path = "/legal/consent", .screen = screen},
        GoRoute{.path = "/jobs",
                .screen = screen,
                .routes = {GoRoute{.path = ":id",
                                   .name = "job",
                                   .screen = screen,
                                   .routes = {GoRoute{.path = "attempts/:attempt", .screen = screen}}}}},
        GoRoute{.path = "/sms/:phone", .screen = screen},
        GoRoute{.path = "/chain/:n",
                .screen = screen,
                .redirect = [this](const RouterState& state) -> std::optional<std::string> {
                  const int n = std::stoi(state.pathParameter("n"));
                  if (n >= chainEnd) return std::nullopt;
                  return "/chain/" + std::to_string(n + 1);
                }},
        GoRoute{.path = "/loop/a", .screen = screen, .redirect = redirectTo("/loop/b")},
        GoRoute{.path = "/loop/b", .screen = screen, .redirect = redirectTo("/loop/a")},
        GoRoute{.path = "/self", .screen = screen, .redirect = redirectTo("/self")},
        GoRoute{.path = "/trap",
                .screen = screen,
                .redirect = [this](const RouterState&) -> std::optional<std::string> {
                  return trap ? trap() : std::nullopt;
                }},
        ShellRoute{
            .frame = tabFrame,
            .routes = {GoRoute{.path = "/build",
                               .screen = screen,
                               .routes = {GoRoute{
                                   .path = ":capability",
                                   .screen = screen,
                                   .redirect = [](const RouterState& state) -> std::optional<std::string> {
                                     if (state.pathParameter("capability") != "live_call_notes") {
                                       return std::nullopt;
                                     }
                                     return "/build/calling?notes=1";
                                   }}}},
                       GoRoute{.path = "/dashboard", .screen = screen},
                       GoRoute{.path = "/phone", .screen = screen},
                       GoRoute{.path = "/profile", .screen = screen}}},
    };
    return config;
  }
};

}  // namespace velmora::engine::router_test
