#pragma once

// What the view's own helpers reach of it.

#include <gtk/gtk.h>

#include "engine/host/engine_host.h"

namespace velmora::engine::detail {

// Replaces the application's root widget in the view (the view takes the floating reference).
void setViewRoot(EngineView* view, GtkWidget* root);

}  // namespace velmora::engine::detail
