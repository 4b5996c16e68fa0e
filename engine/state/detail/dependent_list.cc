#include "engine/state/detail/dependent_list.h"

namespace velmora::engine::detail {

std::size_t DependentList::positionOf(const ElementBase* element) const {
  if (indexed_) {
    auto found = positions_.find(element);
    return found == positions_.end() ? entries_.size() : found->second;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].element == element) return i;
  }
  return entries_.size();
}

DependentList::Entry* DependentList::find(const ElementBase* element) {
  const std::size_t position = positionOf(element);
  return position < entries_.size() ? &entries_[position] : nullptr;
}

void DependentList::add(const Entry& entry) {
  entries_.push_back(entry);
  if (indexed_) {
    positions_.emplace(entry.element, entries_.size() - 1);
  } else if (entries_.size() > kIndexFrom) {
    positions_.reserve(entries_.size() * 2);
    for (std::size_t i = 0; i < entries_.size(); ++i) positions_.emplace(entries_[i].element, i);
    indexed_ = true;
  }
}

void DependentList::remove(const ElementBase* element) {
  const std::size_t position = positionOf(element);
  if (position == entries_.size()) return;
  if (position + 1 != entries_.size()) {
    entries_[position] = entries_.back();
    if (indexed_) positions_[entries_[position].element] = position;
  }
  entries_.pop_back();
  if (indexed_) positions_.erase(element);
  if (entries_.empty()) clear();
}

void DependentList::clear() {
  // Both swapped out rather than cleared, so that the memory of a list that once was long is freed here,
  // while little else has been freed: freed later, among thousands of small blocks that a teardown has
  // just released, the one large block makes the allocator sweep all of them.
  std::vector<Entry>().swap(entries_);
  std::unordered_map<const ElementBase*, std::size_t>().swap(positions_);
  indexed_ = false;
}

}  // namespace velmora::engine::detail
