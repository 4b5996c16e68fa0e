#pragma once

// GdkScreenQuery: the ScreenQuery of the default GDK display, read fresh at every call (monitors come and
// go).

#include "engine/platform/screen_query.h"

namespace velmora::plugins {

class GdkScreenQuery : public engine::platform::ScreenQuery {
 public:
  std::vector<engine::platform::MonitorInfo> monitors() const override;
};

}  // namespace velmora::plugins
