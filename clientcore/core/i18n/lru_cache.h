#pragma once

// LruCache: a map from text keys to values with a fixed number of entries, for objects that are costly to
// build and cheap to keep (formatters). A lookup that misses builds the value with the caller's factory;
// once the cache is full, adding an entry drops the least recently used one. The cache owns its values;
// a reference it returns stays valid until the next lookup that misses, or clear(), since either may drop
// that entry. Not thread-safe: its owner uses it from one thread.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmora::i18n {

template <typename Value>
class LruCache {
 public:
  // A capacity of zero is taken as one, so that the value just built always has a place.
  explicit LruCache(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // The value of key, built by make() when the cache has none; either way it becomes the most recently
  // used. When make() throws, the cache is as it was.
  template <typename Make>
  Value& findOrMake(std::string_view key, Make&& make) {
    if (auto it = index_.find(key); it != index_.end()) {
      entries_.splice(entries_.begin(), entries_, it->second);
      return it->second->second;
    }
    entries_.emplace_front(std::string(key), std::forward<Make>(make)());
    try {
      index_.emplace(entries_.front().first, entries_.begin());
    } catch (...) {
      entries_.pop_front();
      throw;
    }
    if (entries_.size() > capacity_) {
      index_.erase(entries_.back().first);
      entries_.pop_back();
    }
    return entries_.front().second;
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

  void clear() {
    index_.clear();
    entries_.clear();
  }

 private:
  using Entries = std::list<std::pair<std::string, Value>>;

  std::size_t capacity_;
  Entries entries_;  // most recently used first
  // Keys are views of the keys held by entries_, whose nodes never move.
  std::unordered_map<std::string_view, typename Entries::iterator> index_;
};

}  // namespace velmora::i18n
