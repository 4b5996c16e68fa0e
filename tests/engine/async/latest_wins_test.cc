// Only the latest may land. LatestWins: a ticket of an older round is stale, whatever way the round ended,
// and a superseded round's cancel token stops the work that was given it. Search as you type: a slower, older
// search that is still running when the next one starts is stopped, so its answer never replaces the newer
// one.

#include "engine/async/latest_wins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/debouncer.h"
#include "engine/async/search_as_you_type.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::FrameProbe;
using asynctest::timedWork;
using asynctest::WorkLog;

// What the user typed, when, and how long the service takes to answer that query.
struct Keystroke {
  std::string query;
  Clock::Duration after;    // since the previous keystroke
  Clock::Duration latency;  // of the search for this query
};

class Tickets : public FakeTime {};

// What happens to a LatestWins, one step at a time: "begin" and "join" take a ticket (and its cancel token at
// once, so that the token exists before its round ends), "reset" ends the round, "destroy" ends the owner.
TEST_F(Tickets, AreCurrentUntilTheirRoundEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<bool> current;    // of each ticket taken, in order, after the last step
    std::vector<bool> cancelled;  // of each ticket's token, after the last step
  };
  const std::vector<Case> cases = {
      {"one begin", {"begin"}, {true}, {false}},
      {"begin twice", {"begin", "begin"}, {false, true}, {true, false}},
      {"begin three times", {"begin", "begin", "begin"}, {false, false, true}, {true, true, false}},
      {"join shares the round", {"begin", "join"}, {true, true}, {false, false}},
      {"begin ends the joined round too",
       {"begin", "join", "begin"},
       {false, false, true},
       {true, true, false}},
      {"join before any begin", {"join"}, {true}, {false}},
      {"reset ends every ticket", {"begin", "join", "reset"}, {false, false}, {true, true}},
      {"join after reset is the new round", {"join", "reset", "join"}, {false, true}, {true, false}},
      {"begin after reset", {"begin", "reset", "begin"}, {false, true}, {true, false}},
      {"reset twice", {"begin", "reset", "reset"}, {false}, {true}},
      {"the owner destroyed", {"begin", "join", "destroy"}, {false, false}, {true, true}},
      {"the owner destroyed after a reset",
       {"begin", "reset", "join", "destroy"},
       {false, false},
       {true, true}},
  };
  for (const Case& c : cases) {
    auto latest = std::make_unique<LatestWins>();
    std::vector<LatestWins::Ticket> tickets;
    std::vector<CancelToken> tokens;
    for (const std::string& step : c.steps) {
      if (step == "begin" || step == "join") {
        tickets.push_back(step == "begin" ? latest->begin() : latest->join());
        tokens.push_back(tickets.back().cancelToken());
      } else if (step == "reset") {
        latest->reset();
      } else {
        latest.reset();
      }
    }
    std::vector<bool> current;
    std::vector<bool> cancelled;
    for (std::size_t i = 0; i < tickets.size(); ++i) {
      current.push_back(tickets[i].current());
      cancelled.push_back(tokens[i].isCancelled());
      // A token asked for later agrees with the ticket.
      EXPECT_EQ(tickets[i].cancelToken().isCancelled(), !tickets[i].current()) << c.name << ", ticket " << i;
    }
    EXPECT_EQ(current, c.current) << c.name;
    EXPECT_EQ(cancelled, c.cancelled) << c.name;
  }
}

TEST_F(Tickets, ADefaultTicketIsNeverCurrentAndOneRoundSharesOneToken) {
  const LatestWins::Ticket none;
  EXPECT_FALSE(none.current());
  EXPECT_TRUE(none.cancelToken().isCancelled());

  LatestWins latest;
  const LatestWins::Ticket first = latest.begin();
  const LatestWins::Ticket second = latest.join();
  EXPECT_TRUE(first.cancelToken() == second.cancelToken());
  const LatestWins::Ticket copy = first;
  EXPECT_TRUE(copy.current());
  (void)latest.begin();
  EXPECT_FALSE(copy.current());
}

// A cancel callback of the ending round that begins a round of its own: that round is the latest.
TEST_F(Tickets, ARoundBegunWhileTheLastOneIsCancelledIsTheLatest) {
  LatestWins latest;
  const LatestWins::Ticket first = latest.begin();
  LatestWins::Ticket fromCallback;
  const CancelToken::Registration registration =
      first.cancelToken().onCancel([&latest, &fromCallback] { fromCallback = latest.begin(); });
  const LatestWins::Ticket second = latest.begin();
  EXPECT_FALSE(first.current());
  EXPECT_FALSE(second.current());
  EXPECT_TRUE(fromCallback.current());
  EXPECT_FALSE(fromCallback.cancelToken().isCancelled());
  EXPECT_TRUE(failures.empty());
}

// A load per keystroke, each answering after its own latency: only the latest load shows its answer, and an
// older answer that arrives after a newer one never replaces it.
TEST_F(Tickets, AStaleCompletionIsDropped) {
  struct Case {
    const char* name;
    std::vector<Keystroke> loads;
    std::vector<std::string> shown;  // every answer shown, in order
  };
  const std::vector<Case> cases = {
      {"the older load is slower", {{"slow", 0ms, 3s}, {"fast", 1s, 1s}}, {"fast"}},
      {"the older load ends first", {{"first", 0ms, 1s}, {"second", 2s, 1s}}, {"first", "second"}},
      {"both end at the same instant", {{"first", 0ms, 2s}, {"second", 1s, 1s}}, {"second"}},
      {"three overlap, the middle one ends last", {{"a", 0ms, 2s}, {"b", 1s, 9s}, {"c", 1s, 1s}}, {"c"}},
  };
  for (const Case& c : cases) {
    struct Screen {
      Task<void> load(Keystroke key) {
        const LatestWins::Ticket ticket = loads.begin();
        co_await sleepFor(key.latency);
        if (!ticket.current()) co_return;
        shown.push_back(key.query);
      }
      std::vector<std::string> shown;
      LatestWins loads;
      AliveToken alive;
    };
    Screen screen;
    for (const Keystroke& key : c.loads) {
      clock.advance(key.after);
      spawn(screen.load(key), screen.alive, "load");
    }
    clock.advance(20s);
    EXPECT_EQ(screen.shown, c.shown) << c.name;
  }
  EXPECT_TRUE(failures.empty());
}

// Work given its round's token is stopped when the round ends, however it ends; work that was not given it
// runs to its end, and only its result is dropped.
TEST_F(Tickets, AnEndedRoundCancelsTheWorkThatHoldsItsToken) {
  struct Case {
    const char* name;
    std::string end;  // "begin", "reset" or "destroy"
    bool givenToken;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"a newer round, the token given", "begin", true, {"work cancelled"}},
      {"a reset, the token given", "reset", true, {"work cancelled"}},
      {"the owner destroyed, the token given", "destroy", true, {"work cancelled"}},
      {"a newer round, no token", "begin", false, {"work done", "result dropped"}},
      {"a reset, no token", "reset", false, {"work done", "result dropped"}},
      {"the owner destroyed, no token", "destroy", false, {"work done", "result dropped"}},
  };
  for (const Case& c : cases) {
    auto latest = std::make_unique<LatestWins>();
    auto log = std::make_shared<WorkLog>();
    const LatestWins::Ticket ticket = latest->begin();
    auto work = [](std::shared_ptr<WorkLog> out, LatestWins::Ticket held) -> Task<void> {
      (void)co_await timedWork(out, "work", 1s, 0);
      out->lines.push_back(held.current() ? "result shown" : "result dropped");
    }(log, ticket);
    AliveToken owner;  // the test's: the work outlives the LatestWins in the "destroy" case
    if (c.givenToken) {
      spawn(std::move(work), owner, "work", ticket.cancelToken());
    } else {
      spawn(std::move(work), owner, "work");
    }
    clock.advance(100ms);
    if (c.end == "begin") {
      (void)latest->begin();
    } else if (c.end == "reset") {
      latest->reset();
    } else {
      latest.reset();
    }
    clock.advance(2s);
    EXPECT_EQ(log->lines, c.log) << c.name;
  }
  EXPECT_TRUE(failures.empty());
}

// The ticket of a load whose owner went, kept by a callback that outlives both: stale, and safe to ask.
TEST_F(Tickets, OutliveTheirOwner) {
  std::function<bool()> later;
  {
    LatestWins latest;
    later = [ticket = latest.begin()] { return ticket.current(); };
    EXPECT_TRUE(later());
  }
  EXPECT_FALSE(later());
}

class DebouncedAction : public FakeTime {};

TEST_F(DebouncedAction, TheDebouncerStopsTheRunningActionWhenTheNextOneStarts) {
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

TEST_F(DebouncedAction, CancelStopsTheRunningActionToo) {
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
