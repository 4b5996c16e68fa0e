#pragma once

// GtkFrame: a shell route's frame as a gtkmm builder. It is built once, when a page inside the shell first
// comes on screen, and stays the same widget while the pages inside it change; it is destroyed when no page
// of the stack is inside the shell any more. `child` is where the shell's pages are shown: the frame places
// it (or, when it builds its content itself from the router's location, leaves it out). The frame follows
// later changes through router.locationChanges().
//
//   ShellRoute{.frame = gtkFrame([](Router& router, const RouterState&, Gtk::Widget& child) {
//     auto* scaffold = Gtk::make_managed<TabScaffold>(router);
//     scaffold->setContent(child);
//     return scaffold;
//   }), .routes = {...}}

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "engine/router/route.h"
#include "engine/router/router.h"

namespace velmora::engine {

class GtkFrame : public FrameFactory {
 public:
  using Builder = std::function<Gtk::Widget*(Router& router, const RouterState& state, Gtk::Widget& child)>;
  explicit GtkFrame(Builder builder) : builder_(std::move(builder)) {}
  Gtk::Widget* build(Router& router, const RouterState& state, Gtk::Widget& child) const {
    return builder_(router, state, child);
  }

 private:
  Builder builder_;
};

inline std::shared_ptr<const FrameFactory> gtkFrame(GtkFrame::Builder builder) {
  return std::make_shared<GtkFrame>(std::move(builder));
}

}  // namespace velmora::engine
