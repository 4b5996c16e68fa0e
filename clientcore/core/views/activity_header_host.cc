#include "clientcore/core/views/activity_header_host.h"

#include <gtkmm/widget.h>

namespace velmora::widgets {
namespace {

// The host of a marked widget, found from any widget inside it.
const char* const kHostKey = "velmora-activity-header-host";

}  // namespace

ActivityHeaderHost* ActivityHeaderHost::of(Gtk::Widget& widget) {
  for (GtkWidget* w = widget.gobj(); w; w = gtk_widget_get_parent(w)) {
    if (auto* host = static_cast<ActivityHeaderHost*>(g_object_get_data(G_OBJECT(w), kHostKey))) return host;
  }
  return nullptr;
}

void ActivityHeaderHost::markHost(Gtk::Widget& widget) {
  g_object_set_data(G_OBJECT(widget.gobj()), kHostKey, this);
}

void ActivityHeaderHost::unmarkHost(Gtk::Widget& widget) {
  if (widget.gobj()) g_object_set_data(G_OBJECT(widget.gobj()), kHostKey, nullptr);
}

}  // namespace velmora::widgets
