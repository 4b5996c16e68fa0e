// Search as you type: only the latest action may land. A slower, older search that is still running when the
// next one starts is stopped, so its answer never replaces the newer one.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/debouncer.h"
#include "engine/async/search_as_you_type.h"
#include "engine/async/sleep_for.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::FrameProbe;

class LatestWins : public FakeTime {};

// What the user typed, when, and how long the service takes to answer that query.
struct Keystroke {
  std::string query;
  Clock::Duration after;    // since the previous keystroke
  Clock::Duration latency;  // of the search for this query
};

TEST_F(LatestWins, TheDebouncerStopsTheRunningActionWhenTheNextOneStarts) {
  struct Case {
    const char* name;
    std::vector<Keystroke> typed;
    std::vector<std::string> landed;
  };
  const std::vector<Case> cases = {
      {"the older search is slower", {{"ab", 0ms, 500ms}, {"abc", 300ms, 100ms}}, {"abc"}},
      {"the older search ends before the next one starts",
       {{"ab", 0ms, 100ms}, {"abc", 500ms, 100ms}},
       {"ab", "abc"}},
      {"three searches overlap", {{"a", 0ms, 900ms}, {"ab", 350ms, 900ms}, {"abc", 350ms, 10ms}}, {"abc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> landed;
    int framesFreed = 0;
    Debouncer search(300ms);
    for (const auto& key : c.typed) {
      clock.advance(key.after);
      search.call([&landed, &framesFreed, key]() -> Task<void> {
        return [](std::vector<std::string>& out, Keystroke k, FrameProbe) -> Task<void> {
          co_await sleepFor(k.latency);
          out.push_back(k.query);
        }(landed, key, FrameProbe(framesFreed));
      });
    }
    clock.advance(5s);
    EXPECT_EQ(landed, c.landed) << c.name;
    EXPECT_EQ(framesFreed, static_cast<int>(c.typed.size())) << c.name << ": a stopped search kept its frame";
  }
}

TEST_F(LatestWins, CancelStopsTheRunningActionToo) {
  Debouncer search(100ms);
  bool landed = false;
  search.call([&landed]() -> Task<void> {
    return [](bool& out) -> Task<void> {
      co_await sleepFor(1s);
      out = true;
    }(landed);
  });
  clock.advance(200ms);
  search.cancel();
  clock.advance(5s);
  EXPECT_FALSE(landed);
}

class SearchBox : public FakeTime {
 protected:
  // The service: answers "<query>!" after the latency given for that query, or fails for "boom".
  std::map<std::string, Clock::Duration> latency;
  std::vector<std::string> delivered;
  std::vector<std::string> failed;
  SearchAsYouType<std::string> box{
      300ms,
      [this](std::string query) -> Task<std::string> {
        return [](std::string q, Clock::Duration wait) -> Task<std::string> {
          co_await sleepFor(wait);
          if (q == "boom") throw std::runtime_error("service unavailable");
          co_return q + "!";
        }(query, latency.contains(query) ? latency.at(query) : 100ms);
      },
      [this](const std::string& query, std::string result) { delivered.push_back(query + " -> " + result); },
      [this](const std::string& query, const std::exception_ptr&) { failed.push_back(query); }};
};

TEST_F(SearchBox, OnlyTheLatestQueryIsDeliveredAndSearchingFollowsIt) {
  latency = {{"ve", 2s}, {"vel", 200ms}};
  box.setQuery("v");
  clock.advance(100ms);
  box.setQuery("ve");
  clock.advance(300ms);
  EXPECT_TRUE(box.searching());
  box.setQuery("vel");
  clock.advance(300ms);
  EXPECT_TRUE(box.searching());
  clock.advance(200ms);
  EXPECT_FALSE(box.searching());
  clock.advance(5s);
  EXPECT_EQ(delivered, (std::vector<std::string>{"vel -> vel!"}));
  EXPECT_EQ(box.query(), "vel");
}

TEST_F(SearchBox, SubmitSearchesAtOnceCancelStopsEverythingAndFailuresAreReported) {
  box.setQuery("velmora");
  box.submit();
  clock.advance(100ms);
  EXPECT_EQ(delivered, (std::vector<std::string>{"velmora -> velmora!"}));

  box.submit();  // nothing pending: the current query again
  box.cancel();
  clock.advance(1s);
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_FALSE(box.searching());

  box.setQuery("boom");
  clock.advance(1s);
  EXPECT_EQ(failed, (std::vector<std::string>{"boom"}));
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace velmora::engine
