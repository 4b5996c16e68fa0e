#pragma once

// The loading shimmer. ShimmerLoading drives one highlight sweep for every skeleton block below it: a phase
// from 0 to 1 every 1500 ms on the frame clock, while it is enabled, shown, and the desktop has animations
// on. A block (ShimmerBlock, and the skeleton text lines) finds the nearest ShimmerLoading above it by itself
// and paints its grey shapes with the band of the current phase laid over them; without a running shimmer
// above (none at all, disabled, or animations off) a block is drawn static. On each tick only the blocks
// repaint, all in step.
//
// The sweep over a block of width W at phase t: v = 2t - 0.5, a linear gradient from the centre of the start
// edge to the centre of the end edge (right to left in right-to-left text) with stops v - 0.3, v and v + 0.3
// clamped to 0..1, coloured ink at 8 %, highlight, ink at 8 %, composed atop the block's own pixels, so it
// tints only the shapes.
//
// The ink of skeletons is the palette's shimmerBase in the dark theme. shimmerBase is white in the light
// palette too, which would leave white shapes on the light theme's white cards and near-white pages, so there
// the ink is textPrimary at the same opacities. The highlight is the page background: fillSubtle, the neutral
// fill, is the very colour of the ink at 8 % in the dark palette and next to it in the light one, so a band
// of it would never show; the background washes the shapes as the band passes, in both palettes.

// A ShimmerLoading owns its child and its frame loop; blocks and scope forget each other when either goes.

#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>

#include <chrono>
#include <optional>
#include <vector>

#include "clientcore/core/theme/argb.h"
#include "clientcore/core/widgets/frame_loop.h"

namespace velmora::widgets {

class ShimmerLoading;

// The link of one block to the shimmer above it, kept current as the block moves in the widget tree.
class ShimmerLink {
 public:
  explicit ShimmerLink(Gtk::Widget& block);
  ~ShimmerLink();
  ShimmerLink(const ShimmerLink&) = delete;
  ShimmerLink& operator=(const ShimmerLink&) = delete;

  // The shimmer above, or null.
  ShimmerLoading* scope() const { return scope_; }
  // The phase the block paints with, or nothing when it is drawn static.
  std::optional<double> sweepPhase() const;
  // Finds the shimmer above again (a block calls it as it draws, since GTK tells a widget only when its
  // window changes, not when it moves inside a tree that is not in a window yet).
  void relink();

 private:
  friend class ShimmerLoading;

  Gtk::Widget& block_;
  ShimmerLoading* scope_ = nullptr;
  sigc::connection hierarchy_;
};

class ShimmerLoading : public Gtk::EventBox {
 public:
  static constexpr std::chrono::milliseconds kPeriod{1500};

  explicit ShimmerLoading(Gtk::Widget& child, bool enabled = true);
  ~ShimmerLoading() override;

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Whether the blocks below show the sweep: enabled, and the desktop has animations on.
  bool active() const;
  double phase() const { return loop_.phase(); }
  const FrameLoop& loop() const { return loop_; }
  std::size_t blockCount() const { return blocks_.size(); }

  // The nearest ShimmerLoading above `widget` (itself excluded), or null.
  static ShimmerLoading* scopeOf(const Gtk::Widget& widget);

 protected:
  // For composite skeletons that build their child after the scope exists.
  explicit ShimmerLoading(bool enabled = true);

 private:
  friend class ShimmerLink;
  void attach(ShimmerLink& link);
  void detach(ShimmerLink& link);
  void repaintBlocks();
  void watchSettings();

  bool enabled_;
  std::vector<ShimmerLink*> blocks_;
  Glib::RefPtr<Gtk::Settings> settings_;
  sigc::connection animations_;
  sigc::connection screen_;
  FrameLoop loop_;
};

// One rounded rectangle of a block, in the block's coordinates; a circle is a square with half its side as
// radius.
struct SkeletonShape {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double radius = 0;
};

// The colour skeletons are drawn in (at 18 % for blocks, 5 % for their cards, 8 % in the sweep).
theme::Argb skeletonInk(const Gtk::Widget& widget);
// Paints `shapes` in the skeleton fill (the ink at 18 %) and, when `phase` is given, the sweep over the
// block's bounds atop them.
void paintSkeletonShapes(const Cairo::RefPtr<Cairo::Context>& cr, const Gtk::Widget& block,
                         const std::vector<SkeletonShape>& shapes, std::optional<double> phase);
// The three stops (offset 0..1) of the sweep at phase t, before the direction of the text is applied.
std::vector<double> shimmerStops(double t);

// A block: grey shapes that take part in the shimmer above them. Subclasses say which shapes they paint.
class ShimmerBlock : public Gtk::DrawingArea {
 public:
  ShimmerBlock();
  const ShimmerLink& link() const { return link_; }

 protected:
  virtual std::vector<SkeletonShape> shapes() const = 0;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ShimmerLink link_;
};

}  // namespace velmora::widgets
