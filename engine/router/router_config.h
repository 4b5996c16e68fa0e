#pragma once

// RouterConfig: everything a Router is built from: the route table, where it starts, the global redirect, the
// signals that make it run the redirects of the current stack again, the redirect limit, the error screen and
// the codec through which the pages keep their extras.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/router/route.h"
#include "engine/router/router_state.h"

namespace velmora::engine {

// A source of refresh signals: given a callback, it calls it on every change until the returned subscription
// ends. Any notifier can be one, so the router needs no knowledge of where the state lives.
using RefreshSource = std::function<Subscription(std::function<void()> onChange)>;

// A refresh source that fires on every emission of the broadcast. The broadcast must outlive the router.
inline RefreshSource refreshOn(Broadcast<void>& source) {
  return [&source](std::function<void()> onChange) { return source.listen(std::move(onChange)); };
}

// A two-way converter between a page's extra and the state the router keeps for the page. With one, every
// page keeps the state that encode() made of its extra, and a refresh reads the extra of each page it checks
// back through decode(): an extra that the codec no longer gives back counts as none for the redirects then,
// so a route that needs one sends its page elsewhere. Screens keep the extra they were built with. Both
// functions are given, or neither; a codec that throws is logged and taken as no extra.
struct ExtraCodec {
  // Never given null; an empty extra stands for none.
  std::function<std::any(const SharedExtra& extra)> encode;
  // Null (or an empty value) for none.
  std::function<SharedExtra(const std::any& state)> decode;
};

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
  // Optional; without one the pages keep their extras as they were given.
  ExtraCodec extraCodec;
};

}  // namespace velmora::engine
