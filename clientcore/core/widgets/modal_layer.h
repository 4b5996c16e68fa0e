#pragma once

// ModalLayer: what every dialog and sheet of the kit is on screen: the palette's barrier over the whole
// window and one panel placed on it, either centred (a dialog, or a sheet in a wide window) or along the
// bottom edge (a sheet in a compact window). It is the content of a root-navigator dialog presented as a
// layer (engine::DialogPresentation::kLayer), so it lives inside the main window above the pages.
//
// A press on the barrier closes the dialog without result when the layer allows it; a bottom panel also
// closes when it is dragged down by more than a quarter of its height. Content that must not be closed for a
// while (a confirmation on its way) holds the layer open meanwhile. The layer fades in (the bottom panel
// rises from the edge) over the design's motion, or appears at once with reduced motion.
//
// The root navigator's view owns the layer (it is the dialog's managed content); the layer owns the panel.

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>

#include <memory>
#include <optional>

#include "clientcore/core/widgets/motion.h"
#include "clientcore/core/widgets/placement_box.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::widgets {

struct ModalPlacement {
  enum class Edge { centre, bottom };
  Edge edge = Edge::centre;
  // Largest panel width.
  int maxWidth = 520;
  // Space kept free between a centred panel and the window's edges.
  int inset = 24;
  // Largest panel height as a share of the window's height (none: the window less the insets).
  std::optional<double> maxHeightFactor;
};

// The rectangle of a panel in a layer of `layerWidth` x `layerHeight` whose content asks for `natural`
// (and at least `minimum`) height at the panel's width; `lift` moves a bottom panel down by that many
// pixels (0 when it sits in place). Pure.
Gdk::Rectangle modalPanelRect(const ModalPlacement& placement, int layerWidth, int layerHeight,
                              int minimumWidth,
                              const std::function<std::pair<int, int>(int width)>& heightForWidth,
                              int lift = 0);

class ModalLayer : public Gtk::EventBox {
 public:
  ModalLayer(ModalPlacement placement, Gtk::Widget& panel, bool barrierDismissible,
             engine::DialogHandle handle);
  ~ModalLayer() override;

  // The layer that shows `content`, if any.
  static ModalLayer* of(Gtk::Widget& content);

  Gtk::Widget& panel() { return panel_; }
  // While held open (a sheet waits for an answer it must show), a press on the barrier, a drag down and
  // Escape leave the layer where it is.
  void holdOpen(bool held) { heldOpen_ = held; }
  bool heldOpen() const { return heldOpen_; }
  const ModalPlacement& placement() const { return placement_; }
  // Makes `handle` a place to drag a bottom panel down from (its handle bar and title row).
  void addDragHandle(Gtk::Widget& handle);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void on_map() override;

 private:
  void dragged(double dy);
  void released(double dy);

  ModalPlacement placement_;
  Gtk::Widget& panel_;
  bool barrierDismissible_;
  bool heldOpen_ = false;
  engine::DialogHandle handle_;
  PlacementBox box_;
  int lift_ = 0;
  int dragOffset_ = 0;
  bool opened_ = false;
  std::vector<Glib::RefPtr<Gtk::GestureDrag>> drags_;
  Motion appear_;
};

}  // namespace velmora::widgets
