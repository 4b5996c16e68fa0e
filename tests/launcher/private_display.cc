#include "tests/launcher/private_display.h"

#include <unistd.h>

#include <stdexcept>

#include "tests/launcher/launcher_process.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora::testing {
namespace {

// Whether a window manager that follows the desktop's window-manager rules runs on `display`.
bool windowManagerRuns(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &remaining, &data) == Success &&
                     data && items == 1;
  if (data) XFree(data);
  return found;
}

void stop(GSubprocess*& process) {
  if (!process) return;
  g_subprocess_force_exit(process);
  g_subprocess_wait(process, nullptr, nullptr);
  g_clear_object(&process);
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("no pipe for Xvfb");
  g_autoptr(GSubprocessLauncher) serverLauncher =
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  // Xvfb writes the number of the display it found free to descriptor 3.
  g_subprocess_launcher_take_fd(serverLauncher, pipe[1], 3);
  g_autoptr(GError) error = nullptr;
  server_ = g_subprocess_launcher_spawn(serverLauncher, &error, "Xvfb", "-displayfd", "3", "-screen", "0",
                                        "1920x1080x24", "-nolisten", "tcp", nullptr);
  if (!server_) {
    close(pipe[0]);
    throw std::runtime_error(std::string("cannot start Xvfb: ") + error->message);
  }
  std::string number;
  char c = 0;
  while (read(pipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(pipe[0]);
  // A constructor that throws runs no destructor: what was started is stopped here.
  const auto fail = [&](const std::string& why) {
    stop(windowManager_);
    stop(server_);
    throw std::runtime_error(why);
  };
  if (number.empty()) fail("Xvfb named no display");
  name_ = ":" + number;

  g_autoptr(GSubprocessLauncher) wmLauncher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(wmLauncher, "DISPLAY", name_.c_str(), TRUE);
  windowManager_ = g_subprocess_launcher_spawn(wmLauncher, &error, "openbox", "--sm-disable", nullptr);
  if (!windowManager_) fail(std::string("cannot start openbox: ") + error->message);
  Display* display = XOpenDisplay(name_.c_str());
  if (!display) fail("cannot open the private display " + name_);
  const bool running = waitFor([&] { return windowManagerRuns(display); });
  XCloseDisplay(display);
  if (!running) fail("openbox did not start on " + name_);
}

PrivateDisplay::~PrivateDisplay() {
  stop(windowManager_);
  stop(server_);
}

}  // namespace velmora::testing
