/*
 * Follows the toplevel window above an anchor widget and turns its GTK signals into window events
 * and close requests. The constructor and each hierarchy change run findWindow, which swaps
 * window_ through detach and attach; attach also wakes the coroutines that wait in
 * ensureInitialized. Operations on the window go through requireWindow, which throws while window_
 * is null. The signal handlers are static and get the manager back from their user data, which is
 * also the key for disconnecting them.
 */
#include "plugins/window_manager/gtk_window_manager.h"

namespace velmora::plugins {

using engine::platform::WindowEvent;
using engine::platform::WindowManagerError;
using engine::platform::WindowPosition;
using engine::platform::WindowSize;

GtkWindowManager::GtkWindowManager(GtkWidget* anchor) : anchor_(anchor) {
  g_signal_connect(anchor_, "hierarchy-changed", G_CALLBACK(&GtkWindowManager::onHierarchyChanged), this);
  g_signal_connect(anchor_, "destroy", G_CALLBACK(&GtkWindowManager::onAnchorDestroyed), this);
  // An anchor that already sits in a window gives no hierarchy signal for it, so the first lookup
  // is made by hand.
  findWindow();
}

// The handlers hold this as a bare pointer, so they must be gone before the object is. anchor_ is
// null here if its destroy handler has run.
GtkWindowManager::~GtkWindowManager() {
  detach();
  if (anchor_) g_signal_handlers_disconnect_by_data(anchor_, this);
}

void GtkWindowManager::findWindow() {
  if (!anchor_) return;
  GtkWidget* top = gtk_widget_get_toplevel(anchor_);
  // For an anchor outside a window gtk_widget_get_toplevel returns the topmost ancestor, possibly
  // the anchor itself, so the result counts only if it is a real toplevel and a GtkWindow.
  GtkWindow* window = (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) ? GTK_WINDOW(top) : nullptr;
  // Attaching the same window again would connect its handlers twice and emit each event twice.
  if (window == window_) return;
  detach();
  if (window) attach(window);
}

void GtkWindowManager::attach(GtkWindow* window) {
  window_ = window;
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWindowManager::onDeleteEvent), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkWindowManager::onWindowStateEvent), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkWindowManager::onFocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkWindowManager::onFocusOut), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWindowManager::onWindowDestroyed), this);
  // Waking comes last, so window_ and the handlers are in place when a waiting ensureInitialized
  // goes on.
  windowWaiters_.wakeAll();
}

void GtkWindowManager::detach() {
  if (!window_) return;
  // The match is by user data, so this one call removes every handler the manager has on that
  // widget.
  g_signal_handlers_disconnect_by_data(window_, this);
  window_ = nullptr;
}

GtkWindow* GtkWindowManager::requireWindow() const {
  if (!window_) throw WindowManagerError("The application has no window");
  return window_;
}

void GtkWindowManager::onHierarchyChanged(GtkWidget*, GtkWidget*, gpointer self) {
  static_cast<GtkWindowManager*>(self)->findWindow();
}

void GtkWindowManager::onAnchorDestroyed(GtkWidget*, gpointer self) {
  auto* manager = static_cast<GtkWindowManager*>(self);
  g_signal_handlers_disconnect_by_data(manager->anchor_, manager);
  manager->anchor_ = nullptr;
  // failAll ends the present waits; the flag makes a later ensureInitialized without a window
  // throw instead of waiting, as no anchor is left to find one.
  manager->anchorGone_ = true;
  manager->windowWaiters_.failAll("The application's view was destroyed before it had a window");
}

void GtkWindowManager::onWindowDestroyed(GtkWidget*, gpointer self) {
  static_cast<GtkWindowManager*>(self)->detach();
}

// FALSE lets GTK go on and destroy the window, TRUE ends the event here. destroy() is not held
// back by preventClose_, because gtk_widget_destroy sends no delete-event.
gboolean GtkWindowManager::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* manager = static_cast<GtkWindowManager*>(self);
  if (!manager->preventClose_) return FALSE;
  manager->closeRequested_.emit();
  return TRUE;
}

// Emits only for bits in changed_mask and takes the direction from the new state. One signal can
// carry several changes: with ICONIFIED and MAXIMIZED both changed and only MAXIMIZED now set, it
// emits restore and then maximize.
gboolean GtkWindowManager::onWindowStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* manager = static_cast<GtkWindowManager*>(self);
  const auto changed = event->changed_mask;
  const auto state = event->new_window_state;
  if (changed & GDK_WINDOW_STATE_ICONIFIED) {
    manager->events_.emit(state & GDK_WINDOW_STATE_ICONIFIED ? WindowEvent::minimize : WindowEvent::restore);
  }
  if (changed & GDK_WINDOW_STATE_MAXIMIZED) {
    manager->events_.emit(state & GDK_WINDOW_STATE_MAXIMIZED ? WindowEvent::maximize
                                                             : WindowEvent::unmaximize);
  }
  if (changed & GDK_WINDOW_STATE_FULLSCREEN) {
    manager->events_.emit(state & GDK_WINDOW_STATE_FULLSCREEN ? WindowEvent::enterFullScreen
                                                              : WindowEvent::leaveFullScreen);
  }
  return FALSE;
}

gboolean GtkWindowManager::onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowManager*>(self)->events_.emit(WindowEvent::focus);
  // TRUE would stop the signal before GtkWindow's own handler, which keeps track of the window's
  // focus.
  return FALSE;
}

gboolean GtkWindowManager::onFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowManager*>(self)->events_.emit(WindowEvent::blur);
  return FALSE;
}

// Returns at once when there is a window and otherwise suspends until attach wakes it or
// onAnchorDestroyed fails it. The awaited value is empty on success and holds the message on
// failure.
engine::Task<void> GtkWindowManager::ensureInitialized() {
  if (window_) co_return;
  if (anchorGone_) throw WindowManagerError("The application's view was destroyed before it had a window");
  if (auto failure = co_await windowWaiters_.wait()) throw WindowManagerError(*failure);
}

engine::Task<void> GtkWindowManager::waitUntilReadyToShow() {
  co_await ensureInitialized();
  // Checked again after the wait, so a window lost by then gives an error and not a null pointer.
  GtkWindow* window = requireWindow();
  if (!gtk_widget_get_realized(GTK_WIDGET(window))) gtk_widget_realize(GTK_WIDGET(window));
}

void GtkWindowManager::show() { gtk_widget_show(GTK_WIDGET(requireWindow())); }

void GtkWindowManager::hide() { gtk_widget_hide(GTK_WIDGET(requireWindow())); }

void GtkWindowManager::focus() {
  // The time of the event being handled lets the window manager tell a user's request from focus stealing.
  gtk_window_present_with_time(requireWindow(), gtk_get_current_event_time());
}

bool GtkWindowManager::isVisible() const { return gtk_widget_get_visible(GTK_WIDGET(requireWindow())); }

bool GtkWindowManager::isFocused() const { return gtk_window_is_active(requireWindow()); }

void GtkWindowManager::close() { gtk_window_close(requireWindow()); }

void GtkWindowManager::destroy() { gtk_widget_destroy(GTK_WIDGET(requireWindow())); }

void GtkWindowManager::setSize(WindowSize size) {
  // gtk_window_resize accepts only positive sizes and would merely log a warning for others.
  if (size.width <= 0 || size.height <= 0) throw WindowManagerError("A window size must be positive");
  gtk_window_resize(requireWindow(), size.width, size.height);
}

WindowSize GtkWindowManager::size() const {
  WindowSize size;
  gtk_window_get_size(requireWindow(), &size.width, &size.height);
  return size;
}

void GtkWindowManager::setPosition(WindowPosition position) {
  gtk_window_move(requireWindow(), position.x, position.y);
}

WindowPosition GtkWindowManager::position() const {
  WindowPosition position;
  gtk_window_get_position(requireWindow(), &position.x, &position.y);
  return position;
}

void GtkWindowManager::minimize() { gtk_window_iconify(requireWindow()); }

// A window that is not realized has no GdkWindow yet and counts as not minimized.
bool GtkWindowManager::isMinimized() const {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(requireWindow()));
  return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

// Deiconifying alone does not show a hidden window, so it is shown as well.
void GtkWindowManager::restore() {
  GtkWindow* window = requireWindow();
  gtk_window_deiconify(window);
  gtk_widget_show(GTK_WIDGET(window));
}

void GtkWindowManager::maximize() { gtk_window_maximize(requireWindow()); }

void GtkWindowManager::unmaximize() { gtk_window_unmaximize(requireWindow()); }

bool GtkWindowManager::isMaximized() const { return gtk_window_is_maximized(requireWindow()); }

void GtkWindowManager::startDragging() {
  GtkWindow* window = requireWindow();
  // This is a copy owned by the caller, hence the gdk_event_free at the end; it is null outside
  // the handling of an event.
  GdkEvent* event = gtk_get_current_event();
  if (!event) return;
  guint button = 0;
  gdouble x = 0;
  gdouble y = 0;
  GdkModifierType state = static_cast<GdkModifierType>(0);
  // Only a pointer press, or a move of the pointer with a button held, can start a move; anything else (a
  // key, no event) leaves the window where it is.
  const GdkEventType type = gdk_event_get_event_type(event);
  // A motion event names no button, so it is read from the state mask, lowest first: with buttons
  // 1 and 3 held, button becomes 1. With none of the three held it stays 0 and no move starts.
  if (type == GDK_MOTION_NOTIFY && gdk_event_get_state(event, &state)) {
    if (state & GDK_BUTTON1_MASK) {
      button = 1;
    } else if (state & GDK_BUTTON2_MASK) {
      button = 2;
    } else if (state & GDK_BUTTON3_MASK) {
      button = 3;
    }
  } else if (type != GDK_BUTTON_PRESS || !gdk_event_get_button(event, &button)) {
    button = 0;
  }
  if (button != 0 && gdk_event_get_root_coords(event, &x, &y)) {
    gtk_window_begin_move_drag(window, static_cast<gint>(button), static_cast<gint>(x), static_cast<gint>(y),
                               gdk_event_get_time(event));
  }
  gdk_event_free(event);
}

// Acts only on a titlebar widget set on the window. Without one this does nothing and
// isSystemTitleBarVisible answers false, even if the desktop draws a frame of its own.
void GtkWindowManager::setSystemTitleBarVisible(bool visible) {
  GtkWindow* window = requireWindow();
  GtkWidget* titlebar = gtk_window_get_titlebar(window);
  if (!titlebar || gtk_widget_get_visible(titlebar) == visible) return;
  // A shown window keeps its size: its content gives the title bar room or takes it over.
  gtk_widget_set_visible(titlebar, visible);
}

bool GtkWindowManager::isSystemTitleBarVisible() const {
  GtkWidget* titlebar = gtk_window_get_titlebar(requireWindow());
  return titlebar && gtk_widget_get_visible(titlebar);
}

}  // namespace velmora::plugins
