#pragma once

// PageRows: a vertical run of rows built lazily inside a page that scrolls as a whole (one section of a
// longer column in a Gtk::ScrolledWindow, where LazyRows, which is its own scrollable, does not fit). It
// asks for the summed height of its rows (each measured once built, the rest at the average of those
// measured) and builds, places and destroys rows by how much of it the nearest ancestor ScrolledWindow's
// viewport shows: the rows in view and an overscan either side are built, rows far out of view are
// destroyed again. Outside a scrolled window every row is built.
//
// Rows are numbered 0 .. count - 1 and made by the builder on demand. When the rows change, the owner says
// how: appended or cut (setCount), one row drawn anew (rowChanged), moved (remap: each new row names the old
// row it continues, which keeps its widget and height), or everything (reload). A width change measures the
// rows again. When rows above the view are measured at other than their estimate, the scroll position moves
// by the difference, so the rows being read stay where they are.
//
// Rows may be handed on instead of destroyed (setRecycling), as LazyRows hands them on: a row that goes waits
// hidden for the next row of its kind, and the owner's rebind makes it show that row. The focused row is
// never handed on.
//
// Keyboard: Tab and the arrow keys move from row to row through rows not built yet (the page scrolls them
// in); the focused row is never destroyed. The rows it built are its own (managed widgets).

#include <gtkmm/adjustment.h>
#include <gtkmm/container.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/lazy_row_set.h"
#include "clientcore/core/widgets/lazy_row_store.h"
#include "clientcore/core/widgets/row_changes.h"

namespace velmora::widgets {

class PageRows : public Gtk::Container {
 public:
  using RowBuilder = std::function<Gtk::Widget*(std::size_t index)>;
  using RowKind = RowRecycler::RowKind;
  using RowRebind = RowRecycler::RowRebind;

  // `spacing` stands between two rows.
  explicit PageRows(RowBuilder builder, int spacing = 0);
  ~PageRows() override;

  std::size_t count() const { return rows_.count(); }
  // Rows past a smaller count go; rows already built stay.
  void setCount(std::size_t count);
  // Row `index` is built anew when next in view, and measured again.
  void rowChanged(std::size_t index);
  // The new rows, `from.size()` of them: row i continues the old row from[i] (its widget and height), or is
  // new (nothing). An old row no new row continues goes.
  void remap(const std::vector<std::optional<std::size_t>>& from);
  // Every row anew.
  void reload();
  // The owner's items changed as `changes` says (row_changes.h): appended rows are added, continued rows
  // keep their widgets, changed ones are built anew.
  void apply(const RowChanges& changes);
  // Hands rows on between rows of one kind (see above); set it before the first rows are built.
  void setRecycling(RowKind kind, RowRebind rebind);

  // Builds row `index` and scrolls the page so it is fully in view (as far as the page reaches); returns it.
  Gtk::Widget* scrollToRow(std::size_t index);

  // The rows built now, by index.
  const std::map<std::size_t, Gtk::Widget*>& builtRows() const { return rows_.built(); }
  Gtk::Widget* rowWidget(std::size_t index) const { return rows_.widget(index); }
  // How many rows the builder has made in all (for tests that rows are not built without need).
  std::size_t rowsMade() const { return rows_.made(); }
  // How many rows were shown by handing on a row that had gone (and how many wait to be handed on now).
  std::size_t rowsRebound() const { return rows_.rebound(); }
  std::size_t spareRows() const { return rows_.spares(); }
  // Where row `index` begins and its height, from the container's top (measured or estimated).
  double rowTop(std::size_t index) const { return rows_.offsetOf(index); }
  double rowHeight(std::size_t index) const { return rows_.heightOf(index); }

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_hierarchy_changed(Gtk::Widget* previousTopLevel) override;
  bool on_focus(Gtk::DirectionType direction) override;
  void on_set_focus_child(Widget* child) override;

 private:
  // The part of the container the page shows, in its own coordinates, with the adjustment it follows.
  struct Visible {
    double top = 0;
    double bottom = 0;
    double contentTop = 0;  // where the container begins in the scrolled content
    Glib::RefPtr<Gtk::Adjustment> adjustment;
  };
  std::optional<Visible> visible() const;
  void watchScroller();
  // A layout of the rows' own, outside GTK's allocation, has an allocation to lay out in.
  bool canLayOut() const { return get_mapped() && width_ >= 0 && allocated_; }
  // The same, and GTK's allocation is of the rows' height: a change of height has a resize of its own under
  // way, which GTK does not drop.
  bool canLayOutAlone() const;
  void layout();
  // The parts of a layout. The view where it will settle: while the page is still taller than the rows, not
  // past their end.
  std::optional<Visible> settledView() const;
  // The row at the view's top, where it began before the rows around the view were measured, and the view's
  // height and overscan (every row is measured outside a scrolled window).
  struct Measured {
    std::size_t anchor = 0;
    double anchorTop = 0;
    double page = std::numeric_limits<double>::infinity();
    double overscan = 0;
  };
  Measured measureAroundView(const std::optional<Visible>& view);
  // Destroys the rows far from a view of `page` starting at `top`, once the page has the rows' height.
  void dropFarRows(double top, double page, double overscan);
  void placeRows(const Gtk::Allocation& allocation);
  double total() const;
  double measure(std::size_t index);
  // Row `index` goes: kept hidden for the next row of its kind when rows are handed on, destroyed otherwise.
  void releaseRow(std::size_t index) { rows_.release(index, get_focus_child()); }
  bool focusRow(std::size_t index, Gtk::DirectionType direction);
  // Asks for the summed height when it changed.
  void reportHeight();
  void askResize();

  int spacing_ = 0;
  LazyRowSet rows_;
  int width_ = -1;
  // The height last asked for; a layout that measures differently asks again.
  int reported_ = 0;
  bool inLayout_ = false;
  bool inAllocation_ = false;
  // GTK allocated the rows where they stand now (not since they were put in elsewhere).
  bool allocated_ = false;
  sigc::connection resize_;
  Gtk::Widget* scroller_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection valueChanged_;
  sigc::connection adjustmentChanged_;
  // A layout after a change, also when GTK drops the allocation it queues (lazy_row_store.h).
  LayoutRequest layoutRequest_{*this, [this] { return canLayOutAlone(); }, [this] { layout(); }};
};

}  // namespace velmora::widgets
