#pragma once

// A small route table for the navigation rules, built from the real rules: the global redirect on a real
// PostAuthGate and SessionPresence (both refresh sources), the extra redirects, the extra codec, a plain
// sign-in shell and a primary-tab shell with four branches. Screens are plain factories: the headless router
// only carries them.

#include <memory>
#include <string>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/route_extra_codec.h"
#include "engine/router/router.h"

namespace velmora::navigation_test {

struct NavigationRoutes {
  SessionPresence session;
  PostAuthGate gate;
  RouteExtraCodec codec;
  std::shared_ptr<const engine::ScreenFactory> screen = std::make_shared<engine::ScreenFactory>();
  std::shared_ptr<const engine::FrameFactory> frame = std::make_shared<engine::FrameFactory>();

  engine::GoRoute page(std::string path) {
    return engine::GoRoute{.path = std::move(path), .screen = screen};
  }

  engine::RouterConfig config(std::string initial = "/splash") {
    engine::RouterConfig config;
    config.initialLocation = std::move(initial);
    config.redirect = [this](const engine::RouterState& state) {
      return computeRouteRedirect(state.path(), gate.pending(), session.present());
    };
    config.refreshSources = {engine::refreshOn(session.changes()), engine::refreshOn(gate.changes())};
    config.extraCodec = codec.hooks();
    engine::GoRoute deviceChallenge = page("/device-challenge");
    deviceChallenge.redirect = redirectWithoutExtra(routeExtraOf<DeviceChallengeArgs>, "/splash");
    engine::GoRoute verify = page("/verify");
    verify.redirect = redirectWithoutExtra(routeExtraOf<std::string>, "/splash");
    engine::GoRoute build = page("/build");
    build.routes = {page(":capability")};
    config.routes = {
        page("/splash"),
        engine::ShellRoute{.frame = frame, .routes = {page("/login"), verify, deviceChallenge}},
        page("/legal/consent"),
        page("/onboarding/outcomes"),
        page("/legal/recording-responsibility"),
        page("/settings"),
        page("/settings/mfa"),
        page("/settings/mfa/setup"),
        page("/jobs"),
        page("/job/:id"),
        page("/sms/:phone"),
        engine::ShellRoute{.frame = frame,
                           .branches = {engine::ShellBranch{.routes = {build}},
                                        engine::ShellBranch{.routes = {page("/dashboard"), page("/actions")}},
                                        engine::ShellBranch{.routes = {page("/phone")}},
                                        engine::ShellBranch{.routes = {page("/profile")}}}},
    };
    return config;
  }
};

}  // namespace velmora::navigation_test
