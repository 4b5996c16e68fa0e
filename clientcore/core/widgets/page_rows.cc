#include "clientcore/core/widgets/page_rows.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::widgets {
namespace {

// How far beyond the visible part rows are built (they are kept further, see layout).
double overscanFor(double page) { return std::max(200.0, page / 2); }
// How many rows a keyboard move tries before it gives up on a run of rows with nothing to focus.
constexpr int kFocusSearch = 64;

Gtk::ScrolledWindow* scrollerAbove(const Gtk::Widget& widget) {
  for (const Gtk::Widget* at = widget.get_parent(); at; at = at->get_parent()) {
    if (auto* scroller = dynamic_cast<const Gtk::ScrolledWindow*>(at))
      return const_cast<Gtk::ScrolledWindow*>(scroller);
  }
  return nullptr;
}

}  // namespace

PageRows::PageRows(RowBuilder builder, int spacing)
    : Glib::ObjectBase("VelmoraPageRows"),
      spacing_(std::max(0, spacing)),
      rows_(*this, std::move(builder), {.spacing = spacing_, .hiddenUntilPlaced = true}) {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

PageRows::~PageRows() {
  resize_.disconnect();
  valueChanged_.disconnect();
  adjustmentChanged_.disconnect();
  rows_.destroyAll();
}

void PageRows::watchScroller() {
  Gtk::ScrolledWindow* scroller = scrollerAbove(*this);
  const Glib::RefPtr<Gtk::Adjustment> adjustment =
      scroller ? scroller->get_vadjustment() : Glib::RefPtr<Gtk::Adjustment>();
  if (scroller == scroller_ && adjustment == adjustment_) return;
  valueChanged_.disconnect();
  adjustmentChanged_.disconnect();
  scroller_ = scroller;
  adjustment_ = adjustment;
  if (!adjustment_) return;
  // Scrolling leaves the container's allocation as it is, so the rows are laid out here and now.
  const auto follow = [this] {
    if (inLayout_) return;
    if (canLayOut()) {
      layout();
    } else {
      queue_allocate();
    }
  };
  valueChanged_ = adjustment_->signal_value_changed().connect(follow);
  adjustmentChanged_ = adjustment_->signal_changed().connect(follow);
}

bool PageRows::canLayOutAlone() const {
  return canLayOut() && std::abs(get_allocated_height() - std::ceil(total())) < 1;
}

void PageRows::on_hierarchy_changed(Gtk::Widget* previousTopLevel) {
  Gtk::Container::on_hierarchy_changed(previousTopLevel);
  // Taken out or put in elsewhere: the allocation GTK left is no place to lay the rows out in.
  allocated_ = false;
  watchScroller();
  queue_allocate();
}

std::optional<PageRows::Visible> PageRows::visible() const {
  Gtk::ScrolledWindow* scroller = scrollerAbove(*this);
  if (!scroller || !adjustment_) return std::nullopt;
  // The scrolled content is the viewport's child, or the scrollable itself.
  Gtk::Widget* content = scroller->get_child();
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
  if (!content) return std::nullopt;
  int x = 0;
  int y = 0;
  Gtk::Widget& self = const_cast<PageRows&>(*this);
  double contentTop = 0;
  if (content == &self) {
    contentTop = 0;
  } else if (self.translate_coordinates(*content, 0, 0, x, y)) {
    contentTop = y;
  } else {
    // Not realized yet: the widgets between share the content's window.
    contentTop = get_allocation().get_y() - content->get_allocation().get_y();
  }
  double page = adjustment_->get_page_size();
  if (page <= 0) page = scroller->get_allocated_height();
  Visible out;
  out.contentTop = contentTop;
  out.top = adjustment_->get_value() - contentTop;
  out.bottom = out.top + std::max(0.0, page);
  out.adjustment = adjustment_;
  return out;
}

double PageRows::total() const { return rows_.empty() ? 0 : rows_.offsetOf(rows_.count()) - spacing_; }

void PageRows::setCount(std::size_t count) {
  rows_.resize(count, get_focus_child());
  reportHeight();
  layoutRequest_.request();
}

void PageRows::rowChanged(std::size_t index) {
  // The old height stands until the new row is measured, so nothing below it moves in the meantime.
  releaseRow(index);
  layoutRequest_.request();
}

void PageRows::remap(const std::vector<std::optional<std::size_t>>& from) {
  rows_.take(rows_.remapped(from), get_focus_child());
  reportHeight();
  layoutRequest_.request();
}

void PageRows::apply(const RowChanges& changes) {
  if (changes.grewOnly) {
    setCount(changes.count);
    return;
  }
  remap(changes.from);
  for (const std::size_t index : changes.changed) rowChanged(index);
}

void PageRows::reload() {
  rows_.releaseAll(get_focus_child());
  rows_.forgetHeights();
  reportHeight();
  layoutRequest_.request();
}

void PageRows::setRecycling(RowKind kind, RowRebind rebind) {
  rows_.setRecycling(std::move(kind), std::move(rebind));
}

double PageRows::measure(std::size_t index) {
  Gtk::Widget* row = rows_.build(index);
  if (!row || width_ < 0) return rows_.heightOf(index);
  return rows_.measure(index, *row, width_);
}

void PageRows::askResize() {
  // A widget GTK marked for a new size request passes no later request on until it is measured again, and a
  // scrolled window measures its viewport only when it lays out for its own reasons. Measuring the chain
  // first (from GTK's caches, where they hold) lets the request reach the window.
  for (Gtk::Widget* at = this; at; at = at->get_parent()) {
    int m = 0, n = 0;
    gtk_widget_get_preferred_height(GTK_WIDGET(at->gobj()), &m, &n);
  }
  queue_resize();
}

void PageRows::reportHeight() {
  const int height = static_cast<int>(std::ceil(total()));
  if (height == reported_) return;
  reported_ = height;
  if (!inAllocation_) {
    askResize();
    return;
  }
  // While GTK allocates the page the request would be taken as already served: it is asked for once the
  // allocation is done, before the next frame.
  if (!resize_.connected())
    resize_ = Glib::signal_idle().connect(
        [this] {
          askResize();
          return false;
        },
        G_PRIORITY_HIGH_IDLE + 10);
}

void PageRows::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  allocated_ = true;
  inAllocation_ = true;
  layout();
  inAllocation_ = false;
}

void PageRows::layout() {
  if (inLayout_) return;
  watchScroller();
  inLayout_ = true;
  layoutRequest_.laidOut();
  const Gtk::Allocation allocation = get_allocation();
  if (allocation.get_width() != width_) {
    // Row heights follow the width: every row is measured again when it is next laid out.
    width_ = allocation.get_width();
    rows_.forgetHeights();
  }
  const std::optional<Visible> view = settledView();
  const Measured measured = measureAroundView(view);
  const double moved = rows_.empty() ? 0 : rows_.offsetOf(measured.anchor) - measured.anchorTop;
  if (view && !rows_.empty()) dropFarRows(view->top + moved, measured.page, measured.overscan);
  placeRows(allocation);
  if (view && view->top > 0 && std::abs(moved) >= 0.5) {
    const Glib::RefPtr<Gtk::Adjustment>& adjustment = view->adjustment;
    // The page grows by as much once it lays out with the new height; the position may run ahead of it.
    adjustment->set_upper(std::max(adjustment->get_upper(), adjustment->get_upper() + moved));
    adjustment->set_value(adjustment->get_value() + moved);
  }
  inLayout_ = false;
  reportHeight();
}

std::optional<PageRows::Visible> PageRows::settledView() const {
  std::optional<Visible> view = visible();
  if (!view) return view;
  // Rows measured shorter than their estimates leave the page taller than the rows until it lays out again;
  // a view past the rows' end then is where the page's shrinking will put it.
  const double stale = get_allocated_height() - total();
  const double past = view->bottom - total();
  if (stale > 0 && past > 0) {
    const double shift = std::min(stale, past);
    view->top -= shift;
    view->bottom -= shift;
  }
  return view;
}

PageRows::Measured PageRows::measureAroundView(const std::optional<Visible>& view) {
  // The row at the view's top (the first row while the view starts above the rows) keeps its place on screen
  // while the rows around it are measured: rows are measured from it down to the view's end and up to its
  // start, each with an overscan, and the scroll position follows what the measuring moved it by.
  const std::size_t count = rows_.count();
  Measured out;
  double into = 0;  // where the view starts, from the anchor's top
  if (view && count > 0) {
    out.page = view->bottom - view->top;
    out.overscan = overscanFor(out.page);
    if (view->top > 0) out.anchor = rows_.rowAt(view->top);
    out.anchorTop = rows_.offsetOf(out.anchor);
    into = view->top - out.anchorTop;
  }
  // A view that has left the rows behind by more than the overscan measures none of them: a page of many
  // sections (runs of rows under their headers) would otherwise build the last row of every section above
  // the view on each scroll step, and drop it again at once as far from view.
  if (count == 0 || (view && view->top - out.overscan >= total())) return out;
  double edge = 0;
  for (std::size_t i = out.anchor; i < count && edge < into + out.page + out.overscan; ++i)
    edge += measure(i) + spacing_;
  edge = 0;
  for (std::size_t i = out.anchor; i-- > 0 && edge > into - out.overscan;) edge -= measure(i) + spacing_;
  return out;
}

void PageRows::dropFarRows(double top, double page, double overscan) {
  // Rows far out of view go; the focused one stays. While the page has not yet laid out at the rows' height
  // (it follows on the next frame) the view's place is not final, and nothing goes.
  if (std::abs(get_allocated_height() - std::ceil(total())) >= 1) return;
  // Kept within two pages either side: a view that settles after a live row moves back and forth by about a
  // page, and its rows stay.
  const double keep = std::max(2 * overscan, 2 * page);
  rows_.releaseOutside(top - keep, top + page + keep, get_focus_child());
}

void PageRows::placeRows(const Gtk::Allocation& allocation) {
  for (const auto& [index, row] : rows_.built()) {
    // A row kept out of the range (the focused one) may never have been measured at this width.
    if (rows_.knownHeight(index) < 0) measure(index);
    row->set_child_visible(true);
    Gtk::Allocation place(allocation.get_x(),
                          allocation.get_y() + static_cast<int>(std::lround(rows_.offsetOf(index))), width_,
                          static_cast<int>(std::lround(rows_.heightOf(index))));
    row->size_allocate(place);
  }
}

Gtk::Widget* PageRows::scrollToRow(std::size_t index) {
  if (index >= rows_.count()) return nullptr;
  Gtk::Widget* row = rows_.build(index);
  measure(index);
  const std::optional<Visible> view = visible();
  if (view && view->adjustment) {
    const Glib::RefPtr<Gtk::Adjustment>& adjustment = view->adjustment;
    const double page = view->bottom - view->top;
    const double top = view->contentTop + rows_.offsetOf(index);
    const double bottom = top + rows_.heightOf(index);
    double value = adjustment->get_value();
    if (bottom > value + page) value = bottom - page;
    if (top < value) value = top;
    value = std::max(0.0, value);
    if (value != adjustment->get_value() && !inLayout_) {
      // One layout at the new position, not one at each step of getting there.
      inLayout_ = true;
      adjustment->set_upper(std::max(adjustment->get_upper(), value + page));
      adjustment->set_value(value);
      inLayout_ = false;
      if (canLayOut()) layout();
    }
  }
  reportHeight();
  queue_allocate();
  return rowWidget(index) ? rowWidget(index) : row;
}

void PageRows::on_add(Gtk::Widget*) {}

void PageRows::on_remove(Gtk::Widget* child) {
  if (!child) return;
  rows_.remove(child);
  queue_allocate();
}

void PageRows::forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) {
  std::vector<Gtk::Widget*> children;
  children.reserve(rows_.built().size() + rows_.spares());
  // The rows waiting to be handed on are internals: GTK's own walks (style, mapping, destruction) reach them,
  // but a walk of the rows shown (accessibility, the focus chain, a search by name) does not.
  rows_.forEach(includeInternals, [&children](Gtk::Widget& row) { children.push_back(&row); });
  for (Gtk::Widget* child : children) callback(GTK_WIDGET(child->gobj()), data);
}

GType PageRows::child_type_vfunc() const { return G_TYPE_NONE; }

Gtk::SizeRequestMode PageRows::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void PageRows::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (const auto& [index, row] : rows_.built()) {
    int m = 0;
    int n = 0;
    row->get_preferred_width(m, n);
    minimum = std::max(minimum, m);
    natural = std::max(natural, n);
  }
}

void PageRows::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(std::ceil(total()));
}

void PageRows::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

void PageRows::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

bool PageRows::focusRow(std::size_t index, Gtk::DirectionType direction) {
  Gtk::Widget* row = scrollToRow(index);
  if (!row) return false;
  // Laid out now, so the row has its place before it takes the focus.
  layout();
  return row->child_focus(direction);
}

bool PageRows::on_focus(Gtk::DirectionType direction) {
  const bool forward = direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_DOWN;
  const bool backward = direction == Gtk::DIR_TAB_BACKWARD || direction == Gtk::DIR_UP;
  const long step = forward ? 1 : -1;
  const long count = static_cast<long>(rows_.count());
  if (Gtk::Widget* focused = get_focus_child()) {
    if (focused->child_focus(direction)) return true;
    if (!forward && !backward) return false;
    const std::optional<std::size_t> index = rows_.indexOf(focused);
    if (!index) return false;
    int tries = 0;
    for (long next = static_cast<long>(*index) + step; next >= 0 && next < count && tries < kFocusSearch;
         next += step, ++tries) {
      if (focusRow(static_cast<std::size_t>(next), direction)) return true;
    }
    return false;
  }
  if ((!forward && !backward) || count == 0) return false;
  // Entering: the first row in view going down, the last one going up.
  long start = forward ? 0 : count - 1;
  if (const std::optional<Visible> view = visible()) {
    const double edge = forward ? std::max(0.0, view->top) : std::min(total(), view->bottom);
    start = std::clamp(static_cast<long>(rows_.rowAt(edge)), 0L, count - 1);
  }
  int tries = 0;
  for (long next = start; next >= 0 && next < count && tries < kFocusSearch; next += step, ++tries) {
    if (focusRow(static_cast<std::size_t>(next), direction)) return true;
  }
  return false;
}

void PageRows::on_set_focus_child(Widget* child) {
  Gtk::Container::on_set_focus_child(child);
  if (!child || inLayout_) return;
  if (const std::optional<std::size_t> index = rows_.indexOf(child)) scrollToRow(*index);
}

}  // namespace velmora::widgets
