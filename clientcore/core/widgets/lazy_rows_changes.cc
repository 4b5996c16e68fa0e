// LazyRows: how the owner tells the list that its rows changed (a keyed reload, or the changes themselves),
// and the row that keeps its place in view meanwhile.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/lazy_rows.h"

namespace velmora::widgets {

void LazyRows::reload() {
  if (rowKey_) {
    // A second reload before the first was laid out carries the first one's rows on.
    ReloadCarry carry = carry_ ? std::move(*carry_) : ReloadCarry{};
    for (std::size_t i = 0; i < rows_.count(); ++i) {
      if (rows_.knownHeight(i) >= 0 && !keys_[i].empty())
        carry.heights.insert_or_assign(keys_[i], rows_.knownHeight(i));
    }
    if (!carry.anchor) {
      if (const std::optional<std::pair<std::size_t, double>> atStart = rowAtViewStart())
        if (!keys_[atStart->first].empty()) carry.anchor.emplace(keys_[atStart->first], atStart->second);
    }
    carry_ = std::move(carry);
  }
  rows_.releaseAll(get_focus_child());
  rows_.forgetHeights();
  std::fill(keys_.begin(), keys_.end(), std::string());
  requestLayout();
}

std::optional<std::pair<std::size_t, double>> LazyRows::rowAtViewStart() const {
  if (!laidOut_ || !vadjustment_ || replacement_ || rows_.empty()) return std::nullopt;
  const double start = viewStart();
  if (start <= 0) return std::nullopt;
  // The last row that begins at or before the view's start.
  const std::size_t index = rows_.rowAt(start);
  return std::pair{index, start - offsetOf(index)};
}

void LazyRows::remap(const std::vector<std::optional<std::size_t>>& from) {
  // The old row at the view's start and how far into it the view starts. A keyed reload not laid out yet
  // finds its row again by its key; a change not laid out yet has found it.
  bool keepsStart = false;
  std::size_t startRow = 0;
  double startInto = 0;
  if (const std::optional<std::pair<std::size_t, double>> at = carry_    ? std::nullopt
                                                               : anchor_ ? anchor_
                                                                         : rowAtViewStart()) {
    keepsStart = true;
    startRow = at->first;
    startInto = at->second;
  }
  anchor_.reset();
  std::vector<std::string> keys(rowKey_ ? from.size() : 0);
  // The old row at the view's start, or failing that the first old row after it that a new row continues.
  std::optional<std::size_t> anchored;
  RemappedRows rows = rows_.remapped(from, [&](std::size_t row, std::size_t old) {
    if (rowKey_) keys[row] = std::move(keys_[old]);
    if (keepsStart && old >= startRow && (!anchored || old < *from[*anchored])) anchored = row;
  });
  if (keepsStart && anchored) {
    const std::size_t old = *from[*anchored];
    anchor_.emplace(*anchored, startInto + offsetOf(startRow) - offsetOf(old));
  }
  rows_.take(std::move(rows), get_focus_child());
  keys_ = std::move(keys);
  requestLayout();
}

void LazyRows::rowChanged(std::size_t index) {
  // The old height stands until the new row is measured, so nothing below it moves in the meantime.
  releaseRow(index);
  if (rowKey_ && index < keys_.size()) keys_[index].clear();
  requestLayout();
}

void LazyRows::apply(const RowChanges& changes) {
  if (changes.grewOnly) {
    setCount(changes.count);
    return;
  }
  remap(changes.from);
  for (const std::size_t index : changes.changed) rowChanged(index);
}

}  // namespace velmora::widgets
