/*
 * Builds loading skeletons for whole screens from shared helpers: rowOf lays out a row, cardOf
 * stacks rows with dividers, reserved holds the room of a real control, and placeholder wraps a
 * tree in a shimmer. The actions and dashboard skeletons put their content in a ClippedColumn,
 * which cuts off what does not fit. They are built in their constructors; DashboardSkeleton alone
 * also watches its height after layout and rebuilds its rows from an idle callback. The raw
 * pointers refer to managed widgets, which belong to the container they are packed into.
 */
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/switch.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/layout_ghost.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;

// A column that lays its children out from the top at their natural heights and asks for no height of its
// own, so that a skeleton fills what it is given and never makes its page taller.
class ClippedColumn : public Gtk::Container {
 public:
  // Without a window of its own the column shares its parent's, so on_size_allocate places
  // children from the allocation's own x and y, not from 0.
  ClippedColumn() {
    set_has_window(false);
    set_redraw_on_allocate(false);
  }
  // Releases the children while the overrides of this class still work; in the base destructor a
  // virtual call would no longer reach forall_vfunc here. The loop ends because on_remove erases
  // the child it is given.
  ~ClippedColumn() override {
    while (!children_.empty()) on_remove(children_.back());
  }

  void append(Gtk::Widget& child) { add(child); }
  // A managed child loses its parent's reference here and is normally destroyed with it, so
  // pointers to old rows must not be used afterwards.
  void clearChildren() {
    while (!children_.empty()) {
      Gtk::Widget* child = children_.back();
      on_remove(child);
    }
  }

 protected:
  void on_add(Gtk::Widget* child) override {
    // The order of this list is the order from top to bottom.
    children_.push_back(child);
    child->set_parent(*this);
    child->show();
  }
  void on_remove(Gtk::Widget* child) override {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    // Erased before unparent, so nothing that unparent sets off can find the leaving child in the
    // list. A widget that is not in the list has already been ignored above.
    children_.erase(found);
    child->unparent();
    queue_resize();
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // Walks a copy because the callback may remove the child it receives, as GTK does when it
    // destroys a container, and that would invalidate an iterator over `children_`.
    const std::vector<Gtk::Widget*> children = children_;
    for (Gtk::Widget* child : children) callback(GTK_WIDGET(child->gobj()), data);
  }
  GType child_type_vfunc() const override { return Gtk::Widget::get_type(); }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    for (Gtk::Widget* child : children_) {
      int m = 0, n = 0;
      child->get_preferred_width(m, n);
      minimum = std::max(minimum, m);
      natural = std::max(natural, n);
    }
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    // The minimum stays 0 while the natural height is the sum: rows of 100, 100 and 50 report 0
    // and 250. A parent may therefore give the column less than its rows need without breaking a
    // size request.
    minimum = 0;
    natural = 0;
    for (Gtk::Widget* child : children_) {
      int m = 0, n = 0;
      child->get_preferred_height_for_width(width, m, n);
      natural += n;
    }
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // With no width given, the height is worked out for the natural width, that of the widest
    // child.
    int width = 0, ignored = 0;
    get_preferred_width_vfunc(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    // Each row gets its natural height with no check against the bottom edge. In 200 px, three
    // rows of 80 start at 0, 80 and 160, and the last runs 40 past the end.
    int y = allocation.get_y();
    for (Gtk::Widget* child : children_) {
      int m = 0, n = 0;
      child->get_preferred_height_for_width(allocation.get_width(), m, n);
      child->size_allocate(Gtk::Allocation(allocation.get_x(), y, allocation.get_width(), n));
      y += n;
    }
    // Limits painting to the column's own allocation, so the part of a row that runs past the
    // bottom does not show over whatever lies below.
    GtkAllocation clip = *allocation.gobj();
    gtk_widget_set_clip(GTK_WIDGET(gobj()), &clip);
  }

 private:
  std::vector<Gtk::Widget*> children_;
};

Gtk::Box* box(Gtk::Orientation orientation, int spacing = 0) {
  return Gtk::make_managed<Gtk::Box>(orientation, spacing);
}

// A leading circle centred in a slot of its own width.
Gtk::Widget* leadingSlot(int diameter, int slot) {
  auto* holder = box(Gtk::ORIENTATION_HORIZONTAL);
  // The slot may be wider than the circle, so that texts line up across rows: a circle of 24 in a
  // slot of 28 has 2 px free on each side.
  holder->set_size_request(slot, slot);
  holder->set_valign(Gtk::ALIGN_CENTER);
  auto* circle = Gtk::make_managed<SkeletonCircle>(diameter);
  holder->set_center_widget(*circle);
  return holder;
}

// A row of at least 56 px: the leading slot and `gap`, the lines in a column taking the free width, then
// `trailingGap` and the trailing view.
Gtk::Box* rowOf(Gtk::Widget* leading, int gap, std::vector<Gtk::Widget*> lines, int lineSpacing,
                Insets padding, Gtk::Widget* trailing = nullptr, int trailingGap = 8) {
  auto* row = box(Gtk::ORIENTATION_HORIZONTAL);
  row->set_size_request(-1, 56);
  applyInsets(*row, padding);
  if (leading) {
    // Both gaps are margins on the views, so an absent view leaves no gap, and a margin the caller
    // had set on that side is replaced.
    leading->set_margin_end(gap);
    row->pack_start(*leading, Gtk::PACK_SHRINK);
  }
  auto* column = box(Gtk::ORIENTATION_VERTICAL, lineSpacing);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_hexpand(true);
  for (Gtk::Widget* line : lines) column->pack_start(*line, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) {
    trailing->set_margin_start(trailingGap);
    row->pack_start(*trailing, Gtk::PACK_SHRINK);
  }
  return row;
}

// Empty room of `width` by `height` (a trailing square, the space of a control to come).
Gtk::Widget* emptySpace(int width, int height) {
  auto* space = box(Gtk::ORIENTATION_HORIZONTAL);
  space->set_size_request(width, height);
  space->set_valign(Gtk::ALIGN_CENTER);
  return space;
}

SkeletonTextLine* line(TextRole role, BarWidth width, std::optional<double> bar = std::nullopt) {
  return Gtk::make_managed<SkeletonTextLine>(role, width, bar);
}

// Rows in a card, separated by dividers.
SkeletonContainer* cardOf(const std::vector<Gtk::Widget*>& rows, int indent, bool hairline) {
  auto* card = Gtk::make_managed<SkeletonContainer>(nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // One divider between neighbours: three rows get two, and an empty list makes a card with
    // nothing in it.
    if (i > 0) card->pack_start(*skeletonDivider(indent, hairline), Gtk::PACK_SHRINK);
    card->pack_start(*rows[i], Gtk::PACK_SHRINK);
  }
  return card;
}

// Keeps exactly the room of a real control without showing it (and, with `block`, draws a skeleton block of
// `radius` over it, or a pill of `pill` px high).
Gtk::Widget* reserved(Gtk::Widget* child, bool block = false, double radius = 12,
                      std::optional<double> pill = {}) {
  // A `pill` sets the line height, which makes the ghost draw a centred bar even if `block` is
  // also true. With neither, the ghost draws nothing and just keeps the room.
  return Gtk::make_managed<LayoutGhost>(
      *child, LayoutGhostOptions{.lineHeight = pill, .radius = radius, .draws = block || pill.has_value()});
}

// One line of a text role, `fraction` of the width.
Gtk::Widget* lineSlot(TextRole role, double fraction) { return line(role, BarWidth::of(fraction)); }

// The skeleton under a shimmer, one node for assistive technology.
ShimmerLoading* placeholder(Gtk::Widget& child, const std::optional<std::string>& label) {
  auto* shimmer = Gtk::make_managed<ShimmerLoading>(child);
  if (label) setAccessibleName(*shimmer, *label);
  return shimmer;
}

Gtk::Widget* receptionistRow(ReceptionistRowLeading leading, int lines, Gtk::Widget* trailing) {
  // Stays null for a leading value other than the two below, and the texts then begin right at the
  // row's padding.
  Gtk::Widget* start = nullptr;
  if (leading == ReceptionistRowLeading::glyph) start = leadingSlot(24, 28);
  if (leading == ReceptionistRowLeading::avatar) {
    auto* block = Gtk::make_managed<SkeletonLine>(40, 40, 12);
    block->set_valign(Gtk::ALIGN_CENTER);
    start = block;
  }
  std::vector<Gtk::Widget*> slots{lineSlot(TextRole::titleSmall, 0.55)};
  // The last extra line is the short one, like the end of a paragraph: `lines` of 3 gives 0.85,
  // 0.85 and 0.35, 1 gives 0.35 alone, and 0 leaves just the title.
  for (int i = 0; i < lines; ++i)
    slots.push_back(lineSlot(TextRole::bodySmall, i + 1 == lines ? 0.35 : 0.85));
  return rowOf(start, 16, slots, 2, Insets::symmetric(16, 12), trailing ? reserved(trailing) : nullptr);
}

// One editor section: its title and a field per entry of `lines` (the field's number of lines).
Gtk::Widget* sectionSkeleton(const std::vector<int>& lines) {
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 12);
  column->pack_start(*lineSlot(TextRole::titleMedium, 0.4), Gtk::PACK_SHRINK);
  for (int count : lines) {
    auto* field = box(Gtk::ORIENTATION_VERTICAL);
    // Two lines make 72 px and three make 96. The formula would give 48 for one line as well, so
    // the other branch matters for counts below 1, which also get 48. The empty box exists to give
    // the ghost this size.
    field->set_size_request(-1, count >= 2 ? 24 * count + 24 : 48);
    column->pack_start(*reserved(field, true), Gtk::PACK_SHRINK);
  }
  return Gtk::make_managed<SkeletonContainer>(column, SkeletonContainer::Options{.padding = 16});
}

}  // namespace

ReceptionistRowsSkeleton::ReceptionistRowsSkeleton(ReceptionistRowsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  applyInsets(*this, options.padding);
  set_valign(Gtk::ALIGN_START);
  // Packed beside the shimmer rather than inside it, so the header appears as a normal widget
  // above the skeleton.
  if (options.header) pack_start(*options.header, Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> rows;
  // The trailing factory is called once per row, because a widget can have just one parent. A
  // negative count gives no rows.
  for (int i = 0; i < std::max(0, options.count); ++i)
    rows.push_back(receptionistRow(options.leading, std::max(0, options.lines),
                                   options.trailing ? options.trailing() : nullptr));
  shimmer_ = placeholder(*cardOf(rows, options.dividerIndent, false), options.semanticsLabel);
  pack_start(*shimmer_, Gtk::PACK_SHRINK);
  show_all();
}

ReceptionistExpansionCardsSkeleton::ReceptionistExpansionCardsSkeleton(
    ReceptionistExpansionCardsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  applyInsets(*this, options.padding);
  set_valign(Gtk::ALIGN_START);
  if (options.header) pack_start(*options.header, Gtk::PACK_SHRINK);
  auto* cards = box(Gtk::ORIENTATION_VERTICAL, options.spacing);
  for (int i = 0; i < std::max(0, options.count); ++i) {
    Gtk::Box* row =
        rowOf(nullptr, 0, {lineSlot(TextRole::titleSmall, 0.5), lineSlot(TextRole::bodySmall, 0.3)}, 2,
              Insets::symmetric(16, 12));
    // Each row gets a card of its own, and one shimmer around the column covers them all.
    cards->pack_start(*Gtk::make_managed<SkeletonContainer>(row), Gtk::PACK_SHRINK);
  }
  pack_start(*placeholder(*cards, std::nullopt), Gtk::PACK_SHRINK);
  show_all();
}

ReceptionistEditorSkeleton::ReceptionistEditorSkeleton(ReceptionistEditorSkeletonOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  applyInsets(*this, {16, 16, 16, 40});
  set_valign(Gtk::ALIGN_START);
  // These widgets stay outside the shimmer, and each pointer must be non-null.
  for (Gtk::Widget* widget : options.leading) pack_start(*widget, Gtk::PACK_SHRINK);
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 16);
  if (options.previewLabel) {
    auto* preview = box(Gtk::ORIENTATION_VERTICAL, 4);
    preview->pack_start(*lineSlot(TextRole::titleMedium, 0.6), Gtk::PACK_SHRINK);
    preview->pack_start(*lineSlot(TextRole::bodyMedium, 0.9), Gtk::PACK_SHRINK);
    preview->pack_start(*lineSlot(TextRole::bodyMedium, 0.5), Gtk::PACK_SHRINK);
    // A real button with the final style, glyph and label, used for measuring: the ghost never
    // draws it but takes its size, so the card keeps its height when the real one arrives. What
    // shows is a pill 40 high at a text scale of 1, or lower if the slot is.
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    setGlyphAndLabel(*button, Glyph::phone, 20, *options.previewLabel);
    Gtk::Widget* held = reserved(button, false, 20, 40);
    held->set_margin_top(12);
    preview->pack_start(*held, Gtk::PACK_SHRINK);
    column->pack_start(
        *Gtk::make_managed<SkeletonContainer>(preview, SkeletonContainer::Options{.padding = 16}),
        Gtk::PACK_SHRINK);
  }
  std::vector<Gtk::Widget*> switches;
  // A subtitle width of 0.0 means no subtitle, so the first row has two lines and the second has
  // its title alone.
  for (const auto& [title, subtitle] : {std::pair{0.4, 0.7}, std::pair{0.45, 0.0}}) {
    std::vector<Gtk::Widget*> slots{lineSlot(TextRole::titleSmall, title)};
    if (subtitle > 0) slots.push_back(lineSlot(TextRole::bodySmall, subtitle));
    switches.push_back(
        rowOf(nullptr, 0, slots, 2, Insets::symmetric(16, 12), reserved(Gtk::make_managed<Gtk::Switch>())));
  }
  column->pack_start(*cardOf(switches, 0, false), Gtk::PACK_SHRINK);
  // Five fields of 48 px here; the next section has two of 72 and one of 48.
  column->pack_start(*sectionSkeleton({1, 1, 1, 1, 1}), Gtk::PACK_SHRINK);
  column->pack_start(*sectionSkeleton({2, 2, 1}), Gtk::PACK_SHRINK);
  pack_start(*placeholder(*column, options.semanticsLabel), Gtk::PACK_SHRINK);
  show_all();
}

// `count_` holds the clamped number, so a negative count reads as 0 and leaves an empty card.
ListRowSkeleton::ListRowSkeleton(int count, bool twoLines, Insets padding) : count_(std::max(0, count)) {
  std::vector<Gtk::Widget*> rows;
  for (int i = 0; i < count_; ++i) {
    std::vector<Gtk::Widget*> lines{line(TextRole::titleSmall, BarWidth::of(0.55), 14)};
    if (twoLines) lines.push_back(line(TextRole::bodySmall, BarWidth::of(0.35), 12));
    rows.push_back(rowOf(leadingSlot(24, 28), 16, lines, 2, Insets::symmetric(16, 12)));
  }
  // The indent of 60 starts the dividers where the texts start: 16 of padding, the 28 slot and the
  // 16 gap.
  SkeletonContainer* card = cardOf(rows, 60, false);
  applyInsets(*card, padding);
  card->set_valign(Gtk::ALIGN_START);  // the card keeps the rows' height in a taller area
  add(*card);
  show_all();
}

ActionsScreenSkeleton::ActionsScreenSkeleton(ActionsSkeletonLayout layout, int topInset) : layout_(layout) {
  auto* column = Gtk::make_managed<ClippedColumn>();
  // The search layout has no heading above its cards and gets 8 px more at the top instead: a
  // `topInset` of 10 becomes 18.
  applyInsets(*column, {16, topInset + (layout == ActionsSkeletonLayout::search ? 8 : 0), 16, 0});
  // Two groups, of three rows and then two. The layout decides what stands above each: a line in a
  // header at least 48 px high, a section title, or nothing.
  for (int count : {3, 2}) {
    if (layout == ActionsSkeletonLayout::timeline) {
      auto* header = line(TextRole::labelMedium, BarWidth::scaled(120), 12);
      header->set_size_request(-1, 48);
      applyInsets(*header, {24, 8, 0, 4});
      column->append(*header);
    } else if (layout == ActionsSkeletonLayout::sections) {
      auto* title = line(TextRole::titleSmall, BarWidth::scaled(120), 14);
      applyInsets(*title, {0, 24, 0, 8});
      column->append(*title);
    }
    std::vector<Gtk::Widget*> rows;
    for (int i = 0; i < count; ++i) {
      rows.push_back(rowOf(
          leadingSlot(24, 48), 8,
          {line(TextRole::titleSmall, BarWidth::of(1), 14), line(TextRole::bodySmall, BarWidth::of(0.5), 12)},
          2, {0, 0, 16, 0}));  // the full-width line stops short of the card's edge
    }
    SkeletonContainer* group = cardOf(rows, 60, true);
    group->set_margin_bottom(layout == ActionsSkeletonLayout::search ? 12 : 8);
    column->append(*group);
  }
  add(*column);
  show_all();
}

int dashboardSkeletonRowCount(std::optional<double> height) {
  // Without a known height there are 7 rows. Otherwise it is one per 80 px, rounded up so that a
  // partly visible row fills the end: 600 gives 8. The clamp turns 0 or a negative height into 1
  // row and holds everything above 1840 at 24.
  if (!height) return 7;
  return std::clamp(static_cast<int>(std::ceil(*height / 80.0)), 1, 24);
}

DashboardSkeleton::DashboardSkeleton(int topInset) {
  auto* column = Gtk::make_managed<ClippedColumn>();
  applyInsets(*column, {16, topInset, 16, 0});
  // setRows casts this pointer back to ClippedColumn without a check, so no other kind of widget
  // may be stored in it.
  column_ = column;
  add(*column);
  // The height is not known yet, so this starts with 7 rows, and on_size_allocate corrects the
  // number later.
  setRows(dashboardSkeletonRowCount(std::nullopt));
  show_all();
}

// The idle callback captures `this`; cancelling it here keeps it from running on a destroyed
// widget.
DashboardSkeleton::~DashboardSkeleton() { pending_.disconnect(); }

void DashboardSkeleton::setRows(int count) {
  auto* column = static_cast<ClippedColumn*>(column_);
  // The old rows all go, even if the count is unchanged, so the idle callback compares the counts
  // before it calls this.
  column->clearChildren();
  count_ = count;
  for (int i = 0; i < count_; ++i) {
    Gtk::Box* content =
        rowOf(leadingSlot(24, 28), 16,
              {line(TextRole::titleSmall, BarWidth::of(0.55)), line(TextRole::bodyMedium, BarWidth::of(0.95)),
               line(TextRole::bodyMedium, BarWidth::of(0.7)), line(TextRole::bodySmall, BarWidth::of(0.35))},
              2, {4, 14, 4, 14}, emptySpace(20, 1));
    // Lifts the 56 px minimum that rowOf has set, so the height comes from the four lines and the
    // padding alone.
    content->set_size_request(-1, -1);
    auto* row = box(Gtk::ORIENTATION_VERTICAL);
    row->pack_start(*content, Gtk::PACK_SHRINK);
    row->pack_start(*skeletonDivider(52), Gtk::PACK_SHRINK);
    column->append(*row);
  }
  column->show_all();
}

void DashboardSkeleton::on_size_allocate(Gtk::Allocation& allocation) {
  ShimmerLoading::on_size_allocate(allocation);
  // Inside a scrolling view the height is the skeleton's own, not a bound.
  bool bounded = true;
  // Looks at all ancestors and not just the parent, since a viewport may lie several containers
  // further up.
  for (Gtk::Widget* w = get_parent(); w; w = w->get_parent()) {
    if (dynamic_cast<Gtk::Viewport*>(w)) bounded = false;
  }
  // The rows start below the column's top margin, so that is taken off first: 700 px with a margin
  // of 60 leaves 640, which is 8 rows.
  const int wanted = dashboardSkeletonRowCount(
      bounded ? std::optional<double>(allocation.get_height() - column_->get_margin_top()) : std::nullopt);
  // One waiting callback is enough however many layouts follow, because it reads the height again
  // when it runs.
  if (wanted == count_ || pending_.connected()) return;
  // The rows change after this layout, never in the middle of it.
  pending_ = Glib::signal_idle().connect([this] {
    const int next =
        dashboardSkeletonRowCount(std::optional<double>(get_allocated_height() - column_->get_margin_top()));
    // Compared again, since the height may have gone back to what the present rows fit.
    if (next != count_) setRows(next);
    // Ends the idle source after one run; `pending_` then no longer counts as connected, and a
    // later resize can schedule the next one.
    return false;
  });
}

GroupedRowsSkeleton::GroupedRowsSkeleton(GroupedRowsOptions options) : options_(std::move(options)) {
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 16);
  applyInsets(*column, options_.padding);
  column->set_valign(Gtk::ALIGN_START);
  // Circles of up to 28 px share one slot width, so their texts begin at the same x: a size of 24
  // gives a slot of 28, a size of 40 gives 40.
  const int slot = std::max(28, options_.leadingSize);
  // One card per entry: {3, 2} makes a card of three rows and one of two, and an entry of 0 still
  // makes a card, without rows.
  for (int count : options_.rowsPerCard) {
    auto* group = box(Gtk::ORIENTATION_VERTICAL);
    if (options_.withTitles) {
      auto* title = line(TextRole::titleMedium, BarWidth::of(0.25));
      title->set_margin_top(options_.titleGap);
      title->set_margin_bottom(8);
      group->pack_start(*title, Gtk::PACK_SHRINK);
    }
    std::vector<Gtk::Widget*> rows;
    for (int i = 0; i < count; ++i) {
      // A size of 0 or less passes null rather than an empty box, so the row does not reserve the
      // trailing gap either.
      Gtk::Widget* trailing =
          options_.trailingSize > 0 ? emptySpace(options_.trailingSize, options_.trailingSize) : nullptr;
      Gtk::Box* row = rowOf(
          leadingSlot(options_.leadingSize, slot), 16,
          {line(TextRole::titleSmall, BarWidth::of(0.55)), line(TextRole::bodySmall, BarWidth::of(0.35))}, 2,
          Insets::symmetric(16, 12), trailing);
      rows.push_back(row);
    }
    group->pack_start(*cardOf(rows, options_.dividerIndent, false), Gtk::PACK_SHRINK);
    column->pack_start(*group, Gtk::PACK_SHRINK);
  }
  add(*column);
  show_all();
}

}  // namespace velmora::widgets
