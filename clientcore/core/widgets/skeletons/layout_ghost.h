#pragma once

// LayoutGhost: a placeholder of exactly the size of a real view. The real child is laid out but never drawn,
// takes no pointer input or focus and is hidden from assistive technology, so the page keeps the final
// layout while it loads. Over it, inside the padding, the ghost draws either one skeleton line of the given
// height (growing with the desktop's text scaling) at a fraction of the width, at the start and centred
// vertically, or, without a line height, a skeleton block filling the whole area. With `draws` off it draws
// nothing at all and only holds the room (a settings placeholder's slot).
//
// The ghost owns its child and takes part in the shimmer above it.

#include <gtkmm/eventbox.h>

#include <optional>

#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"

namespace velmora::widgets {

struct LayoutGhostOptions {
  std::optional<double> lineHeight;
  double widthFactor = 1;
  double radius = 4;
  Insets padding = {};
  bool draws = true;
};

class LayoutGhost : public Gtk::EventBox {
 public:
  LayoutGhost(Gtk::Widget& child, LayoutGhostOptions options);
  explicit LayoutGhost(Gtk::Widget& child) : LayoutGhost(child, LayoutGhostOptions{}) {}

  // What the ghost draws now, in its own coordinates (empty when it draws nothing).
  std::vector<SkeletonShape> shapes() const;
  const ShimmerLink& link() const { return link_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  LayoutGhostOptions options_;
  ShimmerLink link_;
};

}  // namespace velmora::widgets
