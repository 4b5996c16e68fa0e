#pragma once

// GtkScreen: a route's screen as a gtkmm builder. The builder gets the router (to navigate) and the state of
// the page, and returns a new widget; the RouterView owns it from then on (it is managed and lives while its
// page is on the stack).
//
//   GoRoute{.path = "/job/:id", .screen = gtkScreen([](Router& router, const RouterState& state) {
//     return Gtk::make_managed<JobDetailScreen>(router, state.pathParameter("id"));
//   })}

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "engine/router/route.h"
#include "engine/router/router.h"

namespace velmora::engine {

class GtkScreen : public ScreenFactory {
 public:
  using Builder = std::function<Gtk::Widget*(Router& router, const RouterState& state)>;
  explicit GtkScreen(Builder builder) : builder_(std::move(builder)) {}
  Gtk::Widget* build(Router& router, const RouterState& state) const { return builder_(router, state); }

 private:
  Builder builder_;
};

inline std::shared_ptr<const ScreenFactory> gtkScreen(GtkScreen::Builder builder) {
  return std::make_shared<GtkScreen>(std::move(builder));
}

}  // namespace velmora::engine
