#pragma once

// The monitors of the display the application runs on, in the desktop's logical pixels.

#include <string>
#include <vector>

namespace velmora::engine::platform {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct MonitorInfo {
  std::string model;    // may be empty
  ScreenRect geometry;  // the whole monitor
  ScreenRect workArea;  // without panels and docks; the geometry where the desktop does not say
  int scaleFactor = 1;  // device pixels per logical pixel
  bool primary = false;
};

class ScreenQuery {
 public:
  virtual ~ScreenQuery() = default;
  // Every monitor, in the display's order; empty when there is no display.
  virtual std::vector<MonitorInfo> monitors() const = 0;
};

}  // namespace velmora::engine::platform
