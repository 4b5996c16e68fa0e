#pragma once

// WindowLifecycle: feeds the application lifecycle (AppLifecycle) from the main window, as the start-up
// wires it: resumed while the window is shown and active, inactive while it is shown and another window has
// the focus, hidden while it is minimised, withdrawn or hidden in the tray. The window must outlive it; the
// start-up keeps it beside the window.
//
//   WindowLifecycle follow(window, container.read(appLifecycleProvider));

#include <gdk/gdk.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "clientcore/core/views/state/app_lifecycle.h"

namespace velmora::widgets {

class WindowLifecycle {
 public:
  WindowLifecycle(Gtk::Window& window, std::shared_ptr<AppLifecycle> lifecycle);
  ~WindowLifecycle();
  WindowLifecycle(const WindowLifecycle&) = delete;
  WindowLifecycle& operator=(const WindowLifecycle&) = delete;

  // The state the window stands for now.
  static AppLifecycleState stateOf(bool mapped, bool active, GdkWindowState windowState);

 private:
  void update();

  Gtk::Window& window_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  GdkWindowState windowState_ = static_cast<GdkWindowState>(0);
  std::vector<sigc::connection> connections_;
};

}  // namespace velmora::widgets
