#pragma once

// The rows of a lazy list (LazyRows, PageRows): each row's height, measured once its widget was built and
// estimated at the average of those measured until then, the offsets the heights sum to, the widgets built
// now by index, and the rows handed on between rows of one kind (RowRecycler). The list places and drops the
// rows; this keeps their books. Rows it builds are parented to the list and shown.

#include <gdkmm/window.h>
#include <gtkmm/container.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "clientcore/core/widgets/lazy_row_store.h"

namespace velmora::widgets {

class LazyRowSet {
 public:
  using RowBuilder = std::function<Gtk::Widget*(std::size_t index)>;

  struct Options {
    // Stands after every row (the offset of the end counts the last one too).
    int spacing = 0;
    // Rows built or handed on are not drawn until the list places them.
    bool hiddenUntilPlaced = false;
  };

  LazyRowSet(Gtk::Container& list, RowBuilder builder, Options options);
  LazyRowSet(const LazyRowSet&) = delete;
  LazyRowSet& operator=(const LazyRowSet&) = delete;

  std::size_t count() const { return heights_.size(); }
  bool empty() const { return heights_.empty(); }
  bool canBuild() const { return static_cast<bool>(builder_); }
  // Rows past a smaller count go (handed on where they can be); new rows are unmeasured.
  void resize(std::size_t count, const Gtk::Widget* focused);

  // ---- Heights and offsets.
  double estimate() const;
  // Measured, or the estimate; 0 past the last row.
  double heightOf(std::size_t index) const;
  // -1 until measured.
  int knownHeight(std::size_t index) const { return heights_[index]; }
  void setHeight(std::size_t index, int height);
  // The natural height of built row `index` at `width`, remembered as its height.
  int measure(std::size_t index, Gtk::Widget& row, int width);
  // Every row unmeasured (a new width, or every row anew).
  void forgetHeights();
  // Where row 0 begins.
  void setLead(double lead);
  // Where row `index` begins (the end past the last row).
  double offsetOf(std::size_t index) const;
  // The last row that begins at or before `offset` (row 0 before the first). Not for an empty set.
  std::size_t rowAt(double offset) const;

  // ---- Widgets.
  const std::map<std::size_t, Gtk::Widget*>& built() const { return built_; }
  bool isBuilt(std::size_t index) const { return built_.contains(index); }
  Gtk::Widget* widget(std::size_t index) const;
  std::optional<std::size_t> indexOf(const Gtk::Widget* child) const;
  // Row `index`'s widget: the one built, a row of its kind handed on, or a new one from the builder; null
  // when the builder gives none.
  Gtk::Widget* build(std::size_t index);
  // The window new rows draw on (the list's own, when it has one).
  void setRowWindow(Glib::RefPtr<Gdk::Window> window);
  void destroy(std::size_t index);
  // Row `index` goes: kept hidden for the next row of its kind when rows are handed on, destroyed otherwise
  // (and always when it has the focus).
  void release(std::size_t index, const Gtk::Widget* focused);
  void releaseAll(const Gtk::Widget* focused);
  // The rows that end before `from` or begin after `to` go, the focused one excepted.
  void releaseOutside(double from, double to, const Gtk::Widget* focused);
  // Every row and every spare goes (the list's destruction, while the list is still whole).
  void destroyAll();
  // The rows as the owner's items moved (lazy_row_store.h: remapRows), in two steps so that the owner can
  // still read the old offsets between them: the remapped rows, then taken in place of the old ones.
  RemappedRows remapped(const std::vector<std::optional<std::size_t>>& from,
                        const std::function<void(std::size_t row, std::size_t old)>& continued = {});
  void take(RemappedRows rows, const Gtk::Widget* focused);
  // `child` (a row or a spare) leaves the list; false when it is neither.
  bool remove(Gtk::Widget* child);
  // The rows built, then the spares when `internals` (see RowRecycler).
  void forEach(bool internals, const std::function<void(Gtk::Widget&)>& visit) const;

  // ---- Handing rows on.
  void setRecycling(RowRecycler::RowKind kind, RowRecycler::RowRebind rebind);
  std::size_t made() const { return made_; }
  std::size_t rebound() const { return recycler_.rebound(); }
  std::size_t spares() const { return recycler_.spares(); }
  void forEachSpare(const std::function<void(Gtk::Widget&)>& visit) const { recycler_.forEachSpare(visit); }

 private:
  void heightsChanged() { prefixValid_ = false; }

  Gtk::Container& list_;
  RowBuilder builder_;
  Options options_;
  double lead_ = 0;
  std::vector<int> heights_;
  // offsetOf for every row (and the end), rebuilt after the heights change.
  mutable std::vector<double> prefix_;
  mutable bool prefixValid_ = false;
  double measuredSum_ = 0;
  std::size_t measuredCount_ = 0;
  std::map<std::size_t, Gtk::Widget*> built_;
  std::size_t made_ = 0;
  RowRecycler recycler_;
  Glib::RefPtr<Gdk::Window> window_;
};

}  // namespace velmora::widgets
