/*
 * Writes names, descriptions, roles and ids onto the ATK object behind a GTK widget, and keeps two
 * private marks on the widget itself as GObject data: the inner node that stands for a composite,
 * and whether a text stays in its row. Only setAutomationId goes through accessibleNodeOf; names,
 * descriptions and roles land on the very widget passed in. A composite therefore needs
 * setAccessibleNode before setAutomationId, or the id goes to the composite's own accessible.
 */
#include "clientcore/core/widgets/accessibility.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace velmora::widgets {
namespace {

AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())); }

GQuark nodeQuark() {
  static const GQuark quark = g_quark_from_static_string("velmora-accessible-node");
  return quark;
}

GQuark keptQuark() {
  static const GQuark quark = g_quark_from_static_string("velmora-kept-in-accessible-row");
  return quark;
}

}  // namespace

void setAutomationId(Gtk::Widget& widget, const std::string& id) {
  widget.set_name(id);
  atk_object_set_accessible_id(accessibleOf(accessibleNodeOf(widget)), id.c_str());
}

Gtk::Widget* findByAutomationId(Gtk::Widget& root, const std::string& id) {
  // Compares the widget name, which setAutomationId puts on the composite and not on its node, so
  // the composite is what comes back. The walk is depth first, and with duplicate ids the first
  // match wins.
  if (root.get_name() == id) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Widget* found = findByAutomationId(*child, id)) return found;
    }
  }
  return nullptr;
}

void setAccessibleDescription(Gtk::Widget& widget, const std::string& description) {
  atk_object_set_description(accessibleOf(widget), description.c_str());
}

void setAccessibleNode(Gtk::Widget& composite, Gtk::Widget& node) {
  // A weak reference: a node taken out of its composite and destroyed leaves the composite as its own node.
  auto* ref = g_new0(GWeakRef, 1);
  // The composite's data owns this heap block: naming another node, or destroying the composite,
  // runs the callback below, which clears and frees it.
  g_weak_ref_init(ref, node.gobj());
  g_object_set_qdata_full(G_OBJECT(composite.gobj()), nodeQuark(), ref, [](gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(weak);
    g_free(weak);
  });
}

Gtk::Widget& accessibleNodeOf(Gtk::Widget& widget) {
  auto* ref = static_cast<GWeakRef*>(g_object_get_qdata(G_OBJECT(widget.gobj()), nodeQuark()));
  if (!ref) return widget;
  auto* node = static_cast<GtkWidget*>(g_weak_ref_get(ref));
  if (!node) return widget;
  Gtk::Widget* wrapped = Glib::wrap(node);
  // g_weak_ref_get handed out a strong reference; without this release each lookup would keep the
  // node alive for good.
  g_object_unref(node);
  return wrapped ? *wrapped : widget;
}

void keepInAccessibleRow(Gtk::Widget& widget) {
  g_object_set_qdata(G_OBJECT(widget.gobj()), keptQuark(), GINT_TO_POINTER(1));
}

bool keptInAccessibleRow(Gtk::Widget& widget) {
  return g_object_get_qdata(G_OBJECT(widget.gobj()), keptQuark()) != nullptr;
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  atk_object_set_name(accessibleOf(widget), name.c_str());
}

void markHeading(Gtk::Widget& widget) {
  AtkObject* accessible = accessibleOf(widget);
  atk_object_set_role(accessible, ATK_ROLE_HEADING);
  // A heading made of a box around its title reads as that title, not as an empty heading.
  if (dynamic_cast<Gtk::Label*>(&widget)) return;
  const char* name = atk_object_get_name(accessible);
  // A name that is already there wins. Otherwise the label texts are joined once, in child order
  // and without empty ones ("Privacy", "" and "Beta" give "Privacy Beta"); a label changed later
  // does not update the name.
  if (name && *name) return;
  std::string text;
  std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& at) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&at)) {
      if (!label->get_text().empty()) text += (text.empty() ? "" : " ") + std::string(label->get_text());
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&at))
      for (Gtk::Widget* child : container->get_children()) collect(*child);
  };
  collect(widget);
  if (!text.empty()) atk_object_set_name(accessible, text.c_str());
}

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
