#include "clientcore/core/widgets/accessibility.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

namespace velmora::widgets {
namespace {

AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())); }

}  // namespace

void setAutomationId(Gtk::Widget& widget, const std::string& id) {
  widget.set_name(id);
  atk_object_set_accessible_id(accessibleOf(widget), id.c_str());
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  atk_object_set_name(accessibleOf(widget), name.c_str());
}

void markHeading(Gtk::Widget& widget) { atk_object_set_role(accessibleOf(widget), ATK_ROLE_HEADING); }

void markLiveRegion(Gtk::Widget& widget, bool assertive) {
  AtkObject* accessible = accessibleOf(widget);
  atk_object_set_role(accessible, assertive ? ATK_ROLE_ALERT : ATK_ROLE_NOTIFICATION);
}

void markDialog(Gtk::Widget& widget, const std::string& title) {
  AtkObject* accessible = accessibleOf(widget);
  atk_object_set_role(accessible, ATK_ROLE_DIALOG);
  if (!title.empty()) atk_object_set_name(accessible, title.c_str());
}

void hideFromAssistiveTechnology(Gtk::Widget& widget) {
  AtkObject* accessible = accessibleOf(widget);
  atk_object_set_role(accessible, ATK_ROLE_REDUNDANT_OBJECT);
  atk_object_set_name(accessible, "");
}

void markLink(Gtk::Widget& widget) { atk_object_set_role(accessibleOf(widget), ATK_ROLE_LINK); }

}  // namespace velmora::widgets
