#pragma once

// What the two lazy lists (LazyRows, PageRows) share: their rows' measured heights and built widgets, carried
// to the rows' new places when the owner's items move (remap), a layout of their own when GTK drops the
// allocation a change queued, and the rows they hand on (RowRecycler).

#include <gtkmm/container.h>
#include <gtkmm/widget.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::widgets {

// The rows after a remap: new row i continues the old row from[i] (its height and widget), or is new (-1, no
// widget). Each old row is continued by one new row at most.
struct RemappedRows {
  std::vector<int> heights;
  std::map<std::size_t, Gtk::Widget*> built;
  // The sum and count of the heights measured (not -1).
  double measuredSum = 0;
  std::size_t measuredCount = 0;
};

// Moves the widgets of `built` that new rows continue out of it into the result; the widgets left in `built`
// are the old rows that go (the caller destroys them). `continued(row, old)` hears of every old row a new row
// continues, in the new rows' order.
RemappedRows remapRows(const std::vector<std::optional<std::size_t>>& from, const std::vector<int>& heights,
                       std::map<std::size_t, Gtk::Widget*>& built,
                       const std::function<void(std::size_t row, std::size_t old)>& continued = {});

// A list's request for a layout after a change: queue_allocate(), and a layout of the list's own at the next
// low-priority idle when none came by then. GTK drops an allocation queued after a size allocation that
// built rows (the rows' own resize requests leave the flags on the way to the window set), and the change
// would then wait for the next scroll, its rows in view unbuilt.
class LayoutRequest {
 public:
  // `ready`: the list can lay itself out now (mapped, and laid out once by GTK).
  LayoutRequest(Gtk::Widget& list, std::function<bool()> ready, std::function<void()> layout);
  ~LayoutRequest();
  LayoutRequest(const LayoutRequest&) = delete;
  LayoutRequest& operator=(const LayoutRequest&) = delete;

  void request();
  // Every layout of the list tells it here, so that the fallback knows whether one came.
  void laidOut() { ++layouts_; }

 private:
  Gtk::Widget& list_;
  std::function<bool()> ready_;
  std::function<void()> layout_;
  sigc::connection fallback_;
  // Counts layouts, and the count at the latest request.
  std::uint64_t layouts_ = 0;
  std::uint64_t requestedAt_ = 0;
};

// The rows a list hands on between rows of one kind instead of destroying them and building anew (the lists'
// setRecycling): the kind of each row built, and the rows that left, kept hidden (still the list's children,
// styled and measured once) until the next row of their kind takes one, at most 48 of them. They are the
// list's internals: its forall gives them to GTK's own walks (style, mapping, destruction) and to no walk of
// the rows shown (accessibility, the focus chain, a search by name). A spare that goes is unparented; all go
// when the list is destroyed, while it is still whole.
class RowRecycler {
 public:
  // The kind of row `index` (rows of one kind have the same widget tree); empty: never handed on.
  using RowKind = std::function<std::string(std::size_t index)>;
  // Makes `row`, a row of the kind of row `index`, show row `index`; false when it cannot (the list then
  // builds the row).
  using RowRebind = std::function<bool(Gtk::Widget& row, std::size_t index)>;

  explicit RowRecycler(Gtk::Container& list);
  ~RowRecycler();
  RowRecycler(const RowRecycler&) = delete;
  RowRecycler& operator=(const RowRecycler&) = delete;

  // Without either, nothing is handed on (and the spares go).
  void set(RowKind kind, RowRebind rebind);
  // `row` was just built for row `index`.
  void built(Gtk::Widget& row, std::size_t index);
  // `row` is destroyed by the list.
  void forget(Gtk::Widget& row) { kinds_.erase(&row); }
  // Row `index` of `built` leaves the list's rows: kept for a row of its kind and taken out of `built`
  // (true), or not (false: the list destroys it). The row with the focus (`focused`) is never kept: it goes,
  // the focus with it, rather than showing another row's item.
  bool keep(std::map<std::size_t, Gtk::Widget*>& built, std::size_t index, const Gtk::Widget* focused);
  // A spare of the kind of row `index`, made to show it (and shown neither hovered nor pressed), or null.
  Gtk::Widget* reuse(std::size_t index);
  // Takes `child` off the spares and unparents it; false when it is not one.
  bool drop(Gtk::Widget* child);
  void dropAll();
  void forEachSpare(const std::function<void(Gtk::Widget&)>& visit) const;

  std::size_t spares() const { return count_; }
  // How many rows were shown by handing on a row that had left.
  std::size_t rebound() const { return rebound_; }

 private:
  Gtk::Container& list_;
  gulong destroying_ = 0;
  RowKind kind_;
  RowRebind rebind_;
  std::map<Gtk::Widget*, std::string> kinds_;
  std::map<std::string, std::vector<Gtk::Widget*>> spare_;
  std::size_t count_ = 0;
  std::size_t rebound_ = 0;
};

}  // namespace velmora::widgets
