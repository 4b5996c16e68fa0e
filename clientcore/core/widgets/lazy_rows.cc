#include "clientcore/core/widgets/lazy_rows.h"

#include <atk/atk.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace velmora::widgets {
namespace {

constexpr double kDefaultRowHeight = 56;
// How far beyond the visible part rows are built, and how far they are kept once built.
double overscanFor(int page) { return std::max(200.0, page / 2.0); }
// The time one slice of building ahead may take, in microseconds: well inside a frame.
constexpr gint64 kAheadBudgetUs = 4000;

}  // namespace

LazyRows::LazyRows(RowBuilder builder)
    : Glib::ObjectBase("VelmoraLazyRows"), Gtk::Scrollable(), Gtk::Container(), builder_(std::move(builder)) {
  set_has_window(true);
  set_redraw_on_allocate(false);
  set_can_focus(false);
  property_vadjustment().signal_changed().connect([this] { watchAdjustment(); });
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(Gtk::Container::gobj())), ATK_ROLE_LIST);
}

LazyRows::~LazyRows() {
  ahead_.disconnect();
  adjustmentChanged_.disconnect();
  valueChanged_.disconnect();
  while (!built_.empty()) destroyRow(built_.begin()->first);
  recycler_.dropAll();
  if (footer_) footer_->unparent();
  if (replacement_) replacement_->unparent();
}

void LazyRows::watchAdjustment() {
  adjustmentChanged_.disconnect();
  valueChanged_.disconnect();
  vadjustment_ = property_vadjustment().get_value();
  if (!vadjustment_) return;
  valueChanged_ = vadjustment_->signal_value_changed().connect([this] {
    if (inLayout_) return;
    if (reverse_) {
      fromBottom_ = std::max(
          0.0, vadjustment_->get_upper() - vadjustment_->get_page_size() - vadjustment_->get_value());
    }
    queue_allocate();
  });
  queue_allocate();
}

void LazyRows::setCount(std::size_t count) {
  while (!built_.empty() && std::prev(built_.end())->first >= count)
    releaseRow(std::prev(built_.end())->first);
  for (std::size_t i = count; i < heights_.size(); ++i) {
    if (heights_[i] >= 0) {
      measuredSum_ -= heights_[i];
      --measuredCount_;
    }
  }
  heights_.resize(count, -1);
  if (rowKey_) keys_.resize(count);
  heightsChanged();
  requestLayout();
}

void LazyRows::setRowKey(RowKey key) {
  rowKey_ = std::move(key);
  // Only a keyed list keeps keys.
  keys_.assign(rowKey_ ? heights_.size() : 0, std::string());
}

double LazyRows::viewStart() const { return reverse_ ? fromBottom_ : vadjustment_->get_value(); }

void LazyRows::setFooter(Gtk::Widget* footer) {
  if (footer_) footer_->unparent();
  footer_ = footer;
  if (footer_) {
    footer_->set_parent(*this);
    footer_->show();
  }
  requestLayout();
}

void LazyRows::setFooterPresent(bool present) {
  if (present == footerPresent_) return;
  footerPresent_ = present;
  requestLayout();
}

void LazyRows::setReplacement(Gtk::Widget* replacement) {
  if (replacement == replacement_) return;
  if (replacement_) replacement_->unparent();
  replacement_ = replacement;
  if (replacement_) {
    replacement_->set_parent(*this);
    replacement_->show();
  }
  requestLayout();
}

void LazyRows::setPadding(Insets padding) {
  padding_ = padding;
  heightsChanged();
  queue_allocate();
}

void LazyRows::setMaxRowWidth(int width) {
  maxRowWidth_ = std::max(0, width);
  queue_allocate();
}

void LazyRows::setReverse(bool reverse) {
  reverse_ = reverse;
  fromBottom_ = 0;
  heightsChanged();
  queue_allocate();
}

double LazyRows::estimate() const {
  return measuredCount_ ? measuredSum_ / static_cast<double>(measuredCount_) : kDefaultRowHeight;
}

double LazyRows::heightOf(std::size_t index) const {
  if (index < heights_.size()) return heights_[index] >= 0 ? heights_[index] : estimate();
  if (index == heights_.size() && footer_ && footerPresent_) {
    int minimum = 0, natural = 0;
    footer_->get_preferred_height_for_width(width_, minimum, natural);
    return natural;
  }
  return 0;
}

double LazyRows::offsetOf(std::size_t index) const {
  if (!prefixValid_) {
    prefix_.resize(heights_.size() + 1);
    const double fallback = estimate();
    double offset = reverse_ ? padding_.bottom : padding_.top;
    for (std::size_t i = 0; i < heights_.size(); ++i) {
      prefix_[i] = offset;
      offset += heights_[i] >= 0 ? heights_[i] : fallback;
    }
    prefix_[heights_.size()] = offset;
    prefixValid_ = true;
  }
  return prefix_[std::min(index, heights_.size())];
}

double LazyRows::contentHeight() const {
  const std::size_t entries = heights_.size() + (footer_ && footerPresent_ ? 1 : 0);
  return offsetOf(heights_.size()) + (entries > heights_.size() ? heightOf(heights_.size()) : 0) +
         (reverse_ ? padding_.top : padding_.bottom);
}

Gtk::Widget* LazyRows::rowWidget(std::size_t index) const {
  auto found = built_.find(index);
  return found == built_.end() ? nullptr : found->second;
}

std::optional<std::size_t> LazyRows::indexOf(const Gtk::Widget* child) const {
  for (const auto& [index, widget] : built_) {
    if (widget == child) return index;
  }
  return std::nullopt;
}

Gtk::Widget* LazyRows::build(std::size_t index) {
  if (Gtk::Widget* existing = rowWidget(index)) return existing;
  if (Gtk::Widget* handed = recycler_.reuse(index)) {
    built_[index] = handed;
    if (rowKey_) keys_[index] = rowKey_(index);
    return handed;
  }
  Gtk::Widget* row = builder_ ? builder_(index) : nullptr;
  if (!row) return nullptr;
  ++made_;
  built_[index] = row;
  recycler_.built(*row, index);
  if (rowKey_) keys_[index] = rowKey_(index);
  if (window_) row->set_parent_window(window_);
  row->set_parent(*this);
  row->show();
  return row;
}

void LazyRows::destroyRow(std::size_t index) {
  auto found = built_.find(index);
  if (found == built_.end()) return;
  Gtk::Widget* row = found->second;
  built_.erase(found);
  recycler_.forget(*row);
  // The row was made for the list alone (a managed widget): dropping the list's reference destroys it.
  row->unparent();
}

void LazyRows::setRecycling(RowKind kind, RowRebind rebind) {
  recycler_.set(std::move(kind), std::move(rebind));
}

void LazyRows::releaseRow(std::size_t index) {
  if (!recycler_.keep(built_, index, get_focus_child())) destroyRow(index);
}

std::optional<double> LazyRows::remainingExtent() const {
  if (!vadjustment_ || !laidOut_) return std::nullopt;
  const double value = vadjustment_->get_value();
  if (reverse_) return std::max(0.0, value);
  return std::max(0.0, vadjustment_->get_upper() - vadjustment_->get_page_size() - value);
}

void LazyRows::scrollToRow(std::size_t index) {
  if (index >= heights_.size() || !vadjustment_ || page_ <= 0) return;
  for (int pass = 0; pass < 2; ++pass) {
    const double total = contentHeight();
    const double top = offsetOf(index);
    const double bottom = top + heightOf(index);
    double start = reverse_ ? fromBottom_ : vadjustment_->get_value();
    if (top < start) start = top;
    if (bottom > start + page_) start = bottom - page_;
    start = std::clamp(start, 0.0, std::max(0.0, total - page_));
    if (reverse_) fromBottom_ = start;
    inLayout_ = true;
    vadjustment_->set_value(reverse_ ? std::max(0.0, total - page_ - start) : start);
    inLayout_ = false;
    layout();
  }
}

void LazyRows::on_add(Gtk::Widget*) {}

void LazyRows::on_remove(Gtk::Widget* child) {
  if (!child) return;
  if (child == footer_) {
    footer_->unparent();
    footer_ = nullptr;
  } else if (child == replacement_) {
    replacement_->unparent();
    replacement_ = nullptr;
  } else if (auto index = indexOf(child)) {
    destroyRow(*index);
  } else {
    recycler_.drop(child);
  }
  queue_allocate();
}

void LazyRows::forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) {
  std::vector<Gtk::Widget*> children;
  children.reserve(built_.size() + recycler_.spares() + 2);
  for (const auto& [index, row] : built_) children.push_back(row);
  // The rows waiting to be handed on are the list's internals: GTK's own walks (style, mapping, destruction)
  // reach them, but a walk of the rows shown (accessibility, the focus chain, a search by name) does not.
  if (includeInternals) recycler_.forEachSpare([&children](Gtk::Widget& row) { children.push_back(&row); });
  if (footer_) children.push_back(footer_);
  if (replacement_) children.push_back(replacement_);
  for (Gtk::Widget* child : children) callback(GTK_WIDGET(child->gobj()), data);
}

GType LazyRows::child_type_vfunc() const { return G_TYPE_NONE; }

void LazyRows::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = padding_.start + padding_.end;
  if (replacement_) {
    int m = 0, n = 0;
    replacement_->get_preferred_width(m, n);
    minimum += m;
    natural += n;
  }
}

void LazyRows::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void LazyRows::on_realize() {
  set_realized();
  const Gtk::Allocation allocation = get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = allocation.get_x();
  attributes.y = allocation.get_y();
  attributes.width = allocation.get_width();
  attributes.height = allocation.get_height();
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(GTK_WIDGET(Gtk::Container::gobj()));
  attributes.event_mask = gtk_widget_get_events(GTK_WIDGET(Gtk::Container::gobj())) | GDK_EXPOSURE_MASK |
                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_BUTTON_PRESS_MASK |
                          GDK_BUTTON_RELEASE_MASK;
  window_ = Gdk::Window::create(get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  set_window(window_);
  register_window(window_);
  for (const auto& [index, row] : built_) row->set_parent_window(window_);
  recycler_.forEachSpare([this](Gtk::Widget& row) { row.set_parent_window(window_); });
  if (footer_) footer_->set_parent_window(window_);
  if (replacement_) replacement_->set_parent_window(window_);
}

void LazyRows::on_unrealize() {
  // GTK unregisters and destroys the widget's own window.
  Gtk::Container::on_unrealize();
  window_.reset();
}

bool LazyRows::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  get_style_context()->render_background(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return Gtk::Container::on_draw(cr);
}

void LazyRows::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (window_) {
    window_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  layout();
}

void LazyRows::place(Gtk::Widget& child, double contentTop, double height) {
  child.set_child_visible(true);
  child.size_allocate(Gtk::Allocation(rowStart_, static_cast<int>(std::lround(contentTop)), width_,
                                      static_cast<int>(std::lround(height))));
}

void LazyRows::resolveReload() {
  if (!carry_) return;
  const ReloadCarry carry = std::move(*carry_);
  carry_.reset();
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    keys_[i] = rowKey_(i);
    if (carry.anchor && !anchor_ && keys_[i] == carry.anchor->first) anchor_.emplace(i, carry.anchor->second);
    auto found = carry.heights.find(keys_[i]);
    if (found == carry.heights.end() || heights_[i] >= 0) continue;
    heights_[i] = found->second;
    measuredSum_ += found->second;
    ++measuredCount_;
  }
  heightsChanged();
}

void LazyRows::layout() {
  if (inLayout_ || !vadjustment_) return;
  inLayout_ = true;
  layoutRequest_.laidOut();
  // Heights carried over a reload were measured at this width, so they are restored before a new width
  // clears them.
  resolveReload();
  const Gtk::Allocation allocation = get_allocation();
  const int room = std::max(0, allocation.get_width() - padding_.start - padding_.end);
  const int width = maxRowWidth_ > 0 ? std::min(room, maxRowWidth_) : room;
  rowStart_ = padding_.start + (room - width) / 2;
  const int page = std::max(0, allocation.get_height());
  if (width != width_) {
    // Row heights follow the width: every row is measured again when it is next built or laid out.
    std::fill(heights_.begin(), heights_.end(), -1);
    measuredSum_ = 0;
    measuredCount_ = 0;
    heightsChanged();
  }
  width_ = width;
  page_ = page;
  const bool rows = !replacement_;
  const double start = rows ? layoutRows(page) : (layoutReplacement(page), 0.0);
  laidOut_ = page > 0;
  inLayout_ = false;
  if (rows && laidOut_ && get_mapped()) scheduleBuildAhead(start, page);
}

void LazyRows::layoutReplacement(int page) {
  anchor_.reset();
  while (!built_.empty()) destroyRow(built_.begin()->first);
  if (footer_) footer_->set_child_visible(false);
  int minimum = 0, natural = 0;
  replacement_->get_preferred_height_for_width(width_, minimum, natural);
  const double height = std::max<double>(natural, page - padding_.top - padding_.bottom);
  const double total = padding_.top + height + padding_.bottom;
  const double value = std::clamp(vadjustment_->get_value(), 0.0, std::max(0.0, total - page));
  vadjustment_->configure(value, 0, total, kDefaultRowHeight / 2, page * 0.9, page);
  place(*replacement_, padding_.top - value, height);
}

LazyRows::ViewAnchor LazyRows::anchorAt(double start, std::size_t entries) {
  // After a keyed reload or a change, the row that was at the view's start; otherwise the row there now. The
  // view may start in the padding before the first row.
  ViewAnchor out{.row = 0,
                 .top = static_cast<double>(reverse_ ? padding_.bottom : padding_.top),
                 .into = 0,
                 .start = start};
  if (anchor_ && anchor_->first < entries) {
    out.row = anchor_->first;
    out.top = offsetOf(out.row);
    out.into = anchor_->second;
    out.start = std::max(0.0, out.top + out.into);
  } else {
    while (out.row < entries && out.top + heightOf(out.row) <= start) out.top += heightOf(out.row++);
    out.into = start - out.top;
  }
  anchor_.reset();
  return out;
}

double LazyRows::layoutRows(int page) {
  const std::size_t count = heights_.size();
  const std::size_t entries = count + (footer_ && footerPresent_ ? 1 : 0);
  const double overscan = overscanFor(page);
  auto measure = [&](std::size_t index) -> double {
    if (index >= count) return heightOf(index);
    Gtk::Widget* row = build(index);
    if (!row) return heightOf(index);
    return static_cast<double>(measureRow(index, *row));
  };

  // Where the view starts, measured from the list's start (the top; the bottom when reversed).
  double total = contentHeight();
  const double wanted =
      std::clamp(reverse_ ? fromBottom_ : vadjustment_->get_value(), 0.0, std::max(0.0, total - page));
  // The row at the view's start keeps its place while the rows around it are measured. Rows far from it go
  // first, so that the rows coming into view can take their widgets.
  const ViewAnchor anchor = anchorAt(wanted, entries);
  dropFarRows(anchor.start, page, overscan);
  double edge = anchor.top;
  for (std::size_t i = anchor.row; i < entries && edge < anchor.start + page + overscan; ++i)
    edge += measure(i);
  edge = anchor.top;
  for (std::size_t i = anchor.row; i-- > 0 && edge > anchor.start - overscan;) edge -= measure(i);

  total = contentHeight();
  const double start = std::clamp(offsetOf(anchor.row) + anchor.into, 0.0, std::max(0.0, total - page));
  if (reverse_) fromBottom_ = start;
  dropFarRows(start, page, overscan);
  placeRows(start, total, page);
  return start;
}

void LazyRows::placeRows(double start, double total, int page) {
  const std::size_t count = heights_.size();
  const double value = reverse_ ? std::max(0.0, total - page - start) : start;
  // A reversed list shorter than the view sits at the bottom of it.
  const double slack = reverse_ ? std::max(0.0, page - total) : 0;
  auto visualTop = [&](double contentTop, double height) {
    return (reverse_ ? total - contentTop - height : contentTop) - value + slack;
  };
  for (const auto& [index, row] : built_) {
    const double height = heightOf(index);
    place(*row, visualTop(offsetOf(index), height), height);
  }
  if (footer_) {
    if (footerPresent_) {
      const double height = heightOf(count);
      place(*footer_, visualTop(offsetOf(count), height), height);
    } else {
      footer_->set_child_visible(false);
    }
  }
  vadjustment_->configure(value, 0, std::max<double>(total, page), kDefaultRowHeight / 2, page * 0.9, page);
}

void LazyRows::dropFarRows(double start, double page, double overscan) {
  // The focused row stays wherever it is.
  Gtk::Widget* focused = get_focus_child();
  for (auto it = built_.begin(); it != built_.end();) {
    const double top = offsetOf(it->first);
    const double bottom = top + heightOf(it->first);
    const bool far = bottom < start - 2 * overscan || top > start + page + 2 * overscan;
    auto next = std::next(it);
    if (far && it->second != focused) releaseRow(it->first);
    it = next;
  }
}

int LazyRows::measureRow(std::size_t index, Gtk::Widget& row) {
  int minimum = 0, natural = 0;
  row.get_preferred_height_for_width(width_, minimum, natural);
  int& known = heights_[index];
  if (known == natural) return natural;
  heightsChanged();
  if (known < 0) {
    ++measuredCount_;
  } else {
    measuredSum_ -= known;
  }
  known = natural;
  measuredSum_ += natural;
  return natural;
}

void LazyRows::scheduleBuildAhead(double start, double page) {
  if (ahead_.connected() || !builder_) return;
  const double keep = 2 * overscanFor(static_cast<int>(page));
  const std::size_t count = heights_.size();
  if (count == 0) return;
  // Anything unbuilt within the kept distance on either side?
  offsetOf(0);
  const auto first = std::upper_bound(prefix_.begin(), prefix_.begin() + count, std::max(0.0, start - keep));
  std::size_t from = first == prefix_.begin() ? 0 : static_cast<std::size_t>(first - prefix_.begin()) - 1;
  for (std::size_t i = from; i < count && offsetOf(i) < start + page + keep; ++i) {
    if (!built_.contains(i)) {
      ahead_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &LazyRows::buildAhead));
      return;
    }
  }
}

bool LazyRows::buildAhead() {
  if (!vadjustment_ || replacement_ || !laidOut_ || width_ <= 0) return false;
  const gint64 began = g_get_monotonic_time();
  const std::size_t count = heights_.size();
  const double page = page_;
  const double keep = 2 * overscanFor(page_);
  const double start = viewStart();
  bool built = false;
  // Outwards from the view: the rows after it first (where scrolling usually goes), then those before.
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < count; ++i) {
    const double top = offsetOf(i);
    if (top > start + page + keep) break;
    if (top + heightOf(i) < start - keep || built_.contains(i)) continue;
    wanted.push_back(i);
  }
  std::stable_partition(wanted.begin(), wanted.end(), [&](std::size_t i) { return offsetOf(i) >= start; });
  const auto before =
      std::find_if(wanted.begin(), wanted.end(), [&](std::size_t i) { return offsetOf(i) < start; });
  std::reverse(before, wanted.end());
  for (const std::size_t index : wanted) {
    if (g_get_monotonic_time() - began > kAheadBudgetUs) break;
    Gtk::Widget* row = build(index);
    if (!row) continue;
    built = true;
    measureRow(index, *row);
  }
  // The next layout places what was built (and schedules the next slice while rows are still missing).
  if (built) requestLayout();
  return false;
}

}  // namespace velmora::widgets
