/*
 * Turns drags that end on a widget into DropEvents. The constructor registers the accepted formats
 * and the signal handlers; a drop then reaches onDataReceived, which picks deliverUris or
 * deliverText by the info value, and these emit on drops_. The handlers hold a bare pointer to
 * this object, so they are disconnected when either the widget or this object goes.
 */
#include "plugins/clipboard/gtk_drop_target.h"

namespace velmora::plugins {
namespace {
constexpr guint kUriTarget = 1;
constexpr guint kTextTarget = 2;
}  // namespace

using engine::platform::DropEvent;

GtkDropTarget::GtkDropTarget(GtkWidget* widget) : widget_(widget) {
  // With these defaults GTK itself highlights the widget, requests the data and finishes the drag,
  // so the handler only has to read what arrives.
  gtk_drag_dest_set(widget_, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, kUriTarget);  // first: preferred when a drag offers both
  gtk_target_list_add_text_targets(targets, kTextTarget);
  gtk_drag_dest_set_target_list(widget_, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(widget_, "drag-data-received", G_CALLBACK(&GtkDropTarget::onDataReceived), this);
  g_signal_connect(widget_, "destroy", G_CALLBACK(&GtkDropTarget::onWidgetDestroyed), this);
}

GtkDropTarget::~GtkDropTarget() {
  // Null once the widget has been destroyed; nothing is left to undo then.
  if (!widget_) return;
  g_signal_handlers_disconnect_by_data(widget_, this);
  gtk_drag_dest_unset(widget_);
}

void GtkDropTarget::onWidgetDestroyed(GtkWidget*, gpointer self) {
  auto* target = static_cast<GtkDropTarget*>(self);
  g_signal_handlers_disconnect_by_data(target->widget_, target);
  target->widget_ = nullptr;
}

void GtkDropTarget::onDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                                   guint info, guint, gpointer self) {
  auto* target = static_cast<GtkDropTarget*>(self);
  if (info == kUriTarget) {
    gchar** uris = gtk_selection_data_get_uris(data);
    std::vector<std::string> list;
    // The array is null when the data holds no URIs; the list then stays empty and deliverUris
    // announces nothing.
    for (gchar** uri = uris; uri && *uri; ++uri) list.emplace_back(*uri);
    g_strfreev(uris);
    target->deliverUris(list, x, y);
  } else if (info == kTextTarget) {
    guchar* text = gtk_selection_data_get_text(data);
    if (text) target->deliverText(reinterpret_cast<const char*>(text), x, y);
    g_free(text);
  }
}

void GtkDropTarget::deliverUris(const std::vector<std::string>& uris, int x, int y) {
  DropEvent event;
  event.kind = DropEvent::Kind::files;
  event.x = x;
  event.y = y;
  for (const auto& uri : uris) {
    if (uri.empty()) continue;
    event.uris.push_back(uri);
    // Only file URIs yield a path. Dropping one file and one web address gives two uris but one
    // path, so the two lists must not be matched by index.
    if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      event.paths.emplace_back(path);
      g_free(path);
    }
  }
  if (event.uris.empty()) return;
  drops_.emit(event);
}

void GtkDropTarget::deliverText(const std::string& text, int x, int y) {
  if (text.empty()) return;
  DropEvent event;
  event.kind = DropEvent::Kind::text;
  event.text = text;
  event.x = x;
  event.y = y;
  drops_.emit(event);
}

}  // namespace velmora::plugins
