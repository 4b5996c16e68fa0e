/*
 * Keeps a scrolled list laid out from the few rows near its view. A change of the scroll position,
 * padding or contents queues an allocation, which ends in layout(): that picks the row at the
 * view's start, builds and measures the rows around it, corrects the start for the heights found,
 * places the widgets and writes the result back to the adjustment. Offsets run from row 0's end of
 * the list, which is the bottom when reversed, and are turned into window coordinates as rows are
 * placed. inLayout_ marks the adjustment changes the list makes itself. After a layout, an idle
 * builds rows just beyond the view and asks for another layout.
 */
#include "clientcore/core/widgets/lazy_rows.h"

#include <atk/atk.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace velmora::widgets {
namespace {

// The layouts below use half of it, 28 pixels, as the adjustment's step increment.
constexpr double kDefaultRowHeight = 56;
// How far beyond the visible part rows are built, and how far they are kept once built.
double overscanFor(int page) { return std::max(200.0, page / 2.0); }
// The time one slice of building ahead may take, in microseconds: well inside a frame.
constexpr gint64 kAheadBudgetUs = 4000;

}  // namespace

LazyRows::LazyRows(RowBuilder builder)
    : Glib::ObjectBase("VelmoraLazyRows"),
      Gtk::Scrollable(),
      Gtk::Container(),
      rows_(static_cast<Gtk::Container&>(*this), std::move(builder), {}) {
  // The list draws and places its children in a window of its own, which on_realize() must
  // therefore create.
  set_has_window(true);
  set_redraw_on_allocate(false);
  set_can_focus(false);
  // The scrolled window sets the adjustment through this property after construction, so it is
  // picked up whenever it changes.
  property_vadjustment().signal_changed().connect([this] { watchAdjustment(); });
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(Gtk::Container::gobj())), ATK_ROLE_LIST);
}

// The value handler captures a bare `this` and others may hold the adjustment longer than the list
// lives, so the connections go before anything they would touch.
LazyRows::~LazyRows() {
  ahead_.disconnect();
  adjustmentChanged_.disconnect();
  valueChanged_.disconnect();
  rows_.destroyAll();
  if (footer_) footer_->unparent();
  if (replacement_) replacement_->unparent();
}

// Moves the value handler to the property's present adjustment; without the disconnects a replaced
// adjustment would go on queueing layouts. With a null adjustment, layout() returns at once until
// another is set.
void LazyRows::watchAdjustment() {
  adjustmentChanged_.disconnect();
  valueChanged_.disconnect();
  vadjustment_ = property_vadjustment().get_value();
  if (!vadjustment_) return;
  valueChanged_ = vadjustment_->signal_value_changed().connect([this] {
    // The layout's own changes of the value end here; otherwise each layout would queue the next
    // and overwrite fromBottom_.
    if (inLayout_) return;
    // A user's scroll is turned into the distance from the bottom: upper 1000, page 300 and value
    // 600 give 100.
    if (reverse_) {
      fromBottom_ = std::max(
          0.0, vadjustment_->get_upper() - vadjustment_->get_page_size() - vadjustment_->get_value());
    }
    queue_allocate();
  });
  queue_allocate();
}

void LazyRows::setCount(std::size_t count) {
  rows_.resize(count, get_focus_child());
  // Keys added here are empty until build() or resolveReload() fills them. The vector must stay as
  // long as the row count, since both index it by row.
  if (rowKey_) keys_.resize(count);
  requestLayout();
}

// Discards the keys held so far. Rows already built would keep empty ones, because build() records
// a key just when it makes a row.
void LazyRows::setRowKey(RowKey key) {
  rowKey_ = std::move(key);
  // Only a keyed list keeps keys.
  keys_.assign(rowKey_ ? rows_.count() : 0, std::string());
}

// Without reverse this dereferences the adjustment, so callers check it first.
double LazyRows::viewStart() const { return reverse_ ? fromBottom_ : vadjustment_->get_value(); }

void LazyRows::setFooter(Gtk::Widget* footer) {
  if (footer_) footer_->unparent();
  footer_ = footer;
  if (footer_) {
    // set_parent() takes over the floating reference of a managed widget, and unparent() releases
    // it.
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
  // Setting the same widget again must stop here: unparenting it could drop its last reference
  // before it is parented again.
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
  // The lead is the padding before row 0. With top 8 and bottom 12 it is 8, or 12 when reversed;
  // contentHeight() adds the other one at the far end.
  rows_.setLead(reverse_ ? padding_.bottom : padding_.top);
  queue_allocate();
}

void LazyRows::setMaxRowWidth(int width) {
  maxRowWidth_ = std::max(0, width);
  queue_allocate();
}

void LazyRows::setReverse(bool reverse) {
  reverse_ = reverse;
  fromBottom_ = 0;
  rows_.setLead(reverse_ ? padding_.bottom : padding_.top);
  queue_allocate();
}

// The index equal to the row count stands for a present footer, which is asked for its natural
// height on every call. Anything beyond counts 0.
double LazyRows::heightOf(std::size_t index) const {
  const std::size_t count = rows_.count();
  if (index < count) return rows_.heightOf(index);
  if (index == count && footer_ && footerPresent_) {
    int minimum = 0, natural = 0;
    footer_->get_preferred_height_for_width(width_, minimum, natural);
    return natural;
  }
  return 0;
}

// offsetOf(count) already holds the lead and all rows. Padding 10 above and 20 below, three rows
// of 50 and a footer of 30 make 10 + 150 + 30 + 20 = 210.
double LazyRows::contentHeight() const {
  const std::size_t count = rows_.count();
  return offsetOf(count) + (footer_ && footerPresent_ ? heightOf(count) : 0) +
         (reverse_ ? padding_.top : padding_.bottom);
}

Gtk::Widget* LazyRows::build(std::size_t index) {
  // Read before the build, which would make the row count as built; a row already there keeps the
  // key it was built under.
  const bool known = rows_.isBuilt(index);
  Gtk::Widget* row = rows_.build(index);
  if (row && !known && rowKey_) keys_[index] = rowKey_(index);
  return row;
}

void LazyRows::setRecycling(RowKind kind, RowRebind rebind) {
  rows_.setRecycling(std::move(kind), std::move(rebind));
}

std::optional<double> LazyRows::remainingExtent() const {
  if (!vadjustment_ || !laidOut_) return std::nullopt;
  const double value = vadjustment_->get_value();
  // The far end of a reversed list is the top, so the value itself is what is left. Otherwise
  // upper 2000, page 500 and value 1400 leave 100.
  if (reverse_) return std::max(0.0, value);
  return std::max(0.0, vadjustment_->get_upper() - vadjustment_->get_page_size() - value);
}

void LazyRows::scrollToRow(std::size_t index) {
  if (index >= rows_.count() || !vadjustment_ || page_ <= 0) return;
  // The first pass may aim by estimated heights. Its layout measures the rows it reaches, and the
  // second pass aims again with those.
  for (int pass = 0; pass < 2; ++pass) {
    const double total = contentHeight();
    const double top = offsetOf(index);
    const double bottom = top + heightOf(index);
    double start = reverse_ ? fromBottom_ : vadjustment_->get_value();
    // Moves the view no more than needed: with a page of 300 at 0, a row from 500 to 560 gives a
    // start of 260. The bottom is tested last, so a row taller than the page shows its end.
    if (top < start) start = top;
    if (bottom > start + page_) start = bottom - page_;
    start = std::clamp(start, 0.0, std::max(0.0, total - page_));
    if (reverse_) fromBottom_ = start;
    // Keeps the value handler from queueing an allocation. It must be cleared before layout(),
    // which does nothing while it is set.
    inLayout_ = true;
    vadjustment_->set_value(reverse_ ? std::max(0.0, total - page_ - start) : start);
    inLayout_ = false;
    layout();
  }
}

// Rows come from the builder and the other children from their setters, so a plain add() leaves
// the widget without a parent.
void LazyRows::on_add(Gtk::Widget*) {}

// Also reached when a child is destroyed from outside. The pointer is cleared so that neither
// forall nor a later layout touches the widget again.
void LazyRows::on_remove(Gtk::Widget* child) {
  if (!child) return;
  if (child == footer_) {
    footer_->unparent();
    footer_ = nullptr;
  } else if (child == replacement_) {
    replacement_->unparent();
    replacement_ = nullptr;
  } else {
    rows_.remove(child);
  }
  queue_allocate();
}

void LazyRows::forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) {
  // The children are gathered first because the callback may remove or destroy one, which would
  // change the map being walked.
  std::vector<Gtk::Widget*> children;
  children.reserve(rows_.built().size() + rows_.spares() + 2);
  // The rows waiting to be handed on are the list's internals: GTK's own walks (style, mapping, destruction)
  // reach them, but a walk of the rows shown (accessibility, the focus chain, a search by name) does not.
  rows_.forEach(includeInternals, [&children](Gtk::Widget& row) { children.push_back(&row); });
  if (footer_) children.push_back(footer_);
  if (replacement_) children.push_back(replacement_);
  for (Gtk::Widget* child : children) callback(GTK_WIDGET(child->gobj()), data);
}

GType LazyRows::child_type_vfunc() const { return G_TYPE_NONE; }

// Rows and footer take the width they are given and ask for none; the replacement alone adds to
// the padding.
void LazyRows::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = padding_.start + padding_.end;
  if (replacement_) {
    int m = 0, n = 0;
    replacement_->get_preferred_width(m, n);
    minimum += m;
    natural += n;
  }
}

// The list asks for no height, as it scrolls within whatever its parent allocates.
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
  // Registering the window routes its events to this widget; the children are then told to realize
  // inside it.
  register_window(window_);
  rows_.setRowWindow(window_);
  if (footer_) footer_->set_parent_window(window_);
  if (replacement_) replacement_->set_parent_window(window_);
}

void LazyRows::on_unrealize() {
  // GTK unregisters and destroys the widget's own window.
  Gtk::Container::on_unrealize();
  // Drops the list's reference and passes the empty pointer on, so that rows are no longer given
  // the destroyed window.
  window_.reset();
  rows_.setRowWindow(window_);
}

bool LazyRows::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  get_style_context()->render_background(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return Gtk::Container::on_draw(cr);
}

void LazyRows::on_size_allocate(Gtk::Allocation& allocation) {
  // Stored first, since layout() reads it back. The layout runs even when the size is unchanged,
  // because scrolling arrives as an allocation too.
  set_allocation(allocation);
  if (window_) {
    window_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  layout();
}

// `contentTop` is already relative to the window, so it is negative for a child that starts above
// the view. Making the child visible undoes an earlier hiding by a layout.
void LazyRows::place(Gtk::Widget& child, double contentTop, double height) {
  child.set_child_visible(true);
  child.size_allocate(Gtk::Allocation(rowStart_, static_cast<int>(std::lround(contentTop)), width_,
                                      static_cast<int>(std::lround(height))));
}

// Runs once per carry, and asks for the key of every row. If keys repeat, the first match becomes
// the anchor, and an anchor already set wins over the carried one. Heights already measured are
// left alone. If the anchor's key is gone, the layout falls back to the scroll position.
void LazyRows::resolveReload() {
  if (!carry_) return;
  const ReloadCarry carry = std::move(*carry_);
  carry_.reset();
  for (std::size_t i = 0; i < rows_.count(); ++i) {
    keys_[i] = rowKey_(i);
    if (carry.anchor && !anchor_ && keys_[i] == carry.anchor->first) anchor_.emplace(i, carry.anchor->second);
    auto found = carry.heights.find(keys_[i]);
    if (found != carry.heights.end() && rows_.knownHeight(i) < 0) rows_.setHeight(i, found->second);
  }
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
  // An allocation of 1000 with 20 of padding on each side leaves 960; a limit of 600 then puts the
  // rows at 20 + 180 = 200.
  rowStart_ = padding_.start + (room - width) / 2;
  const int page = std::max(0, allocation.get_height());
  // Row heights follow the width: every row is measured again when it is next built or laid out.
  if (width != width_) rows_.forgetHeights();
  width_ = width;
  page_ = page;
  const bool rows = !replacement_;
  const double start = rows ? layoutRows(page) : (layoutReplacement(page), 0.0);
  // Without a visible height there is no position to report, and no building ahead.
  laidOut_ = page > 0;
  inLayout_ = false;
  if (rows && laidOut_ && get_mapped()) scheduleBuildAhead(start, page);
}

// Destroys the built rows, while the row count stays for when the replacement goes. With a page of
// 400 and 10 of padding at each end, a natural height of 100 is stretched to 380 and nothing
// scrolls; one of 600 makes 620 in all, 220 of it to scroll.
void LazyRows::layoutReplacement(int page) {
  anchor_.reset();
  while (!rows_.built().empty()) rows_.destroy(rows_.built().begin()->first);
  if (footer_) footer_->set_child_visible(false);
  int minimum = 0, natural = 0;
  replacement_->get_preferred_height_for_width(width_, minimum, natural);
  const double height = std::max<double>(natural, page - padding_.top - padding_.bottom);
  const double total = padding_.top + height + padding_.bottom;
  const double value = std::clamp(vadjustment_->get_value(), 0.0, std::max(0.0, total - page));
  vadjustment_->configure(value, 0, total, kDefaultRowHeight / 2, page * 0.9, page);
  place(*replacement_, padding_.top - value, height);
}

// Walks from row 0 past the rows that end at or before the start. With a lead of 10 and rows of
// 50, a start of 130 gives row 2, top 110, 20 into it. A start of 0 gives row 0 and -10, inside
// the padding.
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
  // Cleared even when its row was out of range, so that later layouts follow the scroll position.
  anchor_.reset();
  return out;
}

double LazyRows::layoutRows(int page) {
  const std::size_t count = rows_.count();
  const std::size_t entries = count + (footer_ && footerPresent_ ? 1 : 0);
  const double overscan = overscanFor(page);
  // The footer, and a row the builder returns null for, keep the height heightOf() gives, so the
  // loops below still advance.
  auto measure = [&](std::size_t index) -> double {
    if (index >= count) return heightOf(index);
    Gtk::Widget* row = build(index);
    if (!row) return heightOf(index);
    return static_cast<double>(rows_.measure(index, *row, width_));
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
  // Upwards from the anchor's top, to cover the overscan before the view.
  edge = anchor.top;
  for (std::size_t i = anchor.row; i-- > 0 && edge > anchor.start - overscan;) edge -= measure(i);

  // Measuring replaced estimates, so the total and the start are taken again from the anchor. If
  // the rows before it turn out 90 higher in sum, its offset goes from 500 to 590 and a start 20
  // into it from 520 to 610: the row stays put on screen.
  total = contentHeight();
  const double start = std::clamp(offsetOf(anchor.row) + anchor.into, 0.0, std::max(0.0, total - page));
  if (reverse_) fromBottom_ = start;
  // The start may have moved since the first pass, so the range is applied again before placing.
  dropFarRows(start, page, overscan);
  placeRows(start, total, page);
  return start;
}

void LazyRows::placeRows(double start, double total, int page) {
  const std::size_t count = rows_.count();
  const double value = reverse_ ? std::max(0.0, total - page - start) : start;
  // A reversed list shorter than the view sits at the bottom of it.
  const double slack = reverse_ ? std::max(0.0, page - total) : 0;
  // Reversed offsets are flipped here. With total 1000, page 300 and start 0 the value is 700, and
  // row 0 of height 50 lands at 1000 - 0 - 50 - 700 = 250, the foot of the view. With a total of
  // 100 the value is 0 and a slack of 200 gives 250 again.
  auto visualTop = [&](double contentTop, double height) {
    return (reverse_ ? total - contentTop - height : contentTop) - value + slack;
  };
  for (const auto& [index, row] : rows_.built()) {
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
  // Sets all the bounds together, still under inLayout_. The upper bound is at least the page, so
  // a short list has nothing to scroll.
  vadjustment_->configure(value, 0, std::max<double>(total, page), kDefaultRowHeight / 2, page * 0.9, page);
}

// Rows are kept twice as far out as a layout builds them: for a page of 600, built within 300 and
// kept within 600. Small scrolls back and forth therefore do not drop and rebuild the same rows.
void LazyRows::dropFarRows(double start, double page, double overscan) {
  // The focused row stays wherever it is.
  rows_.releaseOutside(start - 2 * overscan, start + page + 2 * overscan, get_focus_child());
}

void LazyRows::scheduleBuildAhead(double start, double page) {
  // One idle at a time; a layout that comes while one is pending adds none.
  if (ahead_.connected() || !rows_.canBuild()) return;
  const double keep = 2 * overscanFor(static_cast<int>(page));
  const std::size_t count = rows_.count();
  if (count == 0) return;
  // Anything unbuilt within the kept distance on either side?
  for (std::size_t i = rows_.rowAt(std::max(0.0, start - keep));
       i < count && offsetOf(i) < start + page + keep; ++i) {
    if (!rows_.isBuilt(i)) {
      ahead_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &LazyRows::buildAhead));
      return;
    }
  }
}

// Returns false on every path, so each idle runs once and a later layout schedules the next. The
// conditions are checked again because the list may have changed since it was scheduled.
bool LazyRows::buildAhead() {
  if (!vadjustment_ || replacement_ || !laidOut_ || width_ <= 0) return false;
  const gint64 began = g_get_monotonic_time();
  const std::size_t count = rows_.count();
  const double page = page_;
  const double keep = 2 * overscanFor(page_);
  const double start = viewStart();
  bool built = false;
  // Outwards from the view: the rows after it first (where scrolling usually goes), then those before.
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < count; ++i) {
    const double top = offsetOf(i);
    if (top > start + page + keep) break;
    if (top + heightOf(i) < start - keep || rows_.isBuilt(i)) continue;
    wanted.push_back(i);
  }
  // Nearest rows first on both sides: with the view starting at row 10, missing rows 7, 8, 9, 15,
  // 16 become 15, 16, 7, 8, 9 and, after the reverse, 15, 16, 9, 8, 7.
  std::stable_partition(wanted.begin(), wanted.end(), [&](std::size_t i) { return offsetOf(i) >= start; });
  const auto before =
      std::find_if(wanted.begin(), wanted.end(), [&](std::size_t i) { return offsetOf(i) < start; });
  std::reverse(before, wanted.end());
  for (const std::size_t index : wanted) {
    // Checked between rows, so a slow row still runs to its end and can exceed the budget.
    if (g_get_monotonic_time() - began > kAheadBudgetUs) break;
    Gtk::Widget* row = build(index);
    // A row that could not be built does not count. If none was, no layout is requested, which
    // keeps a builder returning null from driving slices without end.
    if (!row) continue;
    built = true;
    rows_.measure(index, *row, width_);
  }
  // The next layout places what was built (and schedules the next slice while rows are still missing).
  if (built) requestLayout();
  return false;
}

}  // namespace velmora::widgets
