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
    for (std::size_t i = 0; i < heights_.size(); ++i) {
      if (heights_[i] >= 0 && !keys_[i].empty()) carry.heights.insert_or_assign(keys_[i], heights_[i]);
    }
    if (!carry.anchor) {
      if (const std::optional<std::pair<std::size_t, double>> atStart = rowAtViewStart())
        if (!keys_[atStart->first].empty()) carry.anchor.emplace(keys_[atStart->first], atStart->second);
    }
    carry_ = std::move(carry);
  }
  while (!built_.empty()) releaseRow(built_.begin()->first);
  std::fill(heights_.begin(), heights_.end(), -1);
  std::fill(keys_.begin(), keys_.end(), std::string());
  measuredSum_ = 0;
  measuredCount_ = 0;
  heightsChanged();
  requestLayout();
}

std::optional<std::pair<std::size_t, double>> LazyRows::rowAtViewStart() const {
  if (!laidOut_ || !vadjustment_ || replacement_ || heights_.empty()) return std::nullopt;
  const double start = viewStart();
  if (start <= 0) return std::nullopt;
  offsetOf(0);
  // The last row that begins at or before the view's start.
  const auto after = std::upper_bound(prefix_.begin(), prefix_.begin() + heights_.size(), start);
  const std::size_t index =
      after == prefix_.begin() ? 0 : static_cast<std::size_t>(after - prefix_.begin()) - 1;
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
  RemappedRows rows = remapRows(from, heights_, built_, [&](std::size_t row, std::size_t old) {
    if (rowKey_) keys[row] = std::move(keys_[old]);
    if (keepsStart && old >= startRow && (!anchored || old < *from[*anchored])) anchored = row;
  });
  if (keepsStart && anchored) {
    const std::size_t old = *from[*anchored];
    anchor_.emplace(*anchored, startInto + offsetOf(startRow) - offsetOf(old));
  }
  while (!built_.empty()) releaseRow(built_.begin()->first);
  built_ = std::move(rows.built);
  heights_ = std::move(rows.heights);
  keys_ = std::move(keys);
  measuredSum_ = rows.measuredSum;
  measuredCount_ = rows.measuredCount;
  heightsChanged();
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
