/*
 * Recomputes the lifecycle state from the window whenever its focus, mapping or window state
 * changes, and hands it to the shared AppLifecycle.
 */
#include "clientcore/core/views/window_lifecycle.h"

namespace velmora::widgets {

// Hidden wins over focus: a minimised window counts as hidden even while it is still marked
// active.
AppLifecycleState WindowLifecycle::stateOf(bool mapped, bool active, GdkWindowState windowState) {
  if (!mapped || (windowState & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) != 0)
    return AppLifecycleState::hidden;
  return active ? AppLifecycleState::resumed : AppLifecycleState::inactive;
}

WindowLifecycle::WindowLifecycle(Gtk::Window& window, std::shared_ptr<AppLifecycle> lifecycle)
    : window_(window), lifecycle_(std::move(lifecycle)) {
  connections_.push_back(window_.property_is_active().signal_changed().connect([this] { update(); }));
  connections_.push_back(window_.signal_map().connect([this] { update(); }));
  connections_.push_back(window_.signal_unmap().connect([this] { update(); }));
  connections_.push_back(window_.signal_window_state_event().connect(
      [this](GdkEventWindowState* event) {
        // Kept because the other signals carry no window state and update() needs the last one.
        windowState_ = event->new_window_state;
        update();
        // False lets the event go on to other handlers.
        return false;
      },
      false));
  update();
}

WindowLifecycle::~WindowLifecycle() {
  // The window outlives this object, and its signals would otherwise call into a destroyed one.
  for (sigc::connection& connection : connections_) connection.disconnect();
}

void WindowLifecycle::update() {
  if (lifecycle_) lifecycle_->set(stateOf(window_.get_mapped(), window_.is_active(), windowState_));
}

}  // namespace velmora::widgets
