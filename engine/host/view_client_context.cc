/*
 * Passes root changes on to the view and looks up the window that currently holds it.
 */
#include "engine/host/view_client_context.h"

#include <utility>

#include "engine/host/engine_view_private.h"

namespace velmora::engine {

ViewClientContext::ViewClientContext(EngineView* view, std::vector<std::string> entryArguments,
                                     std::shared_ptr<PlatformServices> services)
    : view_(view), entryArguments_(std::move(entryArguments)), services_(std::move(services)) {}

void ViewClientContext::setRoot(GtkWidget* root) { detail::setViewRoot(view_, root); }

GtkWindow* ViewClientContext::window() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // For a view outside any window, GTK returns the topmost ancestor, possibly the view itself, so
  // the result must be checked before the cast.
  if (!gtk_widget_is_toplevel(toplevel) || !GTK_IS_WINDOW(toplevel)) return nullptr;
  return GTK_WINDOW(toplevel);
}

}  // namespace velmora::engine
