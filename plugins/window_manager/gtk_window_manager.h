#pragma once

// GtkWindowManager: the WindowManager of the application's GtkWindow, found as the toplevel of an anchor
// widget (the engine view; in tests the window itself). The anchor and the window are watched, not owned:
// the window is looked up again when the anchor is moved into a window, and operations throw
// WindowManagerError once it is gone.
//
// Prevent-close works on the window's "delete-event" (the close button, Alt+F4, gtk_window_close): while it
// is on, the handler keeps the window and announces closeRequested().

#include <gtk/gtk.h>

#include "engine/platform/window_manager.h"
#include "plugins/common/wake_list.h"

namespace velmora::plugins {

class GtkWindowManager : public engine::platform::WindowManager {
 public:
  explicit GtkWindowManager(GtkWidget* anchor);
  ~GtkWindowManager() override;
  GtkWindowManager(const GtkWindowManager&) = delete;
  GtkWindowManager& operator=(const GtkWindowManager&) = delete;

  engine::Task<void> ensureInitialized() override;
  engine::Task<void> waitUntilReadyToShow() override;
  void show() override;
  void hide() override;
  void focus() override;
  bool isVisible() const override;
  bool isFocused() const override;
  void setPreventClose(bool prevent) override { preventClose_ = prevent; }
  bool isPreventClose() const override { return preventClose_; }
  void close() override;
  void destroy() override;
  engine::Broadcast<void>& closeRequested() override { return closeRequested_; }
  void setSize(engine::platform::WindowSize size) override;
  engine::platform::WindowSize size() const override;
  void setPosition(engine::platform::WindowPosition position) override;
  engine::platform::WindowPosition position() const override;
  void minimize() override;
  bool isMinimized() const override;
  void restore() override;
  void maximize() override;
  void unmaximize() override;
  bool isMaximized() const override;
  void startDragging() override;
  // The window's titlebar widget (gtk_window_set_titlebar), shown or hidden.
  void setSystemTitleBarVisible(bool visible) override;
  bool isSystemTitleBarVisible() const override;
  engine::Broadcast<engine::platform::WindowEvent>& events() override { return events_; }

  // The window now, or nullptr.
  GtkWindow* window() const { return window_; }

 private:
  void findWindow();
  void attach(GtkWindow* window);
  void detach();
  GtkWindow* requireWindow() const;

  static void onHierarchyChanged(GtkWidget* anchor, GtkWidget* previous, gpointer self);
  static void onAnchorDestroyed(GtkWidget* anchor, gpointer self);
  static gboolean onDeleteEvent(GtkWidget* window, GdkEvent* event, gpointer self);
  static gboolean onWindowStateEvent(GtkWidget* window, GdkEventWindowState* event, gpointer self);
  static gboolean onFocusIn(GtkWidget* window, GdkEvent* event, gpointer self);
  static gboolean onFocusOut(GtkWidget* window, GdkEvent* event, gpointer self);
  static void onWindowDestroyed(GtkWidget* window, gpointer self);

  GtkWidget* anchor_ = nullptr;
  GtkWindow* window_ = nullptr;
  bool anchorGone_ = false;
  bool preventClose_ = false;
  WakeList windowWaiters_;
  engine::Broadcast<void> closeRequested_;
  engine::Broadcast<engine::platform::WindowEvent> events_;
};

}  // namespace velmora::plugins
