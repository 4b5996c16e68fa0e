#pragma once

// RowChanges: how the items a list shows changed, one row per item, told to the list (LazyRows::apply,
// PageRows::apply) so that it keeps what it can instead of building every row anew. Rows are matched by a
// key (the item each shows): a new item continues the old row of its key (its widget and height); when the
// item itself changed, the row is built anew in its place; items of new keys are new rows, and old rows that
// no new item continues go. When the old items stand unchanged at the start of the new ones, the items only
// grew (a next page), and the rows built stay as they are.
//
//   const widgets::RowChanges changes = widgets::rowChanges(shown_, next, [](const Row& r) { return r.id; });
//   shown_ = std::move(next);   // before the list builds from it
//   rows_->apply(changes);
//
// Items are compared with ==: an item holds everything its row shows (its place in a grouped card
// included), so that an equal item may keep its row. The key is any hashable value (a string, a string_view
// into the item).

#include <cstddef>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velmora::widgets {

struct RowChanges {
  // The new row count.
  std::size_t count = 0;
  // The old rows stand at the start unchanged: the rows were only appended to (or nothing changed).
  bool grewOnly = false;
  // Otherwise, per new row: the old row it continues, or nothing for a new row.
  std::vector<std::optional<std::size_t>> from;
  // The new rows that continue an old row but show a changed item: built anew.
  std::vector<std::size_t> changed;
};

template <typename Item, typename KeyOf>
RowChanges rowChanges(const std::vector<Item>& before, const std::vector<Item>& after, KeyOf keyOf) {
  RowChanges out;
  out.count = after.size();
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  if (same == before.size()) {
    out.grewOnly = true;
    return out;
  }
  using Key = std::decay_t<std::invoke_result_t<KeyOf&, const Item&>>;
  std::unordered_map<Key, std::size_t> oldRows;
  oldRows.reserve(before.size() - same);
  for (std::size_t i = same; i < before.size(); ++i) oldRows.emplace(keyOf(before[i]), i);
  out.from.resize(after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < same) {
      out.from[i] = i;
      continue;
    }
    const auto found = oldRows.find(keyOf(after[i]));
    if (found == oldRows.end()) continue;
    out.from[i] = found->second;
    if (!(before[found->second] == after[i])) out.changed.push_back(i);
    // One new row continues an old one at most.
    oldRows.erase(found);
  }
  return out;
}

}  // namespace velmora::widgets
