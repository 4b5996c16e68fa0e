#pragma once

// DialogLayers: the overlay inside RouterView that holds the root navigator's dialogs presented as layers
// (DialogPresentation::kLayer) above the pages. Each layer covers the whole view; the newest is on top.
//
// While a layer is open it is modal within the window: the pages below get no pointer input (an overlay
// child has an input window of its own), keyboard focus moves into the top layer when it opens and Tab stays
// inside it, and Escape asks for the top layer to close when it allows that, also while nothing in the window
// has the focus (the focused button went with a rebuilt body: the key then goes to the top layer first, which
// may keep it, as a layer held open does). When a layer goes, the focus
// returns to the widget that had it before the layer opened, if that widget still exists.
//
// The view owns this widget; the layers' contents are managed widgets owned by it. A layer is hidden at once
// when it closes and destroyed from an idle callback, since the close usually comes from a handler of its own
// content.

#include <gtk/gtk.h>
#include <gtkmm/overlay.h>
#include <sigc++/connection.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::engine {

class DialogLayers : public Gtk::Overlay {
 public:
  // `escape` is called with the id of the top layer when Escape reaches the layers and that layer closes on
  // Escape.
  explicit DialogLayers(std::function<void(std::uint64_t id)> escape);
  DialogLayers(const DialogLayers&) = delete;
  DialogLayers& operator=(const DialogLayers&) = delete;
  ~DialogLayers() override;

  // Shows `content` (a managed widget) as the new top layer and moves the focus into it.
  void push(std::uint64_t id, Gtk::Widget& content, bool closesOnEscape);
  // Hides and drops the layer; false when there is none of that id.
  bool drop(std::uint64_t id);
  Gtk::Widget* layer(std::uint64_t id) const;
  bool empty() const { return layers_.empty(); }

 protected:
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  struct Layer {
    std::uint64_t id = 0;
    Gtk::Widget* content = nullptr;
    bool closesOnEscape = true;
    // The widget that had the focus before the layer opened, cleared by GObject when it goes.
    GtkWidget* previousFocus = nullptr;
    ~Layer();
  };

  // A key pressed in the window while nothing has the focus.
  bool keyWithoutFocus(GdkEventKey* event);

  std::function<void(std::uint64_t)> escape_;
  sigc::connection windowKeys_;
  // Held by pointer: GObject's weak pointer refers to the field, which must not move.
  std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace velmora::engine
