#include "clientcore/core/widgets/page_frame.h"

#include <gtkmm/viewport.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {

ConstrainedContent::ConstrainedContent(Gtk::Widget& child, int maxWidth, bool fillHeight)
    : child_(&child), maxWidth_(std::max(1, maxWidth)), fillHeight_(fillHeight) {
  set_has_window(false);
  set_redraw_on_allocate(false);
  child_->set_parent(*this);
  child_->show();
}

ConstrainedContent::~ConstrainedContent() { on_remove(child_); }

void ConstrainedContent::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (child_) callback(GTK_WIDGET(child_->gobj()), data);
}

void ConstrainedContent::on_add(Gtk::Widget*) {}

void ConstrainedContent::on_remove(Gtk::Widget* child) {
  if (!child || child != child_) return;
  child_->unparent();
  child_ = nullptr;
  queue_resize();
}

GType ConstrainedContent::child_type_vfunc() const { return G_TYPE_NONE; }

Gtk::SizeRequestMode ConstrainedContent::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

int ConstrainedContent::childWidthFor(int width) const {
  int minimum = 0, natural = 0;
  if (child_) child_->get_preferred_width(minimum, natural);
  return std::max(minimum, std::min(width, maxWidth_));
}

void ConstrainedContent::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!child_ || !child_->get_visible()) return;
  child_->get_preferred_width(minimum, natural);
  // The content asks for the full readable width; a narrower window gives it less.
  natural = std::max(minimum, maxWidth_);
}

void ConstrainedContent::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0, ignored = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void ConstrainedContent::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!child_ || !child_->get_visible()) return;
  child_->get_preferred_height_for_width(childWidthFor(width), minimum, natural);
}

void ConstrainedContent::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void ConstrainedContent::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (!child_ || !child_->get_visible()) return;
  const int width = std::min(childWidthFor(allocation.get_width()), std::max(allocation.get_width(), 0));
  int minimum = 0, natural = 0;
  child_->get_preferred_height_for_width(width, minimum, natural);
  const int height = fillHeight_ ? std::max(natural, allocation.get_height()) : natural;
  const int x = allocation.get_x() + std::max(0, (allocation.get_width() - width) / 2);
  child_->size_allocate(Gtk::Allocation(x, allocation.get_y(), width, height));
}

ScrollableCenter::ScrollableCenter(ConstrainedContent& content) : content_(content) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_NONE);
  // Never a stop of Tab itself (GTK stops on a scroller with nothing to focus inside, an invisible one): the
  // controls inside are.
  set_can_focus(false);
  // The viewport gives the frame at least the visible height, so the content is centred in the visible
  // height less the two insets, and scrolls once it is taller than that.
  content_.set_valign(Gtk::ALIGN_CENTER);
  content_.set_margin_top(kInset);
  content_.set_margin_bottom(kInset);
  frame_.pack_start(content_, Gtk::PACK_EXPAND_PADDING);
  add(frame_);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) viewport->set_shadow_type(Gtk::SHADOW_NONE);
  frame_.show_all();
}

GradientBackground::GradientBackground(Gtk::Widget& child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kPageBackground);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
}

}  // namespace velmora::widgets
