#include "clientcore/core/widgets/lazy_row_store.h"

#include <glibmm/main.h>

#include <utility>

namespace velmora::widgets {

RemappedRows remapRows(const std::vector<std::optional<std::size_t>>& from, const std::vector<int>& heights,
                       std::map<std::size_t, Gtk::Widget*>& built,
                       const std::function<void(std::size_t row, std::size_t old)>& continued) {
  RemappedRows out;
  out.heights.assign(from.size(), -1);
  std::vector<bool> taken(heights.size(), false);
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!from[i] || *from[i] >= heights.size() || taken[*from[i]]) continue;
    const std::size_t old = *from[i];
    taken[old] = true;
    out.heights[i] = heights[old];
    if (const auto row = built.find(old); row != built.end()) {
      out.built.emplace(i, row->second);
      built.erase(row);
    }
    if (continued) continued(i, old);
  }
  for (const int height : out.heights) {
    if (height < 0) continue;
    out.measuredSum += height;
    ++out.measuredCount;
  }
  return out;
}

LayoutRequest::LayoutRequest(Gtk::Widget& list, std::function<bool()> ready, std::function<void()> layout)
    : list_(list), ready_(std::move(ready)), layout_(std::move(layout)) {}

LayoutRequest::~LayoutRequest() { fallback_.disconnect(); }

void LayoutRequest::request() {
  list_.queue_allocate();
  requestedAt_ = layouts_;
  if (fallback_.connected()) return;
  fallback_ = Glib::signal_idle().connect(
      [this] {
        // Laid out since the latest request: nothing was dropped.
        if (layouts_ == requestedAt_ && ready_()) layout_();
        return false;
      },
      G_PRIORITY_LOW);
}

}  // namespace velmora::widgets
