#pragma once

// What the tests of the program's window do on the X server besides finding it: real pointer and key events
// through XTEST, and the window's state as the window manager keeps it (the desktop's window-manager rules:
// _NET_WM_STATE, WM_STATE, _NET_FRAME_EXTENTS). Include it last, after x_windows.h.

#include <glib.h>

#include <string>
#include <vector>

#include "tests/launcher/x_windows.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velmora::testing {

struct WindowBox {
  int x = 0;  // on the root window
  int y = 0;
  int width = 0;
  int height = 0;
};

inline WindowBox boxOf(Display* display, Window window) {
  WindowBox box;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return box;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
  box.width = attributes.width;
  box.height = attributes.height;
  return box;
}

// The 32-bit items of a window's property, empty when it has none.
inline std::vector<long> longsOf(Display* display, Window window, const char* property, Atom type) {
  std::vector<long> values;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, type, &actual,
                         &format, &items, &remaining, &data) == Success &&
      data && format == 32) {
    for (unsigned long i = 0; i < items; ++i) values.push_back(reinterpret_cast<long*>(data)[i]);
  }
  if (data) XFree(data);
  return values;
}

// Whether _NET_WM_STATE holds the state `name` (such as "_NET_WM_STATE_MAXIMIZED_VERT").
inline bool hasWindowState(Display* display, Window window, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  for (long atom : longsOf(display, window, "_NET_WM_STATE", XA_ATOM)) {
    if (static_cast<Atom>(atom) == wanted) return true;
  }
  return false;
}

inline bool isMaximized(Display* display, Window window) {
  return hasWindowState(display, window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
         hasWindowState(display, window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Minimised: the window manager keeps it in the iconic state (WM_STATE 3).
inline bool isIconic(Display* display, Window window) {
  const std::vector<long> state =
      longsOf(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
  return !state.empty() && state.front() == IconicState;
}

inline bool isViewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Asks the window manager to activate the window (as a task bar does): a minimised one comes back.
inline void activate(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
}

inline void movePointer(Display* display, Window window, int x, int y) {
  const WindowBox box = boxOf(display, window);
  XTestFakeMotionEvent(display, -1, box.x + x, box.y + y, CurrentTime);
  XSync(display, False);
}

// `count` clicks of the first button at (x, y) of the window, as the X server delivers a user's.
inline void clickAt(Display* display, Window window, int x, int y, int count = 1) {
  movePointer(display, window, x, y);
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  }
  XSync(display, False);
}

// A press at (x, y), a move by (dx, dy) in small steps, and the release. The first step goes past the drag
// threshold, where the program hands the move to the window manager; motions sent before the window manager
// has taken the pointer reach the program instead (which merges the ones it finds queued), and a release
// before then would end a move that never began. So the pointer stirs about the first step, as a hand
// would, until the window follows it, and only then goes on; the window manager places the window from each
// motion's position, so the lost ones change nothing.
inline void dragFrom(Display* display, Window window, int x, int y, int dx, int dy) {
  movePointer(display, window, x, y);
  const WindowBox start = boxOf(display, window);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  constexpr int kSteps = 10;
  const auto stepTo = [&](int step, int stir) {
    XTestFakeMotionEvent(display, -1, start.x + x + dx * step / kSteps + stir,
                         start.y + y + dy * step / kSteps, CurrentTime);
    XSync(display, False);
  };
  stepTo(1, 0);
  int stir = 0;
  waitFor([&] {
    const WindowBox now = boxOf(display, window);
    if (now.x != start.x || now.y != start.y) return true;
    stir = 1 - stir;
    stepTo(1, stir);
    return false;
  });
  for (int step = 2; step <= kSteps; ++step) stepTo(step, 0);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  // The window manager's move holds the pointer until it has handled the release; a click sent before then
  // would go to the move, not to the window. The drag ends when the pointer can be grabbed again.
  waitFor([&] {
    if (XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess) {
      return false;
    }
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return true;
  });
}

// Presses and releases the key of `keysym` with the modifiers' keys held (Shift for a shifted level too).
inline void pressKey(Display* display, KeySym keysym, const std::vector<KeySym>& modifiers = {}) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  std::vector<KeyCode> held;
  for (KeySym modifier : modifiers) held.push_back(XKeysymToKeycode(display, modifier));
  if (XkbKeycodeToKeysym(display, code, 0, 0) != keysym)
    held.push_back(XKeysymToKeycode(display, XK_Shift_L));
  for (KeyCode key : held) XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  for (auto key = held.rbegin(); key != held.rend(); ++key)
    XTestFakeKeyEvent(display, *key, False, CurrentTime);
  XSync(display, False);
}

inline void typeText(Display* display, const std::string& text) {
  for (const char c : text) pressKey(display, static_cast<KeySym>(static_cast<unsigned char>(c)));
}

}  // namespace velmora::testing
