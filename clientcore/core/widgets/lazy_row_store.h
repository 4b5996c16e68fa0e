#pragma once

// What the two lazy lists (LazyRows, PageRows) share: their rows' measured heights and built widgets, carried
// to the rows' new places when the owner's items move (remap), and a layout of their own when GTK drops the
// allocation a change queued.

#include <gtkmm/widget.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

}  // namespace velmora::widgets
