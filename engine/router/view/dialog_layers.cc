/*
 * Keeps modal layers over the base child; the back of layers_ is the top one, which gets Tab and
 * Escape. push() saves the focused widget, adds the content and moves the focus in; drop() undoes
 * this. Keys arrive at on_key_press_event() from the focused widget's ancestors, or through
 * keyWithoutFocus() when nothing has the focus. Escape only asks through escape_: the layer stays
 * until drop() is called.
 */
#include "engine/router/view/dialog_layers.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

namespace velmora::engine {

DialogLayers::DialogLayers(std::function<void(std::uint64_t)> escape) : escape_(std::move(escape)) {}

DialogLayers::~DialogLayers() { windowKeys_.disconnect(); }

DialogLayers::Layer::~Layer() {
  // Null once GObject has cleared it; otherwise the registration must go, or GObject would later
  // write into the freed field.
  if (previousFocus)
    g_object_remove_weak_pointer(G_OBJECT(previousFocus), reinterpret_cast<gpointer*>(&previousFocus));
}

void DialogLayers::push(std::uint64_t id, Gtk::Widget& content, bool closesOnEscape) {
  auto layer = std::make_unique<Layer>();
  layer->id = id;
  layer->content = &content;
  layer->closesOnEscape = closesOnEscape;
  // Read before the content is added, since the focus moves into it below.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window && window->get_focus()) {
    layer->previousFocus = GTK_WIDGET(window->get_focus()->gobj());
    g_object_add_weak_pointer(G_OBJECT(layer->previousFocus),
                              reinterpret_cast<gpointer*>(&layer->previousFocus));
  }
  layers_.push_back(std::move(layer));
  // Connected once, by the first push that finds a window; false runs it before the window's own
  // key handling.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window && !windowKeys_.connected()) {
    windowKeys_ =
        window->signal_key_press_event().connect(sigc::mem_fun(*this, &DialogLayers::keyWithoutFocus), false);
  }
  content.set_halign(Gtk::ALIGN_FILL);
  content.set_valign(Gtk::ALIGN_FILL);
  add_overlay(content);
  content.show();
  // Content that placed the focus itself (an entry that asks for it) keeps it.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (!focus || (focus != &content && !focus->is_ancestor(content)))
    content.child_focus(Gtk::DIR_TAB_FORWARD);
}

bool DialogLayers::drop(std::uint64_t id) {
  const auto found =
      std::find_if(layers_.begin(), layers_.end(), [id](const auto& l) { return l->id == id; });
  if (found == layers_.end()) return false;
  std::unique_ptr<Layer> gone = std::move(*found);
  const bool wasTop = found + 1 == layers_.end();
  layers_.erase(found);
  gone->content->hide();
  // Closing a lower layer leaves the focus alone. If layer 1 and then layer 2 go at once, a widget
  // of 1 saved by 2 is still alive but hidden, so the mapped test skips it.
  if (wasTop && gone->previousFocus && gtk_widget_get_mapped(gone->previousFocus)) {
    gtk_widget_grab_focus(gone->previousFocus);
  }
  // gtkmm keeps a managed widget alive when it is only removed; destroying it removes and deletes it.
  // The reference keeps the widget's object valid for the idle even when the layers go first.
  GtkWidget* content = GTK_WIDGET(g_object_ref(gone->content->gobj()));
  Glib::signal_idle().connect_once([content] {
    gtk_widget_destroy(content);
    g_object_unref(content);
  });
  return true;
}

Gtk::Widget* DialogLayers::layer(std::uint64_t id) const {
  const auto found =
      std::find_if(layers_.begin(), layers_.end(), [id](const auto& l) { return l->id == id; });
  return found == layers_.end() ? nullptr : (*found)->content;
}

bool DialogLayers::on_focus(Gtk::DirectionType direction) {
  if (layers_.empty()) return Gtk::Overlay::on_focus(direction);
  return layers_.back()->content->child_focus(direction);
}

bool DialogLayers::keyWithoutFocus(GdkEventKey* event) {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // With a focused widget the key takes its normal route; handling it here as well would deliver
  // it twice.
  if (layers_.empty() || !window || window->get_focus() || !get_mapped()) return false;
  // What the focus chain would have reached: the top layer's content, then the layers themselves.
  Gtk::Widget& top = *layers_.back()->content;
  if (top.get_realized() && gtk_widget_event(GTK_WIDGET(top.gobj()), reinterpret_cast<GdkEvent*>(event)))
    return true;
  return on_key_press_event(event);
}

bool DialogLayers::on_key_press_event(GdkEventKey* event) {
  if (!layers_.empty() && event->keyval == GDK_KEY_Escape) {
    const Layer& top = *layers_.back();
    // The callback may lead to drop(), which frees this Layer, so top is not read afterwards.
    // Escape is consumed even when the layer stays open.
    if (top.closesOnEscape) escape_(top.id);
    return true;
  }
  return Gtk::Overlay::on_key_press_event(event);
}

}  // namespace velmora::engine
