#pragma once

// RouteContext: where a screen stands, for the navigation helpers that act on its behalf (the back action,
// push-for-result): the router that shows it and the state of the page it belongs to. A screen's builder
// makes one from what the router gives it; code outside any page (a dialog of a service) makes one without a
// page. A value: copied freely; the router must outlive it.
//
//   auto* screen = Gtk::make_managed<JobDetailScreen>(RouteContext(router, state));
//   BackNavigation::popOrGo(context_);                     // back from wherever the page was reached

#include <optional>

#include "engine/router/router.h"
#include "engine/router/router_state.h"
#include "engine/router/stack_entry.h"

namespace velmora {

class RouteContext {
 public:
  explicit RouteContext(engine::Router& router, std::optional<engine::RouterState> state = std::nullopt)
      : router_(&router), state_(std::move(state)) {}

  engine::Router& router() const { return *router_; }
  // The state of the page, as the page was built; nothing for a context outside any page.
  const std::optional<engine::RouterState>& routeState() const { return state_; }

  // The router's entry of the page while the router keeps it (on the stack, or in a branch that is not on
  // screen); null once it left, and for a context without a page.
  const engine::StackEntry* page() const;
  // A context outside any page is always mounted; a page's context while its page is kept.
  bool mounted() const;

 private:
  engine::Router* router_;
  std::optional<engine::RouterState> state_;
};

}  // namespace velmora
