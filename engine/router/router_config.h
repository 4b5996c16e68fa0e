#pragma once

// RouterConfig: everything a Router is built from: the route table, where it starts, the global redirect, the
// signals that make it run the redirects of the current stack again, the redirect limit and the error screen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/router/route.h"

namespace velmora::engine {

// A source of refresh signals: given a callback, it calls it on every change until the returned subscription
// ends. Any notifier can be one, so the router needs no knowledge of where the state lives.
using RefreshSource = std::function<Subscription(std::function<void()> onChange)>;

// A refresh source that fires on every emission of the broadcast. The broadcast must outlive the router.
inline RefreshSource refreshOn(Broadcast<void>& source) {
  return [&source](std::function<void()> onChange) { return source.listen(std::move(onChange)); };
}

struct RouterConfig {
  std::vector<Route> routes;
  std::string initialLocation = "/";
  // Runs before the route-level redirects for every location.
  RouteRedirect redirect;
  // Any of them firing re-runs the redirects of the current stack.
  std::vector<RefreshSource> refreshSources;
  // Redirects allowed in a row before the chain counts as an error.
  int redirectLimit = 5;
  // Shown for a location that matches no route, a failed redirect chain or an unreadable location; the view
  // has a plain one of its own when this is empty.
  std::shared_ptr<const ScreenFactory> errorScreen;
};

}  // namespace velmora::engine
