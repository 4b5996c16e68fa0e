#include "plugins/screen_query/gdk_screen_query.h"

#include <gdk/gdk.h>

namespace velmora::plugins {
namespace {
engine::platform::ScreenRect toRect(const GdkRectangle& r) { return {r.x, r.y, r.width, r.height}; }
}  // namespace

std::vector<engine::platform::MonitorInfo> GdkScreenQuery::monitors() const {
  std::vector<engine::platform::MonitorInfo> result;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return result;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) continue;
    engine::platform::MonitorInfo info;
    GdkRectangle geometry;
    GdkRectangle workArea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workArea);
    info.geometry = toRect(geometry);
    info.workArea = toRect(workArea);
    info.scaleFactor = gdk_monitor_get_scale_factor(monitor);
    info.primary = gdk_monitor_is_primary(monitor);
    if (const char* model = gdk_monitor_get_model(monitor)) info.model = model;
    result.push_back(std::move(info));
  }
  return result;
}

}  // namespace velmora::plugins
