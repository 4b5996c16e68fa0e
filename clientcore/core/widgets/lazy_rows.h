#pragma once

// LazyRows: a vertical list that builds row widgets only for the rows in and near view, inside a
// Gtk::ScrolledWindow (it scrolls itself, as a Gtk::Scrollable). The rows are numbered 0 .. count - 1 and
// made by the builder on demand; rows that leave the view by more than a screen are destroyed again, so a
// list of ten thousand rows holds a few dozen widgets. Each row's height is measured when it is built and
// remembered; rows never built count at the average of those measured. The list may end with a footer (a
// widget the list keeps, not built on demand) and may show one replacement widget instead of its rows (an
// empty or failed list), filling at least the visible height.
//
// Rows may be named by a key (the item each shows). A keyed list's reload() keeps the measured height of
// every row whose key it sees again and, while the view is scrolled away from the list's start, keeps the row
// at the view's start where it stands in view (found again by its key, wherever its index went): rows
// inserted or changed above it, such as a new call at the top of a history, move nothing that is being read.
// An owner that knows which rows changed says so instead (apply, with row_changes.h): the rows it does not
// touch keep their widgets, and the row at the view's start stays in place the same way.
//
// Reversed, row 0 sits at the bottom and the list grows upwards (a message thread), starts scrolled to the
// bottom and stays there as older rows are added above.
//
// Rows may be handed on instead of destroyed (setRecycling): a row that leaves the kept range, or that a
// reload or a change replaces, waits hidden for the next row of its kind, and the owner's rebind makes it
// show that row (its texts, accessible names and actions) instead of a new widget tree being built, styled
// and measured from nothing. The focused row is never handed on.
//
// Keyboard: Tab and the arrow keys move from row to row through rows not built yet (the list scrolls them
// in); the focused row is never destroyed. The list owns the rows it built, its footer and its replacement.

#include <gtkmm/adjustment.h>
#include <gtkmm/container.h>
#include <gtkmm/scrollable.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/lazy_row_set.h"
#include "clientcore/core/widgets/lazy_row_store.h"
#include "clientcore/core/widgets/row_changes.h"

namespace velmora::widgets {

// The interface comes first among the bases: gtkmm adds it to the custom type before the GObject exists.
class LazyRows : public Gtk::Scrollable, public Gtk::Container {
 public:
  using RowBuilder = std::function<Gtk::Widget*(std::size_t index)>;
  using RowKey = std::function<std::string(std::size_t index)>;
  using RowKind = RowRecycler::RowKind;
  using RowRebind = RowRecycler::RowRebind;

  explicit LazyRows(RowBuilder builder);
  ~LazyRows() override;

  // The number of rows. Rows below a new count go; rows already built stay as they are.
  void setCount(std::size_t count);
  std::size_t count() const { return rows_.count(); }
  // Builds every row anew from the builder (the rows changed other than by being appended). The builder and
  // the key may already answer for the new rows; the count may follow before the next layout.
  void reload();
  // The new rows, `from.size()` of them: row i continues the old row from[i] (its widget, height and key),
  // or is new (nothing). An old row no new row continues goes. While the view is scrolled away from the
  // list's start, the row at the view's start stays where it stands in view, wherever its index went.
  void remap(const std::vector<std::optional<std::size_t>>& from);
  // Row `index` is built anew when next in view (its old height stands until then).
  void rowChanged(std::size_t index);
  // The owner's items changed as `changes` says (row_changes.h): appended rows are added, continued rows
  // keep their widgets, changed ones are built anew.
  void apply(const RowChanges& changes);
  // Names the rows (see above); set it before the first rows are built.
  void setRowKey(RowKey key);
  // Hands rows on between rows of one kind (see above); set it before the first rows are built.
  void setRecycling(RowKind kind, RowRebind rebind);
  // The footer after the last row (managed; the list owns it), shown while `present`.
  void setFooter(Gtk::Widget* footer);
  void setFooterPresent(bool present);
  bool footerPresent() const { return footerPresent_; }
  // Shown instead of the rows while set (managed; the list owns it); null removes it.
  void setReplacement(Gtk::Widget* replacement);
  Gtk::Widget* replacement() const { return replacement_; }

  void setPadding(Insets padding);
  // Rows, footer and replacement at most this wide, centred in the width the padding leaves (0: no limit),
  // as a page's column is on a wide window.
  void setMaxRowWidth(int width);
  void setReverse(bool reverse);
  bool reverse() const { return reverse_; }

  // The scroll position's extent left before the far end of the list (the bottom; the top when reversed),
  // or nothing while the list has no position yet (not laid out).
  std::optional<double> remainingExtent() const;
  // Scrolls so that row `index` is fully in view, and lays the list out at once.
  void scrollToRow(std::size_t index);
  Glib::RefPtr<Gtk::Adjustment> adjustment() const { return vadjustment_; }

  // The rows built now, by index.
  const std::map<std::size_t, Gtk::Widget*>& builtRows() const { return rows_.built(); }
  Gtk::Widget* rowWidget(std::size_t index) const { return rows_.widget(index); }
  // How many rows the builder has made in all (for tests that rows are not built twice without need).
  std::size_t rowsMade() const { return rows_.made(); }
  // How many rows were shown by handing on a row that had left (and how many wait to be handed on now).
  std::size_t rowsRebound() const { return rows_.rebound(); }
  std::size_t spareRows() const { return rows_.spares(); }

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_focus(Gtk::DirectionType direction) override;
  void on_set_focus_child(Widget* child) override;

 private:
  void watchAdjustment();
  // A layout after a change, also when GTK drops the allocation it queues (lazy_row_store.h).
  void requestLayout() { layoutRequest_.request(); }
  void layout();
  // The parts of a layout: the replacement alone, or the rows measured around the one at the view's start
  // (returns where the view starts, from the list's start).
  void layoutReplacement(int page);
  double layoutRows(int page);
  // The row a layout measures from: the row at the view's start `start` (or, once, the one a reload or a
  // change left there), its top and how far into it the view starts. `entries` counts the footer as a row.
  struct ViewAnchor {
    std::size_t row = 0;
    double top = 0;
    double into = 0;
    double start = 0;
  };
  ViewAnchor anchorAt(double start, std::size_t entries);
  // Places the rows built and the footer for a view starting at `start` of content `total` high.
  void placeRows(double start, double total, int page);
  // A row's height, or the footer's after the last row.
  double heightOf(std::size_t index) const;
  double offsetOf(std::size_t index) const { return rows_.offsetOf(index); }  // padding included
  double contentHeight() const;
  Gtk::Widget* build(std::size_t index);
  // Row `index` goes: kept hidden for the next row of its kind when rows are handed on, destroyed otherwise.
  void releaseRow(std::size_t index) { rows_.release(index, get_focus_child()); }
  // Destroys the rows farther than twice `overscan` from the view of `page` starting at `start`.
  void dropFarRows(double start, double page, double overscan);
  void place(Gtk::Widget& child, double contentTop, double height);
  bool focusRow(std::size_t index, Gtk::DirectionType direction);
  double viewStart() const;
  // The row at the view's start and how far into it the view starts, while the view is scrolled away from
  // the list's start.
  std::optional<std::pair<std::size_t, double>> rowAtViewStart() const;
  void resolveReload();
  // Builds and measures, between frames and for a few milliseconds at a time, the rows that the next
  // scrolling will show (up to the distance rows are kept), so that a frame seldom has to build one.
  bool buildAhead();
  void scheduleBuildAhead(double start, double page);

  LazyRowSet rows_;
  RowKey rowKey_;
  // The key of each row of a keyed list, taken when it is built and for every row after a reload.
  std::vector<std::string> keys_;
  // What a keyed reload carries to the next layout: the heights by key, and the row at the view's start with
  // the distance the view starts into it.
  struct ReloadCarry {
    std::unordered_map<std::string, int> heights;
    std::optional<std::pair<std::string, double>> anchor;
  };
  std::optional<ReloadCarry> carry_;
  // The row a layout starts from in place of the scroll position, once.
  std::optional<std::pair<std::size_t, double>> anchor_;
  Gtk::Widget* footer_ = nullptr;
  bool footerPresent_ = false;
  Gtk::Widget* replacement_ = nullptr;
  Insets padding_;
  int maxRowWidth_ = 0;
  // Where the rows start across: the start padding and half of what a width limit leaves over.
  int rowStart_ = 0;
  bool reverse_ = false;
  // Reversed lists keep their distance from the bottom while rows are added above.
  double fromBottom_ = 0;
  bool laidOut_ = false;
  bool inLayout_ = false;
  int width_ = 0;
  int page_ = 0;
  Glib::RefPtr<Gdk::Window> window_;
  Glib::RefPtr<Gtk::Adjustment> vadjustment_;
  sigc::connection adjustmentChanged_;
  sigc::connection valueChanged_;
  sigc::connection ahead_;
  LayoutRequest layoutRequest_{*this, [this] { return get_mapped() && laidOut_; }, [this] { layout(); }};
};

}  // namespace velmora::widgets
