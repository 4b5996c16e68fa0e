#pragma once

// What the engine host hands to the application library's entry point.
//
// The application library exports one C function named by kClientEntrySymbol with the ClientEntryFunction
// signature. The host calls it once, on the main loop, after the plugins have been registered. The context
// lives as long as the view.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "engine/platform/platform_services.h"

namespace velmora::engine {

class ClientContext {
 public:
  virtual ~ClientContext() = default;
  // Every argument after the program name, in order.
  virtual const std::vector<std::string>& entryArguments() const = 0;
  // The platform services that the plugins provided.
  virtual PlatformServices& services() = 0;
  // Replaces the root widget shown in the view. The view emits "first-frame" after the first root is drawn.
  virtual void setRoot(GtkWidget* root) = 0;
  // The toplevel window of the view (may be null before the view is in a window).
  virtual GtkWindow* window() const = 0;
};

using ClientEntryFunction = void (*)(ClientContext* context);
inline constexpr const char* kClientEntrySymbol = "velmora_client_main";

}  // namespace velmora::engine
