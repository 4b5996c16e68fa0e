/*
 * Connects skeleton blocks to the ShimmerLoading above them and paints both the static shapes and
 * the moving band. A link finds its scope by walking up the parents, enters itself in the scope's
 * block list, and looks again when the hierarchy changes and when its block draws. The frame loop
 * only queues redraws; the phase is read later, in on_draw, through sweepPhase. Scope and links
 * hold plain pointers to each other, so each destructor has to clear the other side.
 */
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

// Adds one closed outline to the current path. The radius is limited to half the shorter side, so
// a 40 by 4 bar with radius 4 is drawn with 2. Without begin_new_sub_path, cairo would join the
// previous shape to this one with a line.
void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, const SkeletonShape& s) {
  const double r = std::clamp(s.radius, 0.0, std::min(s.width, s.height) / 2);
  cr->begin_new_sub_path();
  cr->arc(s.x + s.width - r, s.y + r, r, -M_PI / 2, 0);
  cr->arc(s.x + s.width - r, s.y + s.height - r, r, 0, M_PI / 2);
  cr->arc(s.x + r, s.y + s.height - r, r, M_PI / 2, M_PI);
  cr->arc(s.x + r, s.y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a());
}

}  // namespace

ShimmerLink::ShimmerLink(Gtk::Widget& block) : block_(block) {
  hierarchy_ = block_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { relink(); });
  relink();
}

// Disconnecting first matters because the handler captures this link.
ShimmerLink::~ShimmerLink() {
  hierarchy_.disconnect();
  if (scope_) scope_->detach(*this);
}

// The early return keeps a link from being listed twice, and keeps the call in on_draw from
// queueing another draw every time.
void ShimmerLink::relink() {
  ShimmerLoading* next = ShimmerLoading::scopeOf(block_);
  if (next == scope_) return;
  if (scope_) scope_->detach(*this);
  scope_ = next;
  if (scope_) scope_->attach(*this);
  block_.queue_draw();
}

std::optional<double> ShimmerLink::sweepPhase() const {
  if (!scope_ || !scope_->active()) return std::nullopt;
  return scope_->phase();
}

ShimmerLoading::ShimmerLoading(Gtk::Widget& child, bool enabled) : ShimmerLoading(enabled) {
  add(child);
  child.show();
}

// loop_ is the last member, so it is destroyed before the block list its callback walks.
ShimmerLoading::ShimmerLoading(bool enabled)
    : enabled_(enabled), loop_(*this, kPeriod, [this](double) { repaintBlocks(); }) {
  set_visible_window(false);
  screen_ = signal_screen_changed().connect([this](const Glib::RefPtr<Gdk::Screen>&) { watchSettings(); });
  watchSettings();
  loop_.setWanted(enabled_);
}

// The child widgets can outlive this body, so their links lose their scope here; otherwise their
// destructors would call detach on a destroyed object.
ShimmerLoading::~ShimmerLoading() {
  animations_.disconnect();
  screen_.disconnect();
  for (ShimmerLink* link : blocks_) link->scope_ = nullptr;
  blocks_.clear();
}

// The settings belong to a screen, so this runs again on a screen change and drops the old
// connection first. Blocks ask active() as they draw, so a changed animation setting needs only a
// repaint.
void ShimmerLoading::watchSettings() {
  animations_.disconnect();
  settings_ = get_settings();
  if (settings_)
    animations_ =
        settings_->property_gtk_enable_animations().signal_changed().connect([this] { repaintBlocks(); });
}

void ShimmerLoading::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  loop_.setWanted(enabled_);
  // A stopped loop brings no more ticks, so without this repaint the last band would stay on the
  // blocks.
  repaintBlocks();
}

bool ShimmerLoading::active() const { return enabled_ && !theme::reducedMotion(*this); }

ShimmerLoading* ShimmerLoading::scopeOf(const Gtk::Widget& widget) {
  for (GtkWidget* w = gtk_widget_get_parent(const_cast<GtkWidget*>(widget.gobj())); w;
       w = gtk_widget_get_parent(w)) {
    // The lookup gives null for a GTK widget that has no C++ wrapper, and the cast passes that on,
    // so such parents are skipped.
    if (auto* scope = dynamic_cast<ShimmerLoading*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(w))))
      return scope;
  }
  return nullptr;
}

void ShimmerLoading::attach(ShimmerLink& link) { blocks_.push_back(&link); }

void ShimmerLoading::detach(ShimmerLink& link) { std::erase(blocks_, &link); }

void ShimmerLoading::repaintBlocks() {
  // queue_draw does not draw at once, so no relink can change the list during this loop.
  for (ShimmerLink* link : blocks_) link->block_.queue_draw();
}

theme::Argb skeletonInk(const Gtk::Widget& widget) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(widget);
  return theme::AppTheme::brightnessOf(widget) == theme::Brightness::dark ? colors.shimmerBase
                                                                          : colors.textPrimary;
}

// At t = 0.5 the stops are 0.2, 0.5 and 0.8. Up to t = 0.1 all three are 0 and from t = 0.9 all
// are 1, so the band is out of sight when the phase wraps.
std::vector<double> shimmerStops(double t) {
  const double v = 2 * t - 0.5;
  return {std::clamp(v - 0.3, 0.0, 1.0), std::clamp(v, 0.0, 1.0), std::clamp(v + 0.3, 0.0, 1.0)};
}

void paintSkeletonShapes(const Cairo::RefPtr<Cairo::Context>& cr, const Gtk::Widget& block,
                         const std::vector<SkeletonShape>& shapes, std::optional<double> phase) {
  if (shapes.empty()) return;
  const theme::AppColors& colors = theme::AppTheme::colorsOf(block);
  cr->save();
  // The group starts out transparent, so the ATOP step below meets only the shapes and not what is
  // already drawn behind the block.
  cr->push_group();
  for (const SkeletonShape& shape : shapes) roundedRectangle(cr, shape);
  const theme::Argb ink = skeletonInk(block);
  setSource(cr, ink.withOpacity(0.18));
  cr->fill();
  if (phase) {
    // At least 1, so that the gradient never has zero length.
    const double width = std::max(1, block.get_allocated_width());
    const double middle = block.get_allocated_height() / 2.0;
    const bool rtl = block.get_direction() == Gtk::TEXT_DIR_RTL;
    auto sweep = rtl ? Cairo::LinearGradient::create(width, middle, 0, middle)
                     : Cairo::LinearGradient::create(0, middle, width, middle);
    const theme::Argb base = ink.withOpacity(0.08);
    const std::vector<double> stops = shimmerStops(*phase);
    const theme::Argb tones[] = {base, colors.background, base};
    for (std::size_t i = 0; i < stops.size(); ++i)
      sweep->add_color_stop_rgba(stops[i], tones[i].r(), tones[i].g(), tones[i].b(), tones[i].a());
    cr->set_operator(Cairo::OPERATOR_ATOP);
    cr->set_source(sweep);
    cr->paint();
  }
  cr->pop_group_to_source();
  cr->paint();
  cr->restore();
}

ShimmerBlock::ShimmerBlock() : link_(*this) { hideFromAssistiveTechnology(*this); }

bool ShimmerBlock::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  link_.relink();
  paintSkeletonShapes(cr, *this, shapes(), link_.sweepPhase());
  return true;
}

}  // namespace velmora::widgets
