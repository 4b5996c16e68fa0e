#pragma once

// The application's main window as the desktop's window manager sees it: visibility, focus, size, position,
// minimised and maximised state, and closing.
//
// With prevent-close on, the window's close button (and close()) does not close the window; it only announces
// closeRequested(), and the application decides (it hides the window to the tray). destroy() closes the
// window whatever prevent-close says. Every operation except ensureInitialized() needs the window to exist
// and throws WindowManagerError when it does not.

#include <stdexcept>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"

namespace velmora::engine::platform {

class WindowManagerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowPosition {
  int x = 0;
  int y = 0;
  bool operator==(const WindowPosition&) const = default;
};

// Changes of the window's state as the window manager reports them.
enum class WindowEvent {
  focus,
  blur,
  minimize,
  restore,
  maximize,
  unmaximize,
  enterFullScreen,
  leaveFullScreen
};

class WindowManager {
 public:
  virtual ~WindowManager() = default;

  // Completes once the application's window exists; throws WindowManagerError when it never will (the host
  // view was destroyed first).
  virtual Task<void> ensureInitialized() = 0;
  // Completes once the window is ready to be shown (it exists and is realized).
  virtual Task<void> waitUntilReadyToShow() = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  // Raises the window and gives it keyboard focus.
  virtual void focus() = 0;
  virtual bool isVisible() const = 0;
  virtual bool isFocused() const = 0;

  virtual void setPreventClose(bool prevent) = 0;
  virtual bool isPreventClose() const = 0;
  // Asks to close the window as its close button does: with prevent-close on this only emits
  // closeRequested().
  virtual void close() = 0;
  // Closes the window for good, whatever prevent-close says.
  virtual void destroy() = 0;
  // A close was asked for (close button or close()) while prevent-close was on.
  virtual Broadcast<void>& closeRequested() = 0;

  virtual void setSize(WindowSize size) = 0;
  virtual WindowSize size() const = 0;
  virtual void setPosition(WindowPosition position) = 0;
  virtual WindowPosition position() const = 0;

  virtual void minimize() = 0;
  virtual bool isMinimized() const = 0;
  // Brings a minimised window back (and shows a hidden one).
  virtual void restore() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual bool isMaximized() const = 0;
  // Lets the window manager move the window with the pointer, from the press, or the move of the pointer with
  // a button held, that is being handled now (a title bar of the application's own).
  virtual void startDragging() = 0;
  // Shows or hides the title bar that the desktop's toolkit draws for the window (the window has no other
  // frame: it is decorated client-side). The application hides it while it draws a title bar of its own, so
  // that the window never wears two; a window without such a title bar ignores this.
  virtual void setSystemTitleBarVisible(bool visible) = 0;
  virtual bool isSystemTitleBarVisible() const = 0;

  virtual Broadcast<WindowEvent>& events() = 0;
};

}  // namespace velmora::engine::platform
