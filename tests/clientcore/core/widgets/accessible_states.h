#pragma once

// What assistive technology reads of a widget: its role, its states and whether it offers an action.

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <string>
#include <vector>

namespace velmora::testing {

inline AtkObject* accessibleOf(Gtk::Widget& widget) {
  return gtk_widget_get_accessible(GTK_WIDGET(widget.gobj()));
}

inline AtkRole roleOf(Gtk::Widget& widget) { return atk_object_get_role(accessibleOf(widget)); }

inline bool hasState(Gtk::Widget& widget, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(accessibleOf(widget));
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

inline int childNodes(Gtk::Widget& widget) {
  return atk_object_get_n_accessible_children(accessibleOf(widget));
}

inline std::string descriptionOf(Gtk::Widget& widget) {
  const char* text = atk_object_get_description(accessibleOf(widget));
  return text ? text : "";
}

// The node's children as "<role>: <name>", each checked to name the node as its parent at its index.
inline std::vector<std::string> childSummaries(Gtk::Widget& widget) {
  AtkObject* node = accessibleOf(widget);
  std::vector<std::string> out;
  const int count = atk_object_get_n_accessible_children(node);
  for (int i = 0; i < count; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(node, i);
    if (!child) {
      out.push_back("(missing)");
      continue;
    }
    const char* name = atk_object_get_name(child);
    std::string summary =
        std::string(atk_role_get_name(atk_object_get_role(child))) + ": " + (name ? name : "");
    if (atk_object_get_parent(child) != node || atk_object_get_index_in_parent(child) != i)
      summary += " (not under its row)";
    out.push_back(summary);
    g_object_unref(child);
  }
  return out;
}

// Runs the node's first action ("click"), as a screen reader does.
inline bool doAction(Gtk::Widget& widget) {
  AtkObject* accessible = accessibleOf(widget);
  return ATK_IS_ACTION(accessible) && atk_action_do_action(ATK_ACTION(accessible), 0);
}

}  // namespace velmora::testing
