// The conversation search against the fake service on a fake clock: one request per pause in typing,
// overlapping searches of which only the latest lands, pages of hits, and hits that fail to read.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/features/conversations/state/conversations_search_notifier.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using conversations::conversationsSearchProvider;
using nlohmann::json;

// Drives the search notifier by typing, moving a fake clock and spinning the main loop until the
// state is idle, against a handler that scripts the pages by query text and cursor. The fixture's
// handler logs each request in `queries` before it answers, so a test can compare what was sent
// with what landed in the state. The clock has to pass the 300 ms pause before waitIdle, because
// loading is true from the first keystroke and the request leaves only after the pause. The last
// test puts its own handler in place to script the cursors.
json hit(const std::string& id) {
  return {{"conversation_id", id}, {"title", "About " + id},
          {"summary", nullptr},    {"created_at", "2026-12-20T10:00:00Z"},
          {"topics", {"food"}},    {"score", 1.5}};
}

class ConversationsSearch : public ::testing::Test {
 protected:
  // The settings override reads service.baseUrl() while `wired` is being built, which works only
  // because `service` is declared before it. The token is stored before a test sends its first
  // search.
  ConversationsSearch()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    service.onGet(
        "/api/v1/me/conversations/search", [this](const RecordedRequest& request, FakeReply& reply) {
          std::string q;
          std::string cursor;
          for (const auto& [name, value] : request.query) {
            if (name == "q") q = value;
            if (name == "cursor") cursor = value;
          }
          queries.push_back(q + (cursor.empty() ? "" : "@" + cursor));
          // The hook is emptied before it runs, so it fires for one request only, and it runs
          // before the reply is set, which puts its change of query in the middle of a request.
          if (onRequest) std::exchange(onRequest, nullptr)();
          if (q == "broken") {
            reply.json({{"items", {{"title", "no list"}}}});
            return;
          }
          if (q == "partly") {
            reply.json({{"items", {{{"title", "no id"}}, hit("partly1")}}});
            return;
          }
          if (cursor.empty()) {
            reply.json({{"items", {hit(q + "1"), hit(q + "2")}}, {"next_cursor", "p2"}, {"total_hits", 3}});
            return;
          }
          reply.json({{"items", {hit(q + "3")}}});
        });
  }
  conversations::ConversationsSearchNotifier& search() {
    return wired.container.read(conversationsSearchProvider.notifier());
  }
  conversations::ConversationsSearchState state() {
    return wired.container.read(conversationsSearchProvider);
  }
  std::string hits() {
    std::string text;
    for (const auto& result : state().results) text += (text.empty() ? "" : ",") + result.conversationId;
    return text;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
  // waitIdle still run.
  void waitIdle() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isLoading; }));
  }

  testing::FakeTime clock;
  FakeService service;
  AuthTestContainer wired;
  std::vector<std::string> queries;
  std::function<void()> onRequest;
};

TEST_F(ConversationsSearch, TypingSendsOneRequestAndOnlyTheLatestSearchLands) {
  search().setFullTextQuery("d");
  EXPECT_TRUE(state().isLoading) << "loading from the first keystroke";
  clock.advance(200ms);
  search().setFullTextQuery("de");
  search().setFullTextQuery("den");
  // The pause counts from the last keystroke: "den" came 200 ms after "d", so at 499 ms from the
  // start nothing has been sent yet.
  clock.advance(299ms);
  EXPECT_TRUE(queries.empty());
  // While the search for "den" is on its way the user types on; its answer never lands.
  onRequest = [this] { search().setFullTextQuery("dent"); };
  clock.advance(1ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return queries.size() == 1; }));
  clock.advance(300ms);
  waitIdle();
  EXPECT_EQ(queries, (std::vector<std::string>{"den", "dent"}));
  EXPECT_EQ(hits(), "dent1,dent2");
  EXPECT_EQ(state().totalHits, 3);
  EXPECT_EQ(state().results[0].toConversationRecord().value("CreatedAt", ""), "2026-12-20T10:00:00Z");

  runUntilDone(search().loadMore());
  EXPECT_EQ(hits(), "dent1,dent2,dent3");
  EXPECT_FALSE(state().hasMore);
  runUntilDone(search().loadMore());
  EXPECT_EQ(queries.size(), 3u) << "nothing after the last page";

  // A page asked for just before a new search is dropped.
  search().setFullTextQuery("x");
  clock.advance(300ms);
  waitIdle();
  onRequest = [this] { search().setFullTextQuery("y"); };
  // The hook types "y" while the second page of "x" is unanswered, so x3 belongs to an old query.
  // The clock stands still, so "y" has sent nothing and x1,x2 remain.
  runUntilDone(search().loadMore());
  EXPECT_EQ(hits(), "x1,x2") << "the stale page does not land";
  search().clearSearch();
  // The pause of "y" would end here; had clearSearch left it pending, the state would no longer
  // equal the default one.
  clock.advance(300ms);
  EXPECT_EQ(state(), conversations::ConversationsSearchState{});
}

TEST_F(ConversationsSearch, APageThatFailsToReadFailsAHitThatFailsIsLeftOutAndEmptyQueriesSendNothing) {
  search().setFullTextQuery("broken");
  clock.advance(300ms);
  waitIdle();
  EXPECT_TRUE(state().error);
  EXPECT_TRUE(state().results.empty());
  EXPECT_TRUE(state().isSearchActive);

  search().setFullTextQuery("partly");
  clock.advance(300ms);
  waitIdle();
  EXPECT_FALSE(state().error);
  EXPECT_EQ(hits(), "partly1");

  search().setFullTextQuery("ok");
  clock.advance(300ms);
  waitIdle();
  ASSERT_EQ(hits(), "ok1,ok2");
  search().setFullTextQuery("");
  clock.advance(300ms);
  waitIdle();
  EXPECT_FALSE(state().isSearchActive) << "an empty query searches nothing";
  EXPECT_EQ(queries.back(), "ok") << "no request for an empty query";
}

// Whatever the service's cursors do, the pages of one search end: at a cursor handed out before in the
// search (cycles included), at an empty page that still hands out one, at the page cap.
TEST_F(ConversationsSearch, LoadMoreStopsAtARepeatedCursorAnEmptyPageAndThePageCap) {
  struct Case {
    const char* query;
    // The next cursor after the page asked with `cursor` (empty: the first page), and whether it has a hit.
    std::function<std::pair<std::string, bool>(const std::string& cursor, int n)> next;
    std::size_t requests;
  };
  const std::vector<Case> cases{
      {"cycle",
       [](const std::string& cursor, int) {
         // The first page hands out "a", the page at "a" hands out "b", and the page at "b" hands
         // out "a" again, which ends the search after three requests.
         return std::pair{cursor == "a" ? "b" : "a", true};
       },
       3},
      {"empty",
       [](const std::string& cursor, int n) {
         // The first page has a hit and hands out "e0"; the page at "e0" has none yet hands out
         // "e1", which is not followed.
         return std::pair{"e" + std::to_string(n), cursor.empty()};
       },
       2},
      {"endless",
       [](const std::string&, int n) {
         // The cursors c0, c1 and so on are all new and each page has a hit, so only the page cap
         // can end this search.
         return std::pair{"c" + std::to_string(n), true};
       },
       conversations::ConversationsSearchNotifier::kMaxPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    int n = 0;
    // Registered anew for each case, because the lambda refers to this round's `n` and `c`.
    service.onGet("/api/v1/me/conversations/search", [&](const RecordedRequest& request, FakeReply& reply) {
      std::string cursor;
      for (const auto& [name, value] : request.query)
        if (name == "cursor") cursor = value;
      const auto [next, withHit] = c.next(cursor, n);
      const std::string id = std::string(c.query) + std::to_string(n++);
      reply.json({{"items", withHit ? json::array({hit(id)}) : json::array()}, {"next_cursor", next}});
    });
    search().setFullTextQuery(c.query);
    clock.advance(300ms);
    waitIdle();
    // The bound of 300 turns a search that never ends into a failed check instead of a hang. With
    // the first page it allows 301 requests, so a larger kMaxPages would need a larger bound.
    for (int asked = 0; asked < 300 && state().hasMore; ++asked) runUntilDone(search().loadMore());
    EXPECT_FALSE(state().hasMore);
    EXPECT_EQ(static_cast<std::size_t>(n), c.requests);
  }
}

}  // namespace
}  // namespace velmora::testing
