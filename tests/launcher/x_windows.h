#pragma once

// What the tests of the started program do with its window on the X server: find it, wait for its page to
// settle, and take its picture. Include it last: Xlib defines macros (None, Status, ...) that clash with
// names in other headers.

#include <glib.h>

#include <string>
#include <vector>

#include "tests/launcher/launcher_process.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora::testing {

// The viewable window of process `pid` at or below `parent` (a window manager puts each client window into a
// frame of its own), or 0.
inline Window viewableWindowBelow(Display* display, Window parent, Atom pidAtom, int pid, int depth) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &remaining, &data) == Success &&
        data && items == 1 && static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (data) XFree(data);
    if (!found && depth > 0) found = viewableWindowBelow(display, children[i], pidAtom, pid, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

// Tests running at the same time share the X server: a window of another test's program can go between
// listing it and asking for its properties. Such errors are ignored while the tree is walked (Xlib's own
// handler would end the test's process).
inline int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The viewable top-level window of process `pid` (inside its frame, under a window manager), or 0.
inline Window viewableWindowOf(Display* display, int pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  const Window found = viewableWindowBelow(display, DefaultRootWindow(display), pidAtom, pid, 2);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

// Waits until the program owning `window` has handled every event the X server sent it before this call
// (keys and pointer events sent through XTEST included): it is sent a window manager's ping, which the
// toolkit answers to the root window when it reads it, and it reads its events one at a time, each after
// the one before was handled. False when no answer came within the guard of waitFor.
inline bool waitUntilHandled(Display* display, Window window) {
  static long lastPing = 0;
  const long ping = ++lastPing;
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
  // The answer goes to whoever listens for the root window's substructure (the window manager, and this).
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  if (!(attributes.your_event_mask & SubstructureNotifyMask))
    XSelectInput(display, root, attributes.your_event_mask | SubstructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(pingAtom);
  event.xclient.data.l[1] = ping;  // in place of a timestamp: which ping is answered
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  bool answered = false;
  return waitFor([&] {
    while (!answered && XPending(display)) {
      XEvent got;
      XNextEvent(display, &got);
      answered = got.type == ClientMessage && got.xclient.message_type == protocols &&
                 static_cast<Atom>(got.xclient.data.l[0]) == pingAtom && got.xclient.data.l[1] == ping;
    }
    return answered;
  });
}

// Whether the program's log shows that it started going to `location`.
inline bool navigatedTo(const LauncherProcess& program, const std::string& location) {
  return program.errorOutput().find("Started navigation transaction: " + location) != std::string::npos;
}

// What the program logs (with G_MESSAGES_DEBUG) each time the keyboard focus moves.
inline constexpr const char* kFocusLine = "Keyboard focus on ";

// Every focus move the program logged so far: "<name> (<role>, <type>[, no accessible name][, not shown])",
// where a control without a name of its own is "<type> in <the name of the part it sits in>".
// The line never holds the control's text. A line the program is still writing is left for the next read.
inline std::vector<std::string> focusMoves(const LauncherProcess& program) {
  std::vector<std::string> moves;
  const std::string log = program.output();
  for (std::size_t at = log.find(kFocusLine); at != std::string::npos; at = log.find(kFocusLine, at)) {
    at += std::string(kFocusLine).size();
    const std::size_t end = log.find('\n', at);
    if (end == std::string::npos) break;
    moves.push_back(log.substr(at, end - at));
  }
  return moves;
}

// Whether the keyboard focus last moved to the control named `name` (its automation id).
inline bool focusRestsOn(const LauncherProcess& program, const std::string& name) {
  const std::vector<std::string> moves = focusMoves(program);
  return !moves.empty() && moves.back().rfind(name + " ", 0) == 0;
}

// Waits until a page that was just shown has put the keyboard focus on its control `name` (a form its first
// field), which it does once it is shown; false when the program ended or the guard of waitFor ran out.
inline bool waitForFocusOn(const LauncherProcess& program, const std::string& name) {
  return waitFor([&] { return program.exited() || focusRestsOn(program, name); }) && !program.exited();
}

// Lets a page that was just shown finish fading in (and take the focus it moves to once shown).
inline void waitForPageToSettle() {
  const gint64 settled = g_get_monotonic_time() + 800 * 1000;
  waitFor([&] { return g_get_monotonic_time() >= settled; });
}

// Writes the window's picture to `png` with ImageMagick's import; whether that worked. The window is one of
// the display named by DISPLAY, or of `display` when it is given.
inline bool captureWindow(Window window, const std::string& png, const std::string& display = {}) {
  g_autofree char* id = g_strdup_printf("0x%lx", window);
  const std::string server =
      display.empty() ? std::string(g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "") : display;
  const char* argv[] = {"import", "-display", server.c_str(), "-window", id, png.c_str(), nullptr};
  int status = 0;
  return g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                      nullptr, nullptr, nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

}  // namespace velmora::testing
