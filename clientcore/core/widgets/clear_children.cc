#include "clientcore/core/widgets/clear_children.h"

#include <gtk/gtk.h>

#include <vector>

namespace velmora::widgets {

void clear(Gtk::Container& container) {
  GtkWidget* const self = GTK_WIDGET(container.gobj());
  // Held until each has been dealt with: a destroy handler may take a sibling away, which then leaves its
  // object (no longer in the container) rather than freed memory behind.
  std::vector<GtkWidget*> children;
  for (Gtk::Widget* child : container.get_children())
    children.push_back(GTK_WIDGET(g_object_ref(child->gobj())));
  for (GtkWidget* child : children) {
    if (gtk_widget_get_parent(child) == self) {
      Gtk::Widget* wrapper = Glib::wrap(child);
      // gtkmm's own mark of a widget that its container owns (Gtk::manage, or made by GTK).
      if (wrapper->is_managed_()) {
        gtk_widget_destroy(child);
      } else {
        container.remove(*wrapper);
      }
    }
    g_object_unref(child);
  }
}

}  // namespace velmora::widgets
