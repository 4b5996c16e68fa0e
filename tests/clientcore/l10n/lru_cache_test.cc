// The bounded map of the formatter cache: what it builds, keeps and drops.
#include "clientcore/core/i18n/lru_cache.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::i18n {
namespace {

using namespace std::string_view_literals;

// Each value is the number of the build that made it, so a lookup shows whether it was kept or built again.
class CountingCache {
 public:
  explicit CountingCache(std::size_t capacity) : cache(capacity) {}
  int get(std::string_view key) {
    return cache.findOrMake(key, [this] { return ++builds; });
  }
  LruCache<int> cache;
  int builds = 0;
};

TEST(LruCache, buildsAMissingValueOnceAndDropsTheLeastRecentlyUsed) {
  CountingCache counting(3);
  struct Step {
    std::string_view key;
    int expected;
  } steps[] = {
      {"a", 1},      {"b", 2},   {"c", 3},      {"a", 1},  // kept, and now the most recent
      {"d", 4},                                            // full: b, the least recently used, goes
      {"a", 1},      {"c", 3},   {"b", 5},                 // built again; d goes
      {"d", 6},      {"a"sv, 7}, {"a\0b"sv, 8},            // keys are whole texts, embedded NULs included
      {"a\0b"sv, 8},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(counting.get(step.key), step.expected) << "key " << step.key;
    EXPECT_LE(counting.cache.size(), 3u);
  }
}

TEST(LruCache, aFailedBuildLeavesTheCacheAsItWas) {
  CountingCache counting(2);
  EXPECT_EQ(counting.get("a"), 1);
  EXPECT_EQ(counting.get("b"), 2);
  EXPECT_THROW(counting.cache.findOrMake("c", []() -> int { throw std::runtime_error("no value"); }),
               std::runtime_error);
  EXPECT_EQ(counting.cache.size(), 2u);
  EXPECT_EQ(counting.get("a"), 1);
  EXPECT_EQ(counting.get("b"), 2);
  EXPECT_EQ(counting.get("c"), 3);
}

TEST(LruCache, aCapacityOfZeroKeepsTheLatestValue) {
  CountingCache counting(0);
  EXPECT_EQ(counting.cache.capacity(), 1u);
  EXPECT_EQ(counting.get("a"), 1);
  EXPECT_EQ(counting.get("a"), 1);
  EXPECT_EQ(counting.get("b"), 2);
  EXPECT_EQ(counting.get("a"), 3);
  counting.cache.clear();
  EXPECT_EQ(counting.cache.size(), 0u);
  EXPECT_EQ(counting.get("a"), 4);
}

}  // namespace
}  // namespace velmora::i18n
