#pragma once

// PrivateDisplay: an X server of one test's own (Xvfb) with a window manager on it (openbox), for the tests
// that need what only a window manager does: minimising, maximising, moving and decorating windows. Nothing
// else runs on it, so the test's pointer and keys reach only the program it starts there. Both processes end
// with the object.

#include <gio/gio.h>

#include <string>

namespace velmora::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb with one 1920 x 1080 screen and openbox on it, and waits until the window manager runs.
  // Throws std::runtime_error when either cannot start.
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // The display's name for DISPLAY and XOpenDisplay (":N").
  const std::string& name() const { return name_; }

 private:
  GSubprocess* server_ = nullptr;
  GSubprocess* windowManager_ = nullptr;
  std::string name_;
};

}  // namespace velmora::testing
