// The paged list: its state through first pages, more pages, failures, retries and refreshes; stale pages
// that never land; superseded loads that are torn down; a repeated cursor that ends the list, and a refresh
// that starts the cursors afresh; and the list inside a notifier that is replaced.

#include "engine/state/paged_list.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/engine/state/gate.h"
#include "tests/support/engine_warning_log.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;
using TestPage = Page<std::string, std::string>;
using TestList = PagedList<std::string, std::string>;

// A service whose pages the test hands out by hand: load i waits on gate i.
class ScriptedService {
 public:
  // The body runs without a pause from taking the index to creating the gate, so requests, ended
  // and the gates grow together and load i really has gate i. That holds only while nothing else
  // calls wait() on these gates.
  Task<TestPage> load(std::optional<std::string> cursor) {
    const std::size_t index = requests.size();
    requests.push_back(cursor.value_or("-"));
    ended.push_back(false);
    // Records when the load's frame goes: a torn-down load goes before its gate opens.
    struct End {
      // Holds the service and an index, not a reference to the flag: the vector grows with every
      // later load, which would leave a reference to an element dangling.
      ScriptedService& service;
      std::size_t index;
      ~End() { service.ended[index] = true; }
    } end{*this, index};
    // End is already alive here, so its destructor runs whether the page arrives, the gate fails
    // or the suspended frame is destroyed. A set flag alone therefore does not prove a teardown; a
    // test has to look at it while the gate is still unopened.
    TestPage page = co_await gates.wait();
    co_return page;
  }
  // The loader captures this, so the service must stay in place and outlive every list built on
  // it. The tests declare the service before the list for that reason.
  TestList::Loader loader() {
    return [this](std::optional<std::string> cursor) { return load(std::move(cursor)); };
  }

  testing::Gates<TestPage> gates;
  std::vector<std::string> requests;  // the cursor of every load, "-" for a first page
  std::vector<bool> ended;
};

// Needs a non-null pointer, since rethrowing a null one is undefined; describe() checks before it
// calls. An exception not derived from std::exception passes through to the caller.
std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

// The state in one line: "a,b" (or "-"), then what is going on.
std::string describe(const PagedListState<std::string>& state) {
  // The flags are appended in a fixed order and are not exclusive, so expected strings must follow
  // it: items {a, b} with loadingFirstPage and atEnd both set read "a,b loading end".
  std::string text;
  for (const auto& item : state.items) text += (text.empty() ? "" : ",") + item;
  if (text.empty()) text = "-";
  if (state.loadingFirstPage) text += " loading";
  if (state.loadingMore) text += " more";
  if (state.atEnd) text += " end";
  if (state.firstPageError) text += " first failed: " + errorText(state.firstPageError);
  if (state.nextPageError) text += " next failed: " + errorText(state.nextPageError);
  return text;
}

// One table row's action. Only open reads items and next, only fail reads error, and both read
// gate; the defaults let the other kinds be written as {Step::refresh}.
struct Step {
  enum Kind { refresh, loadMore, retry, open, fail } kind;
  std::size_t gate = 0;
  std::vector<std::string> items = {};
  std::optional<std::string> next = std::nullopt;
  std::string error = {};
};
// These free functions share names with the enumerators, which stay reachable as Step::refresh
// because they are scoped to Step. They only build a row; the test's loop performs it.
Step refresh() { return {Step::refresh}; }
Step loadMore() { return {Step::loadMore}; }
Step retry() { return {Step::retry}; }
// Leaving out next means the service has no further page, so open(2, {"d"}) is a last page and the
// list is expected to end.
Step open(std::size_t gate, std::vector<std::string> items, std::optional<std::string> next = std::nullopt) {
  return {Step::open, gate, std::move(items), std::move(next)};
}
Step fail(std::size_t gate, std::string error) {
  // The initialisation is positional, so the empty items and cursor have to be spelled out to
  // reach error, the last field.
  return {Step::fail, gate, {}, std::nullopt, std::move(error)};
}

TEST(PagedList, MovesThroughItsStates) {
  struct Case {
    const char* what;
    // Each step and the state after it.
    std::vector<std::pair<Step, std::string>> steps;
    // The cursors of all loads in order. This is what shows that an ignored loadMore() or a stale
    // page sent no request, which the state text alone could not tell.
    std::vector<std::string> requests;
  };
  // Gate numbers count loads, not pages. When page 3 fails on gate 2, its retry is a new load on
  // gate 3, and "c2" appears twice in the expected requests.
  const Case cases[] = {
      {"pages up to the last one",
       {{refresh(), "- loading"},
        {open(0, {"a", "b"}, "c1"), "a,b"},
        {loadMore(), "a,b more"},
        {loadMore(), "a,b more"},  // one load at a time
        {open(1, {"c"}, "c2"), "a,b,c"},
        {loadMore(), "a,b,c more"},
        {open(2, {"d"}), "a,b,c,d end"},
        {loadMore(), "a,b,c,d end"}},
       {"-", "c1", "c2"}},
      {"an empty first page",
       {{refresh(), "- loading"}, {open(0, {}), "- end"}, {loadMore(), "- end"}},
       {"-"}},
      {"more before the first page landed",
       {{loadMore(), "-"}, {refresh(), "- loading"}, {loadMore(), "- loading"}},
       {"-"}},
      {"the first page fails and is retried",
       {{refresh(), "- loading"},
        {fail(0, "offline"), "- first failed: offline"},
        {loadMore(), "- first failed: offline"},
        {retry(), "- loading"},
        {open(1, {"a"}, "c1"), "a"}},
       {"-", "-"}},
      {"page 3 fails, keeps the items and is retried",
       {{refresh(), "- loading"},
        {open(0, {"a"}, "c1"), "a"},
        {loadMore(), "a more"},
        {open(1, {"b"}, "c2"), "a,b"},
        {loadMore(), "a,b more"},
        {fail(2, "timeout"), "a,b next failed: timeout"},
        {loadMore(), "a,b next failed: timeout"},  // only retry() goes on
        {retry(), "a,b more"},
        {open(3, {"c"}), "a,b,c end"}},
       {"-", "c1", "c2", "c2"}},
      {"a refresh keeps the old items until its first page lands",
       {{refresh(), "- loading"},
        {open(0, {"a", "b"}, "c1"), "a,b"},
        {refresh(), "a,b loading"},
        {loadMore(), "a,b loading"},
        {open(1, {"x"}), "x end"}},
       {"-", "-"}},
      {"a failed refresh keeps the old list",
       {{refresh(), "- loading"},
        {open(0, {"a"}, "c1"), "a"},
        {refresh(), "a loading"},
        {fail(1, "offline"), "a first failed: offline"},
        {loadMore(), "a first failed: offline"},
        {retry(), "a loading"},
        {open(2, {"y"}), "y end"}},
       {"-", "-", "-"}},
      {"a refresh while loading more",
       {{refresh(), "- loading"},
        {open(0, {"a"}, "c1"), "a"},
        {loadMore(), "a more"},
        {refresh(), "a loading"},
        {open(1, {"stale"}, "c9"), "a loading"},  // the superseded page never lands
        {open(2, {"x"}, "c1"), "x"},
        {loadMore(), "x more"}},
       {"-", "c1", "-", "c1"}},
      {"a stale first page after a refresh",
       {{refresh(), "- loading"},
        {refresh(), "- loading"},
        {open(0, {"stale"}), "- loading"},
        {open(1, {"fresh"}), "fresh end"}},
       {"-", "-"}},
      {"a failure after a refresh",
       {{refresh(), "- loading"}, {refresh(), "- loading"}, {fail(0, "late"), "- loading"}},
       {"-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedService service;
    // Declared before the list because the listener writes to it by reference; locals die in
    // reverse order, so the list goes first.
    std::vector<std::string> heard;
    TestList list("test list", service.loader(),
                  [&](const auto& state) { heard.push_back(describe(state)); });
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& [step, expected] = c.steps[i];
      switch (step.kind) {
        case Step::refresh:
          list.refresh();
          break;
        case Step::loadMore:
          list.loadMore();
          break;
        case Step::retry:
          list.retry();
          break;
        case Step::open:
          service.gates.open(step.gate, {step.items, step.next});
          break;
        case Step::fail:
          service.gates.fail(step.gate, step.error);
          break;
      }
      // Draining after every step lets whatever the step left for the main loop run before the
      // state is compared, so a stale page that landed late would show up here.
      drainMainLoop();
      EXPECT_EQ(describe(list.state()), expected) << "after step " << i;
      // A case may begin with a loadMore() that changes nothing, and back() on an empty vector is
      // undefined. Once something was heard, the last call must match the current state, so a
      // silent change fails the test.
      if (!heard.empty()) {
        EXPECT_EQ(heard.back(), describe(list.state())) << "the listener heard the state";
      }
    }
    EXPECT_EQ(service.requests, c.requests);
  }
}

TEST(PagedList, EditsLandBetweenPagesAndMergesSeeThem) {
  ScriptedService service;
  TestList list("test list", service.loader(), [](const auto&) {});
  std::vector<std::string> heldAtMerge;
  std::optional<std::string> heldNextAtMerge;
  // The merge is set before the first refresh, so it also sees the first page; held is empty then
  // and the page passes through unchanged. The two captured values are overwritten by the second
  // refresh, and that is the one checked.
  list.setMerge({.firstPage =
                     [&](const std::vector<std::string>& held, const std::optional<std::string>& heldNext,
                         TestPage fresh) {
                       heldAtMerge = held;
                       heldNextAtMerge = heldNext;
                       // Keeps the held rows the fresh page lacks, and the held continuation.
                       if (held.empty()) return fresh;
                       // With held live,a,b,c and fresh a,z, the rows a and z stay in front and
                       // live, b and c are appended, giving a,z,live,b,c. The loop walks held and
                       // grows fresh, so push_back does not disturb the iteration.
                       for (const std::string& item : held) {
                         if (std::find(fresh.items.begin(), fresh.items.end(), item) == fresh.items.end())
                           fresh.items.push_back(item);
                       }
                       // The held rows already reach as far as "c2". Going on from the fresh
                       // page's "c1" would ask again for rows the list has kept.
                       fresh.next = heldNext;
                       return fresh;
                     },
                 .nextPage =
                     [](const std::vector<std::string>& held, std::vector<std::string> page) {
                       // The page {live, c} is filtered against the rows held when it lands. The
                       // edit put live there after the request was sent, so only c is left to
                       // append.
                       std::erase_if(page, [&](const std::string& item) {
                         return std::find(held.begin(), held.end(), item) != held.end();
                       });
                       return page;
                     }});
  list.refresh();
  service.gates.open(0, TestPage{{"a", "b"}, "c1"});
  drainMainLoop();
  list.loadMore();
  // A live row arrives while the next page is on its way; the page repeats it and it is not doubled.
  list.edit([](std::vector<std::string>& items) { items.insert(items.begin(), "live"); });
  EXPECT_EQ(describe(list.state()), "live,a,b more");
  service.gates.open(1, TestPage{{"live", "c"}, "c2"});
  drainMainLoop();
  EXPECT_EQ(describe(list.state()), "live,a,b,c");

  // The second first page answers with "c1" on purpose, a cursor different from the held "c2", so
  // the last check can tell which of the two the merge left in force.
  list.refresh();
  service.gates.open(2, TestPage{{"a", "z"}, "c1"});
  drainMainLoop();
  EXPECT_EQ(heldAtMerge, (std::vector<std::string>{"live", "a", "b", "c"}));
  EXPECT_EQ(heldNextAtMerge, "c2");
  EXPECT_EQ(describe(list.state()), "a,z,live,b,c");
  list.loadMore();
  drainMainLoop();
  EXPECT_EQ(service.requests.back(), "c2") << "the merge's cursor is the one asked for next";
}

TEST(PagedList, ASupersededLoadIsTornDownAtOnce) {
  ScriptedService service;
  TestList list("test list", service.loader(), [](const auto&) {});
  list.refresh();
  // No drain is needed before loadMore(): open() continues the waiting load inside the call, so
  // the first page has landed and its cursor is known when the next line runs.
  service.gates.open(0, {{"a"}, "c1"});
  list.loadMore();
  // An assertion that stops the test, because the checks below index ended[1] without a bounds
  // check and mean nothing unless load 1 is suspended.
  ASSERT_TRUE(service.gates.waiting(1));
  const std::uint64_t generation = list.state().generation;

  list.refresh();
  // Gate 1 was never opened or failed, so its frame can only have ended by being destroyed. The
  // awaiter's destructor clears the waiter on the way, which is why the gate no longer counts as
  // waiting.
  EXPECT_TRUE(service.ended[1]) << "the load of page 2 is gone before its answer came";
  EXPECT_FALSE(service.gates.waiting(1));
  EXPECT_EQ(list.state().generation, generation + 1);

  // Gate 2 is still closed when the list stops. The expected "a" means that stopping drops the
  // loading flag, keeps the old items and reports no error.
  list.stop();
  EXPECT_TRUE(service.ended[2]);
  EXPECT_EQ(describe(list.state()), "a");
}

TEST(PagedList, ACursorHandedOutAgainEndsTheList) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> nexts;  // the next cursor of each page
    std::size_t pages;
  };
  // In the first case page 0 hands out "c1", page 1 is asked with it and hands it out again, so
  // the list ends with 2 pages. In the second the repeat comes from three pages back, so comparing
  // with the latest cursor alone would miss it.
  const Case cases[] = {
      {"the cursor just asked with", {"c1", "c1"}, 2},
      {"an earlier cursor", {"c1", "c2", "c3", "c1"}, 4},
      {"no repetition", {"c1", "c2", std::nullopt}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora::testing::EngineWarningLog log;
    ScriptedService service;
    TestList list("calls", service.loader(), [](const auto&) {});
    list.refresh();
    // loadMore() runs after the last page too and must do nothing there, which the request count
    // below confirms. If the list ended too early, the next gate would not exist and open() would
    // throw from at().
    for (std::size_t page = 0; page < c.nexts.size(); ++page) {
      service.gates.open(page, {{"item " + std::to_string(page)}, c.nexts[page]});
      list.loadMore();
    }
    drainMainLoop();
    EXPECT_TRUE(list.state().atEnd);
    EXPECT_FALSE(list.state().loading()) << "no page is asked for again";
    EXPECT_EQ(list.state().pages, c.pages);
    EXPECT_EQ(service.requests.size(), c.pages);
    // Reads the last cursor as the repeated one, so a new case must put its repetition at the end
    // of nexts and finish with nullopt when there is none.
    const bool repeated = c.nexts.back().has_value();
    ASSERT_EQ(log.lines().size(), repeated ? 1u : 0u);
    if (repeated) {
      EXPECT_EQ(log.lines()[0], "paged list 'calls': the service handed out a page cursor again after " +
                                    std::to_string(c.pages) + " pages; the list ends there");
    }
  }
}

// Each first page starts the stop rules afresh: the cursors of an earlier list, and those of a page that
// never landed, do not end the new one.
TEST(PagedList, ARefreshStartsItsCursorsAfresh) {
  struct Case {
    const char* what;
    std::vector<std::pair<Step, std::string>> steps;
    std::vector<std::string> requests;
    std::size_t logged;  // lines about a repeated cursor
  };
  // The first case expects "a,b loading end": the end mark stays with the old items until the new
  // first page lands. In the second, "c2" comes first from a torn-down load and then from the live
  // one, and must not count as a repeat.
  const Case cases[] = {
      {"after a repeated cursor ended the list",
       {{refresh(), "- loading"},
        {open(0, {"a"}, "c1"), "a"},
        {loadMore(), "a more"},
        {open(1, {"b"}, "c1"), "a,b end"},
        {refresh(), "a,b loading end"},
        {open(2, {"x"}, "c1"), "x"},
        {loadMore(), "x more"},
        {open(3, {"y"}), "x,y end"}},
       {"-", "c1", "-", "c1"},
       1},
      {"after a page that a refresh made stale",
       {{refresh(), "- loading"},
        {open(0, {"a"}, "c1"), "a"},
        {loadMore(), "a more"},
        {refresh(), "a loading"},
        {open(1, {"stale"}, "c2"), "a loading"},
        {open(2, {"x"}, "c2"), "x"},
        {loadMore(), "x more"},
        {open(3, {"y"}), "x,y end"}},
       {"-", "c1", "-", "c2"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora::testing::EngineWarningLog log;
    ScriptedService service;
    TestList list("calls", service.loader(), [](const auto&) {});
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& [step, expected] = c.steps[i];
      // The tables of this test use refresh, loadMore and open; a step of another kind would do
      // nothing here, so a new kind needs its own line.
      if (step.kind == Step::refresh) list.refresh();
      if (step.kind == Step::loadMore) list.loadMore();
      if (step.kind == Step::open) service.gates.open(step.gate, {step.items, step.next});
      drainMainLoop();
      EXPECT_EQ(describe(list.state()), expected) << "after step " << i;
    }
    EXPECT_EQ(service.requests, c.requests);
    EXPECT_EQ(log.lines().size(), c.logged);
  }
}

TEST(PagedList, AnEmptyPageWithACursorAndTheItemCapEndTheList) {
  struct Case {
    const char* what;
    std::vector<TestPage> pages;
    PageLimits limits;
    std::string shown;
  };
  // Two pages of two rows under a cap of 3 make a,b,c, with d cut off. Under the page cap of 2,
  // the third page stands in the table only to show that it is never asked for.
  const Case cases[] = {
      {"an empty page that still hands out a cursor", {{{"a"}, "c1"}, {{}, "c2"}}, {}, "a end"},
      {"a page past the item cap is cut",
       {{{"a", "b"}, "c1"}, {{"c", "d"}, "c2"}},
       {.items = 3},
       "a,b,c end"},
      {"the page cap", {{{"a"}, "c1"}, {{"b"}, "c2"}, {{"c"}, "c3"}}, {.pages = 2}, "a,b end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora::testing::EngineWarningLog log;
    ScriptedService service;
    TestList list(
        "calls", service.loader(), [](const auto&) {}, c.limits);
    list.refresh();
    // Each page is answered once asked; a list that ends asks for no more.
    for (std::size_t page = 0; page < c.pages.size() && page < service.gates.count(); ++page) {
      // loadMore() creates the next gate before the loop condition reads the count again. Once the
      // list has ended the count stays put, and the loop stops instead of opening a gate that does
      // not exist.
      service.gates.open(page, c.pages[page]);
      list.loadMore();
    }
    drainMainLoop();
    EXPECT_EQ(describe(list.state()), c.shown);
    // Every answered page counts, including the empty one and the one that was cut, so the two
    // numbers differ only if a load was started after the end.
    EXPECT_EQ(service.requests.size(), list.state().pages);
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// One load's stop rules, as the loops that fetch every page at once use them.
TEST(PageGuard, StopsAtTheEndAndEarlyAtARepeatAnEmptyPageAndTheCaps) {
  // The guard gets the number of items and the next cursor, not the items themselves, so a count
  // is enough to script an answer.
  struct Served {
    std::size_t items;
    std::optional<std::string> next;
  };
  struct Case {
    const char* what;
    std::vector<Served> pages;  // the service's answers, in order (the load asks until the guard stops)
    PageLimits limits;
    std::size_t asked;
    PageStop why;
    const char* logged;  // the log line's tail, or "" for none
  };
  // Cases with no scripted pages use the endless service in the loop below. With 5 items a page,
  // 40 pages give the 200 items in the log line; a cap of 12 is passed by the third page, as 10
  // are held after two.
  const Case cases[] = {
      {"the end", {{5, "a"}, {5, "b"}, {2, std::nullopt}}, {}, 3, PageStop::end, ""},
      {"an empty cursor is the end", {{5, ""}}, {}, 1, PageStop::end, ""},
      {"two cursors in turn",
       {{5, "a"}, {5, "b"}, {5, "a"}, {5, "b"}},
       {},
       3,
       PageStop::repeatedCursor,
       "handed out a page cursor again after 3 pages; the list ends there"},
      {"an earlier cursor",
       {{5, "a"}, {5, "b"}, {5, "c"}, {5, "b"}},
       {},
       4,
       PageStop::repeatedCursor,
       "handed out a page cursor again after 4 pages; the list ends there"},
      {"the cursor the load began with",
       {{5, "x"}},
       {},
       1,
       PageStop::repeatedCursor,
       "handed out a page cursor again after 1 pages; the list ends there"},
      {"an empty page",
       {{5, "a"}, {0, "b"}},
       {},
       2,
       PageStop::emptyPage,
       "handed out an empty page with a next cursor after 2 pages; the list ends there"},
      {"new cursors without end",
       {},
       {.pages = 40},
       40,
       PageStop::pageCap,
       "40 pages are the most one load asks for; the list ends there with 200 items"},
      {"the item cap",
       {},
       {.items = 12},
       3,
       PageStop::itemCap,
       "12 items are the most one load holds; the list ends there after 3 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora::testing::EngineWarningLog log;
    PageGuard<std::string> guard("month", c.limits);
    // The starting cursor counts as used from the outset. That is why the case whose first answer
    // hands out "x" stops after a single page.
    guard.restart(std::string("x"));
    std::vector<int> held;
    std::size_t asked = 0;
    std::optional<std::string> cursor = "x";
    // The bound only keeps a guard that never stops from hanging the test; it lies far above the
    // 40 requests of the longest case.
    while (cursor && asked < 1000) {
      // Past the scripted answers each page has 5 items and a cursor numbered by the request, such
      // as "new0" and "new1", so no repeat or empty page can stop the load before a cap does.
      const Served served =
          asked < c.pages.size() ? c.pages[asked] : Served{5, "new" + std::to_string(asked)};
      ++asked;
      // keep() comes first because next() is given the held count after this page was added and
      // cut to the cap. The page's own count is passed uncut beside it, so an empty page can be
      // told from a full list.
      guard.keep(held, std::vector<int>(served.items, 1));
      cursor = guard.next(served.items, held.size(), served.next);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(guard.stopped(), c.why);
    EXPECT_LE(held.size(), c.limits.items);
    // Compares the first character with the terminator, so "" means that no line is expected.
    if (*c.logged == 0) {
      EXPECT_TRUE(log.lines().empty());
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      // The tails that start with "handed" have the service as their subject and need it put in
      // front; the cap messages start with a number and follow the prefix directly.
      EXPECT_EQ(log.lines()[0], std::string("paged list 'month': ") +
                                    (std::string(c.logged).starts_with("handed") ? "the service " : "") +
                                    c.logged);
    }
    // After the stop: nothing more, and no second line.
    EXPECT_EQ(guard.next(5, held.size(), std::string("later")), std::nullopt);
    EXPECT_LE(log.lines().size(), 1u);
  }
}

TEST(PagedList, AListenerMayStartTheNextLoadFromItsCallback) {
  // A screen that loads more as soon as a page lands, as an "until the view is full" loop does.
  ScriptedService service;
  // The optional gives the callback a name to refer to before the list exists. The callback may
  // use list-> only once emplace() has finished, so it relies on no loadable state being reported
  // during construction.
  std::optional<TestList> list;
  list.emplace("test list", service.loader(), [&](const PagedListState<std::string>& state) {
    // The page limit ends the chain: the callback asks after pages 1 and 2 but not after page 3,
    // although "c3" would allow it. The list therefore rests at "a,b,c", neither loading nor at
    // its end.
    if (state.canLoadMore() && state.pages < 3) list->loadMore();
  });
  list->refresh();
  service.gates.open(0, {{"a"}, "c1"});
  // Gate 1 exists only because the callback started the second load inside the previous open().
  // Had the load been put off or refused, at() would throw here.
  service.gates.open(1, {{"b"}, "c2"});
  service.gates.open(2, {{"c"}, "c3"});
  drainMainLoop();
  EXPECT_EQ(describe(list->state()), "a,b,c");
  EXPECT_EQ(service.requests, (std::vector<std::string>{"-", "c1", "c2"}));
  list.reset();
}

// The list inside a notifier, wired as the header describes.
ScriptedService* notifierService = nullptr;
// The provider builds the notifier from a Ref alone, so the service comes in through the global
// pointer, which must be set before the provider is first read or listened to.
class ItemsNotifier : public Notifier<PagedListState<std::string>> {
 public:
  explicit ItemsNotifier(Ref ref)
      : Notifier(std::move(ref), {}),
        pages_("items", notifierService->loader(),
               [this](const PagedListState<std::string>& next) { setState(next); }) {
    // Stopping on dispose ends a suspended load before it can call setState() on a retired
    // notifier. The this-> is needed because the constructor's parameter hides the member function
    // ref().
    this->ref().onDispose([this] { pages_.stop(); });
    // Started during construction, so the first state a reader sees is already "- loading". It
    // comes last, after the dispose hook is in place.
    pages_.refresh();
  }
  void loadMore() { pages_.loadMore(); }

 private:
  TestList pages_;
};
inline const NotifierProvider<ItemsNotifier> itemsProvider{"itemsProvider"};

TEST(PagedList, InsideANotifierItsLoadStopsWhenTheNotifierIsReplaced) {
  // Declared before the container so that it outlives the notifiers, whose loads write to it when
  // their frames go.
  ScriptedService service;
  notifierService = &service;
  ProviderContainer container;
  std::vector<std::string> heard;
  Subscription subscription = container.listen(
      itemsProvider,
      [&](const auto&, const PagedListState<std::string>& next) { heard.push_back(describe(next)); });
  EXPECT_EQ(describe(container.read(itemsProvider)), "- loading");
  service.gates.open(0, {{"a"}, "c1"});
  drainMainLoop();
  container.read(itemsProvider.notifier()).loadMore();
  drainMainLoop();
  // The initial "- loading" is missing because it belongs to the notifier's construction; the
  // listener hears only the changes that come after.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a more"}));

  container.invalidate(itemsProvider);
  // Checked before the loop is drained: the old load has to end within invalidate() itself, not at
  // some later turn of the loop.
  EXPECT_TRUE(service.ended[1]) << "the old notifier's load went with it";
  drainMainLoop();
  EXPECT_EQ(describe(container.read(itemsProvider)), "- loading") << "the new notifier loads its first page";
  // Both notifiers share one service, so the numbering goes on. Gates 0 and 1 belong to the old
  // notifier, and the new one's first page waits on gate 2.
  service.gates.open(2, {{"fresh"}, std::nullopt});
  drainMainLoop();
  EXPECT_EQ(describe(container.read(itemsProvider)), "fresh end");
  // The service is a local of this test, so the global pointer must not outlast it.
  notifierService = nullptr;
}

}  // namespace
}  // namespace velmora::engine
