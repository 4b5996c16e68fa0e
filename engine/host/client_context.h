#pragma once

// What the engine host hands to the application library's entry point.
//
// The application library exports two C functions. The one named by kClientAbiVersionSymbol returns the
// kClientAbiVersion it was compiled with; the host asks it before the entry point and calls nothing more when
// it is missing or says another version. The one named by kClientEntrySymbol, with the ClientEntryFunction
// signature, is the entry point: the host calls it once, on the main loop, after the plugins have been
// registered. The context lives as long as the view.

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

// The version of everything the host and the application library share: this header, PlatformServices and
// the interfaces in engine/platform, and the engine's libraries, which the process loads once for both sides.
// A library from another build (VELMORA_CLIENT_LIBRARY, or a half-updated installation) may see any of these
// laid out differently, and calling into it would crash at some later, unrelated point. Raise the number
// whenever a change to one of them would make a library built before it misread the host.
inline constexpr int kClientAbiVersion = 3;
using ClientAbiVersionFunction = int (*)();
inline constexpr const char* kClientAbiVersionSymbol = "velmora_client_abi_version";

}  // namespace velmora::engine
