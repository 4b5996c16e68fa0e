#pragma once

// GtkFrame: a shell route's frame as a gtkmm builder. It is built once, when a page inside the shell first
// comes on screen, and stays the same widget while the pages inside it change; it is destroyed when no page
// of the stack is inside the shell any more. `child` is where the shell's pages are shown: the frame places
// it (or, when it builds its content itself from the router's location, leaves it out); it outlives the
// frame, so the frame may keep a reference to it (to move it between layouts) until its very end. The frame
// follows later changes through router.locationChanges(). The frame of a shell with branches may take a
// fourth argument, the ShellBranches of its shell, to show the current branch and switch branches (a tab
// bar); the pages of every branch stay inside `child` while their branch is not on screen.
//
//   ShellRoute{.frame = gtkFrame([](Router& router, const RouterState&, Gtk::Widget& child) {
//     auto* scaffold = Gtk::make_managed<TabScaffold>(router);
//     scaffold->setContent(child);
//     return scaffold;
//   }), .routes = {...}}
//
//   ShellRoute{.frame = gtkFrame([](Router&, const RouterState&, Gtk::Widget& child, ShellBranches branches)
//   {
//     return Gtk::make_managed<TabScaffold>(child, branches);   // holds branches.onChange(...) as a member
//   }), .branches = {ShellBranch{.routes = {phone}}, ShellBranch{.routes = {jobs}}}}

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "engine/router/route.h"
#include "engine/router/router.h"
#include "engine/router/shell_branches.h"

namespace velmora::engine {

class GtkFrame : public FrameFactory {
 public:
  using Builder = std::function<Gtk::Widget*(Router& router, const RouterState& state, Gtk::Widget& child)>;
  using BranchBuilder = std::function<Gtk::Widget*(Router& router, const RouterState& state,
                                                   Gtk::Widget& child, ShellBranches branches)>;
  explicit GtkFrame(Builder builder)
      : builder_([plain = std::move(builder)](Router& router, const RouterState& state, Gtk::Widget& child,
                                              ShellBranches) { return plain(router, state, child); }) {}
  explicit GtkFrame(BranchBuilder builder) : builder_(std::move(builder)) {}
  Gtk::Widget* build(Router& router, const ShellRoute& shell, const RouterState& state,
                     Gtk::Widget& child) const {
    return builder_(router, state, child, ShellBranches(router, shell));
  }

 private:
  BranchBuilder builder_;
};

inline std::shared_ptr<const FrameFactory> gtkFrame(GtkFrame::Builder builder) {
  return std::make_shared<GtkFrame>(std::move(builder));
}

inline std::shared_ptr<const FrameFactory> gtkFrame(GtkFrame::BranchBuilder builder) {
  return std::make_shared<GtkFrame>(std::move(builder));
}

}  // namespace velmora::engine
