#pragma once

// DependentList: the elements that watch one element (its dependents), owned by the watched element.
//
// Every operation costs the same whatever the number of dependents, so that a provider watched by thousands
// of others is recorded, changed and let go in time linear in their number: lookups scan the few entries of
// a small list and use a position index once the list grows (most providers have a handful of dependents, a
// few have thousands); removal moves the last entry into the hole. So the order of the entries is not the
// order in which they were added; nothing depends on it (recomputation and delivery are ordered by the graph,
// see provider_container.h).

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velmora::engine::detail {

class ElementBase;

class DependentList {
 public:
  struct Entry {
    ElementBase* element;
    // The dependent's computation that recorded its watch last, and where that computation keeps the edge
    // in its list of dependencies: so the dependent finds out in constant time whether it already watched
    // this element in its current computation or in the one before.
    std::uint64_t computation;
    std::size_t edge;
  };

  Entry* find(const ElementBase* element);
  // Adds a dependent that is not in the list.
  void add(const Entry& entry);
  // Removes the dependent if it is in the list.
  void remove(const ElementBase* element);
  void clear();

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  // Up to this many entries a scan is cheaper than the index.
  static constexpr std::size_t kIndexFrom = 16;

  std::size_t positionOf(const ElementBase* element) const;

  std::vector<Entry> entries_;
  // Where each dependent is in entries_, kept while the list is longer than kIndexFrom.
  std::unordered_map<const ElementBase*, std::size_t> positions_;
  bool indexed_ = false;
};

}  // namespace velmora::engine::detail
