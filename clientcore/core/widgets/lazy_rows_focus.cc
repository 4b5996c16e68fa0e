// LazyRows: the keyboard's moves from row to row, through rows not built yet.
#include <vector>

#include "clientcore/core/widgets/lazy_rows.h"

namespace velmora::widgets {
namespace {

// How many rows a keyboard move tries before it gives up on a run of rows with nothing to focus.
constexpr int kFocusSearch = 64;

}  // namespace

bool LazyRows::focusRow(std::size_t index, Gtk::DirectionType direction) {
  scrollToRow(index);
  Gtk::Widget* row = rowWidget(index);
  return row && row->child_focus(direction);
}

bool LazyRows::on_focus(Gtk::DirectionType direction) {
  if (replacement_) return replacement_->child_focus(direction);
  const bool forward = direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_DOWN;
  const bool backward = direction == Gtk::DIR_TAB_BACKWARD || direction == Gtk::DIR_UP;
  // Down the screen is towards lower rows when reversed.
  const long step = (forward ? 1 : -1) * (reverse_ ? -1 : 1);
  const long count = static_cast<long>(rows_.count());
  Gtk::Widget* focused = get_focus_child();
  if (focused) {
    if (focused->child_focus(direction)) return true;
    if (!forward && !backward) return false;
    long from = -1;
    if (auto index = rows_.indexOf(focused)) {
      from = static_cast<long>(*index);
    } else if (focused == footer_) {
      from = reverse_ ? -1 : count;
    }
    int tries = 0;
    for (long next = from + step; next >= 0 && next < count && tries < kFocusSearch; next += step, ++tries) {
      if (focusRow(static_cast<std::size_t>(next), direction)) return true;
    }
    return false;
  }
  if (!forward && !backward) return false;
  // Entering the list: the first row in view going down, the last one going up.
  std::vector<std::size_t> inView;
  for (const auto& [index, row] : rows_.built()) {
    const Gtk::Allocation a = row->get_allocation();
    if (a.get_y() + a.get_height() > 0 && a.get_y() < page_) inView.push_back(index);
  }
  if (inView.empty()) return false;
  long from = static_cast<long>(step > 0 ? inView.front() : inView.back());
  for (int tries = 0; from >= 0 && from < count && tries < kFocusSearch; from += step, ++tries) {
    if (focusRow(static_cast<std::size_t>(from), direction)) return true;
  }
  return false;
}

void LazyRows::on_set_focus_child(Widget* child) {
  Gtk::Container::on_set_focus_child(child);
  if (!child || inLayout_) return;
  if (auto index = rows_.indexOf(child)) scrollToRow(*index);
}

}  // namespace velmora::widgets
