/*
 * Places two child widgets side by side, parted by a 1-px line, and holds them as bare pointers
 * that go null when a child is removed. A change of fold only stores the position and queues a
 * resize. The next allocation works out the band from it, or the flex shares when there is no
 * band, and records where the line goes for the drawing that follows.
 */
#include "clientcore/core/adaptive/fold_split.h"

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_theme.h"

namespace velmora::adaptive {

// Flex factors below 1 count as 1, so the sum that on_size_allocate divides by is at least 2.
FoldSplit::FoldSplit(Gtk::Widget& start, Gtk::Widget& end, int startFlex, int endFlex)
    : start_(&start), end_(&end), startFlex_(std::max(1, startFlex)), endFlex_(std::max(1, endFlex)) {
  set_has_window(false);
  start_->set_parent(*this);
  end_->set_parent(*this);
  start_->show();
  end_->show();
}

FoldSplit::~FoldSplit() {
  on_remove(start_);
  on_remove(end_);
}

void FoldSplit::setVerticalFold(std::optional<double> windowX) {
  fold_ = windowX;
  queue_resize();
}

void FoldSplit::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (start_) callback(GTK_WIDGET(start_->gobj()), data);
  if (end_) callback(GTK_WIDGET(end_->gobj()), data);
}

void FoldSplit::on_add(Gtk::Widget*) {}

void FoldSplit::on_remove(Gtk::Widget* child) {
  if (child && child == start_) {
    // Cleared before unparent, so a forall during the removal no longer visits this child and a
    // second removal does nothing.
    start_ = nullptr;
    child->unparent();
  } else if (child && child == end_) {
    end_ = nullptr;
    child->unparent();
  }
}

void FoldSplit::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int sMin = 0, sNat = 0, eMin = 0, eNat = 0;
  if (start_) start_->get_preferred_width(sMin, sNat);
  if (end_) end_->get_preferred_width(eMin, eNat);
  minimum = sMin + eMin + 1;
  natural = sNat + eNat + 1;
}

void FoldSplit::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int sMin = 0, sNat = 0, eMin = 0, eNat = 0;
  if (start_) start_->get_preferred_height(sMin, sNat);
  if (end_) end_->get_preferred_height(eMin, eNat);
  minimum = std::max(sMin, eMin);
  natural = std::max(sNat, eNat);
}

void FoldSplit::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (!start_ || !end_) return;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  Gtk::Widget* left = rtl ? end_ : start_;
  Gtk::Widget* right = rtl ? start_ : end_;
  const int width = allocation.get_width();
  const int height = allocation.get_height();
  band_.reset();
  if (fold_) {
    int viewLeft = 0, y = 0;
    Gtk::Widget* top = get_toplevel();
    // The fold is in window coordinates, so the view's left edge is needed in them too.
    if (top && top->get_is_toplevel()) translate_coordinates(*top, 0, 0, viewLeft, y);
    band_ = foldBandFor(*fold_, viewLeft, width, top ? top->get_allocated_width() : width);
  }
  int leftMin = 0, rightMin = 0, ignored = 0;
  left->get_preferred_width(leftMin, ignored);
  right->get_preferred_width(rightMin, ignored);
  int leftX = 0, leftW = 0, rightX = 0, rightW = 0;
  if (band_) {
    leftX = static_cast<int>(std::lround(band_->lead));
    // Whole pixels from a fractional band: with lead 0 and page 299.5, each page gets 299 px, the
    // right one starts at 301 and the line is drawn at 299.
    leftW = static_cast<int>(std::floor(band_->page));
    rightX = static_cast<int>(std::lround(band_->lead + band_->page + 1));
    rightW = leftW;
    hairlineX_ = band_->lead + band_->page;
  } else {
    const int free = std::max(0, width - 1);
    const int leftFlex = rtl ? endFlex_ : startFlex_;
    // Left to right at 5 : 4 and 901 px, 900 are shared: 500 on the left, 400 from 501 on. The
    // right side takes the remainder, so rounding loses no pixel.
    leftW = free * leftFlex / (startFlex_ + endFlex_);
    rightX = leftW + 1;
    rightW = free - leftW;
    hairlineX_ = leftW;
  }
  left->size_allocate(
      Gtk::Allocation(allocation.get_x() + leftX, allocation.get_y(), std::max(leftW, leftMin), height));
  right->size_allocate(
      Gtk::Allocation(allocation.get_x() + rightX, allocation.get_y(), std::max(rightW, rightMin), height));
}

bool FoldSplit::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Container::on_draw(cr);
  // Negative until the first layout with both children.
  if (hairlineX_ >= 0) {
    const theme::Argb hairline = theme::AppTheme::colorsOf(*this).hairline;
    cr->set_source_rgba(hairline.r(), hairline.g(), hairline.b(), hairline.a());
    cr->rectangle(std::floor(hairlineX_), 0, 1, get_allocated_height());
    cr->fill();
  }
  return false;
}

}  // namespace velmora::adaptive
