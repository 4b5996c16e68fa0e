// The actions service, the shared lists and the search against the fake service: what each request sends
// and accepts, the lists' paging and filters, the optimistic changes that come back exactly as they were
// after a failure, the bulk operations, the debounced search whose stale answers never land, and the live
// item events (one malformed entry of a call's analysis does not stop the others).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/features/actions/state/action_items_notifier.h"
#include "clientcore/features/actions/state/actions_live_events.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/empty_guide_order.h"
#include "engine/async/fake_clock.h"
#include "engine/async/settle.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/engine_warning_log.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using actions::ActionItemsNotifier;
using actions::actionItemsProvider;
using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Builds one service item with a full set of fields. `extra` replaces fields of the same name and
// adds new ones, so item("e1", {{"type", "event"}}) keeps the id, the title "Item e1" and the open
// status but is an event. Tests compare against these defaults, for example the title "Item a1".
json item(const std::string& id, json extra = json::object()) {
  json body = {{"type", "action"},   {"id", id},         {"title", "Item " + id},
               {"category", "Work"}, {"status", "open"}, {"created_at", "2024-03-01T10:00:00Z"}};
  body.update(extra);
  return body;
}

// Runs the real providers and notifiers of `wired.container` against the fake `service`. A handler
// set for a path again replaces the earlier one, which the tests use to change the answers halfway
// through.
class ActionsStateTest : public testing::ApiClientTest {
 protected:
  // The member initializer of `actionsService` runs before this body, so the service is read from
  // the container before the sign-in.
  ActionsStateTest() { signIn(); }

  // The flat pages of all categories: `perPage` items of `items` a page, cursors "c1", "c2", ...
  void serveAllCategories(std::vector<json> items, std::size_t perPage = 20) {
    // The handler holds its own copy of `items`. A test that later changes its vector has to serve
    // it again before the client can see the change.
    service.onGet(
        "/api/v1/me/actions/categorized", [items, perPage](const RecordedRequest& request, FakeReply& reply) {
          // No cursor means page 0, and "c2" is cut to "2" for page 2. The pages need no state in
          // the handler, so a refresh can start over at any time.
          std::size_t page = 0;
          for (const auto& [key, value] : request.query) {
            if (key == "cursor") page = std::stoul(value.substr(1));
          }
          json list = json::array();
          // The end is cut to the list's size: with 65 items, page 3 runs from 60 to 64. A page
          // beyond the end gives an empty list, since `i` then starts past the bound.
          for (std::size_t i = page * perPage; i < std::min(items.size(), (page + 1) * perPage); ++i)
            list.push_back(items[i]);
          // With 65 items and 20 a page, page 2 still has more (60 < 65) and hands out "c3"; page
          // 3 does not (80 < 65 is false) and carries no cursor.
          const bool more = (page + 1) * perPage < items.size();
          json body = {{"items", list}, {"has_more", more}};
          if (more) body["next_cursor"] = "c" + std::to_string(page + 1);
          reply.json(body);
        });
  }
  // Pages like serveAllCategories, but in the feed's own format: the cursor is called `nextCursor`
  // and there is no `has_more`, so a missing cursor is the sole sign of the end.
  void serveFeed(std::vector<json> items, std::size_t perPage = 20) {
    service.onGet("/api/v1/me/actions", [items, perPage](const RecordedRequest& request, FakeReply& reply) {
      std::size_t page = 0;
      for (const auto& [key, value] : request.query) {
        if (key == "cursor") page = std::stoul(value.substr(1));
      }
      json list = json::array();
      for (std::size_t i = page * perPage; i < std::min(items.size(), (page + 1) * perPage); ++i)
        list.push_back(items[i]);
      json body = {{"items", list}};
      if ((page + 1) * perPage < items.size()) body["nextCursor"] = "c" + std::to_string(page + 1);
      reply.json(body);
    });
  }
  // Counts by exact path without the query, so "/me/actions" does not include
  // "/me/actions/categorized". The log grows through the whole test, which is why callers compare
  // a count taken before with one taken after.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    return static_cast<std::size_t>(
        std::count_if(service.requests().begin(), service.requests().end(),
                      [&](const auto& r) { return r.method == method && r.path == "/api/v1" + path; }));
  }
  const RecordedRequest& last(const std::string& method, const std::string& path) const {
    // Searches from the newest request back, so a repeated call to the same endpoint yields its
    // latest query or body.
    for (auto it = service.requests().rbegin(); it != service.requests().rend(); ++it) {
      if (it->method == method && it->path == "/api/v1" + path) return *it;
    }
    // A request that was never sent ends the test with its path in the message, instead of leaving
    // the caller a reference to nothing.
    throw std::runtime_error("no request to " + path);
  }
  // Both lists, loaded once.
  void loadLists() {
    // The first wait covers the feed, the second the categorized lists, whose notifier is read
    // through listsState(). Tests must set both handlers before they call this, as the first pages
    // are fetched here.
    auto feedListen = wired.container.listen(actionsFeedProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(runMainLoopUntil([&] { return feedState().loadedOnce; }));
    ASSERT_TRUE(runMainLoopUntil([&] { return listsState().loadedOnce; }));
  }

  // The notifiers' own states, as they are now (a provider's read value follows on the next turn).
  const ActionsFeedState& feedState() { return wired.container.read(actionsFeedProvider.notifier()).state(); }
  // Read at each use: the notifier goes when no operation of it runs.
  ActionItemsNotifier& operations() { return wired.container.read(actionItemsProvider.notifier()); }
  // Returns the live state, not a snapshot. A test that needs the state from before a change
  // copies it into a value, while a reference such as `feed` or `state` shows later changes too.
  const CategorizedActionsState& listsState() {
    return wired.container.read(categorizedActionsProvider.notifier()).state();
  }
  const actions::ActionsSearchState& searchState() {
    return wired.container.read(actions::actionsSearchProvider.notifier()).state();
  }

  std::shared_ptr<ActionsService> actionsService = wired.container.read(actionsServiceProvider);
};

// Calls the service directly, without notifiers. Each step sets the fake answer first, then checks
// either the query, URL or body that went out or what the call made of the answer.
TEST_F(ActionsStateTest, theServiceSendsAndAcceptsWhatEachEndpointTakes) {
  service.onGet("/api/v1/me/actions/categorized", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"items", json::array()}});
  });
  runUntilDone(actionsService->getAllCategorizedActions());
  // The page size is sent even though the caller gave none, and no cursor parameter goes with a
  // first page.
  EXPECT_EQ(last("GET", "/me/actions/categorized").query, (engine::http::QueryParameters{{"limit", "20"}}));
  runUntilDone(actionsService->getCategorizedActionsAndEvents("+15550001", std::nullopt));
  EXPECT_EQ(last("GET", "/me/actions/categorized").query,
            (engine::http::QueryParameters{{"actor", "+15550001"}, {"limit", "20"}}));

  // The same kind of answer is judged per endpoint: 206, a partial success, is accepted for a bulk
  // category change, while 204 is an error for a bulk delete.
  int bulkStatus = 206;
  service.onPost("/api/v1/me/actions/bulk-category",
                 [&](const RecordedRequest&, FakeReply& reply) { reply.json(json::object(), bulkStatus); });
  EXPECT_NO_THROW(runUntilDone(actionsService->bulkUpdateCategory({"a"}, "Home", {})));
  service.onPost("/api/v1/me/actions/bulk-delete",
                 [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  EXPECT_THROW(runUntilDone(actionsService->bulkDelete({"a"}, {})), ActionsServiceError);

  service.onPost("/api/v1/me/actions",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(item("new"), 201); });
  EXPECT_EQ(
      runUntilDone(actionsService->createAction({.actor = "Personal", .category = "Work", .content = "Hi"}))
          .id,
      "new");
  // Creating has to return the new item, and a 204 has no body to read it from, so it counts as a
  // failure although the status is a 2xx.
  service.onPost("/api/v1/me/actions", [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  EXPECT_THROW(
      runUntilDone(actionsService->createAction({.actor = "Personal", .category = "Work", .content = "Hi"})),
      ActionsServiceError);

  // The 7 is no string and is skipped, so the valid ids on either side of it still come back as
  // "a" and "b".
  service.onDelete("/api/v1/me/events/:id", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"deleted_event_ids", json::array({"a", 7, "b"})}});
  });
  EXPECT_EQ(runUntilDone(actionsService->deleteEvent("a", RecurrenceEditScope::thisAndFuture)),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(last("DELETE", "/me/events/a").query,
            (engine::http::QueryParameters{{"delete_scope", "this_and_future"}}));
  // An answer without a body names no deleted ids, so the result falls back to the id that was
  // asked for.
  service.onDelete("/api/v1/me/events/:id",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(200); });
  EXPECT_EQ(runUntilDone(actionsService->deleteEvent("e1")), (std::vector<std::string>{"e1"}));

  service.onDelete("/api/v1/me/categories/:name",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(200); });
  runUntilDone(actionsService->deleteCategory("Home & Garden"));
  // The URL as sent is checked, because the space and the ampersand must be escaped for the name
  // to stay one path segment: "Home & Garden" becomes Home%20%26%20Garden.
  EXPECT_EQ(sentUrls().back(), apiUrl("/me/categories/Home%20%26%20Garden"));

  // Only the field that was set goes into the body. Sending the unset ones as well could overwrite
  // values the caller never meant to touch.
  EXPECT_EQ(ActionsService::updateBody({.clearDueDate = true}), (json{{"clear_due_date", true}}));
  NewEvent event{.title = "Stand-up", .category = "Work", .eventTime = 100, .actor = "Personal"};
  event.recurrence = RecurrenceConfig{};
  event.recurrence->frequency = RecurrenceFrequency::weekly;
  // Days count from Sunday as 0, so 0 and 6, the two ends of the range, must come out as "SU" and
  // "SA".
  event.recurrence->byDay = {0, 6};
  const json body = ActionsService::eventBody(event);
  EXPECT_FALSE(body.contains("recurrence_interval")) << "interval 1 is not sent";
  EXPECT_FALSE(body.contains("all_day"));
  EXPECT_EQ(body.at("recurrence_by_day"), (json{"SU", "SA"}));
  // Unlike the body for a new event, which leaves `all_day` out when it is not set, the update
  // body carries an explicit false.
  EXPECT_EQ(ActionsService::eventUpdateBody({.title = "x"}).at("all_day"), false);
}

// The 65 items make pages of 20, 20, 20 and 5. The first load and two calls of loadMore show 60
// rows, and the refresh must fetch those three pages again, neither falling back to 20 rows nor
// going on to the fourth.
TEST_F(ActionsStateTest, aRefreshRefillsTheShownRowsAndAFilterPagesPastEmptyPages) {
  std::vector<json> items;
  for (int i = 0; i < 65; ++i) items.push_back(item("a" + std::to_string(i)));
  serveAllCategories(items);
  serveFeed(items);
  loadLists();
  CategorizedActionsNotifier& lists = wired.container.read(categorizedActionsProvider.notifier());
  runUntilDone(lists.loadMore());
  runUntilDone(lists.loadMore());
  EXPECT_EQ(listsState().allItems.size(), 60u);
  const std::size_t before = requestsTo("GET", "/me/actions/categorized");
  runUntilDone(lists.refresh());
  EXPECT_EQ(requestsTo("GET", "/me/actions/categorized") - before, 3u) << "refilled to the 60 rows shown";
  EXPECT_EQ(listsState().allItems.size(), 60u);

  // Only the last item is overdue: the feed pages until it found one.
  items.back()["due_date"] = 1000;
  // Serving again is needed because the handler still holds the items without the due date. The
  // value 1000 lies far in the past, so only a64 is overdue.
  serveFeed(items);
  ActionsFeedNotifier& feed = wired.container.read(actionsFeedProvider.notifier());
  // The first three pages hold no match, so one setFilter call has to page on by itself to the
  // fourth, where a64 is. That page has no cursor, hence `hasMore` is false afterwards.
  runUntilDone(feed.setFilter({.dueDate = DueDateFilter::overdue}));
  const ActionsFeedState& shown = feedState();
  ASSERT_EQ(shown.items.size(), 1u);
  EXPECT_EQ(shown.items[0].id, "a64");
  EXPECT_FALSE(shown.hasMore);
}

TEST_F(ActionsStateTest, aFailedStatusChangeOrDeleteBringsTheItemBackExactly) {
  serveAllCategories({item("a1"), item("a2"), item("a3")});
  serveFeed({item("a1"), item("a2"), item("a3")});
  loadLists();
  // Copies, not references: both are compared with the live states after the failures, in content
  // and in order.
  const CategorizedActionsState listsBefore = listsState();
  const ActionsFeedState feedBefore = feedState();
  // The starting values make a request that is never sent fail the test: the status would stay
  // unset, and `presentWhileDeleting` would stay true.
  std::optional<std::string> statusWhileSent;
  bool presentWhileDeleting = true;
  // The handler looks at the client's own lists at the moment the request is served, which is how
  // the test sees the optimistic state before the 500 undoes it.
  service.onPut("/api/v1/me/actions/:id", [&](const RecordedRequest&, FakeReply& reply) {
    statusWhileSent = feedState().find("a2")->status;
    reply.json({{"error", "nope"}}, 500);
  });
  service.onDelete("/api/v1/me/actions/:id", [&](const RecordedRequest&, FakeReply& reply) {
    presentWhileDeleting = feedState().find("a2") != nullptr || listsState().find("a2") != nullptr;
    reply.json({{"error", "nope"}}, 500);
  });
  // The middle one of three items is used, so an item put back at the front or at the end would
  // show up as a different order.
  const ActionResponse second = *feedBefore.find("a2");

  // settle() turns the failure into an outcome that can be inspected; without it the error would
  // leave runUntilDone as an exception.
  EXPECT_TRUE(runUntilDone(engine::settle(operations().setStatus(second, "completed", true))).failed());
  EXPECT_EQ(statusWhileSent, "completed") << "optimistic";
  EXPECT_EQ(listsState().allItems, listsBefore.allItems);
  EXPECT_EQ(feedState().items, feedBefore.items);
  // The completing mark has to go with the failed change. While an item is marked, updates for it
  // are ignored, so a leftover mark would keep later live changes out.
  EXPECT_FALSE(wired.container.read(actionsFeedProvider.notifier()).isCompleting("a2"));

  const engine::JobOutcome<std::vector<std::string>> deleted =
      runUntilDone(engine::settle(operations().deleteItem(second, std::nullopt)));
  EXPECT_FALSE(presentWhileDeleting) << "removed before the request";
  EXPECT_TRUE(deleted.failed());
  EXPECT_EQ(listsState().allItems, listsBefore.allItems) << "back in its place";
  EXPECT_EQ(feedState().items, feedBefore.items);
}

// The screen that asked goes while the request is on its way (Back, another item picked): the refused
// change is still put right in both lists.
TEST_F(ActionsStateTest, aRefusedChangeIsPutRightAfterTheScreenThatAskedHasGone) {
  serveAllCategories({item("a1"), item("a2"), item("a3")});
  serveFeed({item("a1"), item("a2"), item("a3")});
  loadLists();
  const CategorizedActionsState listsBefore = listsState();
  const ActionsFeedState feedBefore = feedState();
  int sent = 0;
  // Serves both the PUT and the DELETE. `sent` rises when the request arrives and the refusal
  // follows 100 ms later, which leaves time to drop the screen in between.
  auto refuseLater = [&](const RecordedRequest&, FakeReply& reply) {
    ++sent;
    reply.delay(std::chrono::milliseconds(100)).json({{"error", "nope"}}, 500);
  };
  service.onPut("/api/v1/me/actions/:id", refuseLater);
  service.onDelete("/api/v1/me/actions/:id", refuseLater);
  const ActionResponse second = *feedBefore.find("a2");
  // The delete runs on the lists the first round left behind, so it also depends on the status
  // change having been undone completely.
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "status");
    // The token stands for the screen: the task is spawned under it, and resetting it below is the
    // screen going away.
    auto screen = std::make_unique<engine::AliveToken>();
    // Everything the coroutine needs is passed as a parameter, since parameters live in its frame.
    // Captures would live in the lambda object, a temporary that is gone once this statement ends,
    // while the task is still waiting.
    engine::spawn(
        [](engine::ProviderContainer& container, ActionResponse target, bool remove) -> engine::Task<void> {
          ActionItemsNotifier& operations = container.read(actionItemsProvider.notifier());
          if (remove) {
            (void)co_await engine::settle(operations.deleteItem(target, std::nullopt));
          } else {
            (void)co_await engine::settle(operations.setStatus(target, "completed", false));
          }
        }(wired.container, second, deleting),
        *screen, "the screen's change");
    const int before = sent;
    ASSERT_TRUE(runMainLoopUntil([&] { return sent == before + 1; }));
    // Makes sure the change was really applied before the screen goes; otherwise the final
    // comparison would hold without anything having been undone.
    EXPECT_NE(feedState().items, feedBefore.items) << "optimistic";
    screen.reset();
    // Needs a wait, because the refusal is still on its way when the token is reset. Both lists
    // must match their copies at the same moment.
    EXPECT_TRUE(runMainLoopUntil([&] {
      return feedState().items == feedBefore.items && listsState().allItems == listsBefore.allItems;
    }));
  }
}

// A category renamed, then deleted, from a screen that goes while the service is answering: both lists still
// follow the category's new name.
TEST_F(ActionsStateTest, aCategoryChangeReachesTheListsAfterTheScreenThatAskedHasGone) {
  serveAllCategories({item("a1"), item("a2", {{"category", "Home"}})});
  serveFeed({item("a1"), item("a2", {{"category", "Home"}})});
  loadLists();
  int sent = 0;
  // The delay holds the answer back long enough to change what the service lists and to drop the
  // screen before the client hears of success.
  auto answerLater = [&](const RecordedRequest&, FakeReply& reply) {
    ++sent;
    reply.delay(std::chrono::milliseconds(100)).json(json::object());
  };
  service.onPost("/api/v1/me/categories/rename", answerLater);
  service.onDelete("/api/v1/me/categories/:name", answerLater);
  struct Case {
    const char* name;
    std::string from;
    std::optional<std::string> renamedTo;  // none: deleted
    std::string after;                     // the category of a1 afterwards
  };
  // The order matters: the delete starts from "Office", the name that the rename before it gave to
  // a1. The item a2 stays in "Home" throughout.
  const Case cases[] = {{"rename", "Work", "Office", "Office"},
                        {"delete", "Office", std::nullopt, "Uncategorized"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_unique<engine::AliveToken>();
    engine::spawn(
        [](engine::ProviderContainer& container, Case c) -> engine::Task<void> {
          ActionItemsNotifier& operations = container.read(actionItemsProvider.notifier());
          if (c.renamedTo) {
            (void)co_await engine::settle(operations.renameCategory(c.from, *c.renamedTo));
          } else {
            (void)co_await engine::settle(operations.deleteCategory(c.from));
          }
        }(wired.container, c),
        *screen, "the screen's change");
    const int before = sent;
    ASSERT_TRUE(runMainLoopUntil([&] { return sent == before + 1; }));
    // What the service lists once the change is done.
    serveAllCategories({item("a1", {{"category", c.after}}), item("a2", {{"category", "Home"}})});
    // Both handlers are changed after the request arrived but before its answer, so a reload that
    // follows the answer reads the new category, just as a real service would report it.
    serveFeed({item("a1", {{"category", c.after}}), item("a2", {{"category", "Home"}})});
    screen.reset();
    // While a1 is missing, for instance during a reload, the result equals none of the expected
    // names, so the wait goes on instead of reading past the end.
    auto categoryOf = [](const std::vector<ActionResponse>& items) {
      const auto found =
          std::find_if(items.begin(), items.end(), [](const auto& one) { return one.id == "a1"; });
      return found == items.end() ? std::string() : found->category;
    };
    EXPECT_TRUE(runMainLoopUntil([&] {
      return categoryOf(feedState().items) == c.after && categoryOf(listsState().allItems) == c.after;
    }));
  }
}

// The feed is empty here, so the type of each id can only come from the categorized lists: a1 goes
// out under `action_ids` and e1 under `event_ids`.
TEST_F(ActionsStateTest, bulkOperationsSendOnlyLoadedItemsAndAFailureKeepsThem) {
  serveAllCategories({item("a1"), item("e1", {{"type", "event"}, {"event_time", 100}}), item("a2")});
  serveFeed({});
  loadLists();
  service.onPost("/api/v1/me/actions/bulk-delete", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "busy"}}, 503);
  });
  EXPECT_TRUE(runUntilDone(engine::settle(operations().bulkDelete({"a1", "gone", "e1"}))).failed());
  EXPECT_EQ(json::parse(last("POST", "/me/actions/bulk-delete").body),
            (json{{"action_ids", {"a1"}}, {"event_ids", {"e1"}}}))
      << "an id no longer loaded is left out";
  // Lets any load that followed the failure finish first, so the count below is that of settled
  // lists.
  ASSERT_TRUE(runMainLoopUntil([&] { return !listsState().isLoading; }));
  EXPECT_EQ(listsState().allItems.size(), 3u) << "nothing removed";

  service.onPost("/api/v1/me/actions/bulk-delete",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  EXPECT_FALSE(runUntilDone(engine::settle(operations().bulkDelete({"a1", "e1"}))).failed());
  // The fake service still lists three items, so the one that is left, a2, shows that the rows
  // were removed locally and not by fetching the lists again.
  EXPECT_EQ(listsState().allItems.size(), 1u);

  service.onPost("/api/v1/me/actions/bulk-category",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object(), 206); });
  EXPECT_FALSE(runUntilDone(engine::settle(operations().moveToCategory({"a2"}, "Home"))).failed())
      << "a partial move counts as done";
}

TEST_F(ActionsStateTest, structuredModeFilesLiveItemsIntoTheirSections) {
  // Answers with a named section instead of the flat `items`, the form the lists work with once a
  // category filter is set below.
  service.onGet("/api/v1/me/actions/categorized", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"pending_actions", json::array({item("a1")})}});
  });
  serveFeed({});
  loadLists();
  CategorizedActionsNotifier& lists = wired.container.read(categorizedActionsProvider.notifier());
  runUntilDone(lists.setFilter({.category = "Work"}));
  // The current time is needed because past and upcoming are told apart by the clock. One second
  // ago is enough: the single event is past, while the recurring one with the same time stays
  // among the future events.
  const std::int64_t now = epochSeconds(std::chrono::system_clock::now());
  const auto read = [](const json& body) { return ActionResponse::fromJson(engine::JsonReader(body)); };
  lists.addItem(read(item("past", {{"type", "event"}, {"event_time", now - 1}})));
  lists.addItem(read(item("series", {{"type", "event"}, {"event_time", now - 1}, {"is_recurring", true}})));
  lists.addItem(read(item("done", {{"status", "completed"}})));
  lists.addItem(read(item("elsewhere", {{"category", "Home"}})));
  const CategorizedActionsState& state = listsState();
  EXPECT_EQ(state.pastEvents.front().id, "past");
  EXPECT_EQ(state.futureEvents.front().id, "series") << "an active series stays upcoming";
  EXPECT_EQ(state.completedActions.front().id, "done");
  EXPECT_EQ(state.find("elsewhere"), nullptr) << "an item of another category is ignored";

  // With a1 marked, updateItem returns true, so the update counts as handled, yet the title stays
  // "Item a1". Applying it would let the service's echo overwrite the change still in progress.
  lists.markCompleting("a1");
  EXPECT_TRUE(lists.updateItem(read(item("a1", {{"title", "echo"}}))));
  EXPECT_EQ(state.pendingActions.front().title, "Item a1") << "the echo of an own change is ignored";
}

TEST_F(ActionsStateTest, aCallsAnalysisWithOneMalformedEntryAppliesTheOthers) {
  serveAllCategories({item("a1")});
  serveFeed({item("a1")});
  loadLists();
  // The subscriptions are held until the test ends, so that the published events reach the lists.
  std::vector<engine::Subscription> live = actions::applyLiveItemEvents(wired.container);
  // Each list mixes good and bad entries: "bad" has a number where the creation time should be
  // text, and one event is a bare string. Since a9 comes after "bad", its arrival proves that
  // reading went on past the error.
  json payload = {{"actions", json::array({item("a1", {{"title", "Renamed"}}),
                                           item("bad", {{"created_at", 5}}), item("a9")})},
                  {"events", json::array({item("e1", {{"type", "event"}}), "not an object"})},
                  {"call_sid", "CA1"}};
  live::actionEvents.publish(wired.container, live::ItemsSynced::fromJson(payload));
  // The lists are checked straight after the publish, without running the main loop, so the event
  // has to be applied within the publish call itself.
  const ActionsFeedState& feed = feedState();
  EXPECT_EQ(feed.find("a1")->title, "Renamed");
  EXPECT_NE(feed.find("a9"), nullptr);
  EXPECT_NE(feed.find("e1"), nullptr);
  EXPECT_EQ(feed.find("bad"), nullptr);
  EXPECT_NE(listsState().find("a9"), nullptr);
  EXPECT_TRUE(logged("SSE: Error parsing items_sync action"));

  // A job that is not in the lists yet is added as an item of type "job" with the event's status,
  // and it appears in the feed and in the categorized lists.
  live::jobEvents.publish(
      wired.container,
      live::JobStatusChanged::fromJson({{"job_id", "j1"}, {"status", "in_progress"}, {"objective", "Book"}}));
  ASSERT_NE(feed.find("j1"), nullptr);
  EXPECT_EQ(feed.find("j1")->type, "job");
  EXPECT_EQ(listsState().find("j1")->status, "in_progress");
}

TEST_F(ActionsStateTest, aRefillOfBothListsStopsAtACursorThatComesRoundAgain) {
  serveAllCategories({item("a1")});
  serveFeed({item("a1")});
  loadLists();
  ASSERT_FALSE(feedState().hasMore);
  ASSERT_FALSE(listsState().hasMore);
  // Every row was shown, so a refresh refills every page; the service now hands out two cursors in turn.
  int served = 0;
  // No cursor leads to "A", "A" to "B" and "B" back to "A", so the service never reports an end.
  // The answer spells the cursor both ways so that one handler can serve both lists, and the
  // running number keeps the rows distinct.
  const auto alternating = [&](const RecordedRequest& request, FakeReply& reply) {
    ++served;
    std::string cursor;
    for (const auto& [key, value] : request.query)
      if (key == "cursor") cursor = value;
    const std::string next = cursor == "A" ? "B" : "A";
    reply.json({{"items", json::array({item("r" + std::to_string(served))})},
                {"has_more", true},
                {"next_cursor", next},
                {"nextCursor", next}});
  };
  service.onGet("/api/v1/me/actions/categorized", alternating);
  service.onGet("/api/v1/me/actions", alternating);
  // Created only now, after the normal loads, so that the two lines counted at the end come from
  // the refreshes.
  velmora::testing::EngineWarningLog warnings;
  const std::size_t feedBefore = requestsTo("GET", "/me/actions");
  const std::size_t listsBefore = requestsTo("GET", "/me/actions/categorized");
  runUntilDone(wired.container.read(actionsFeedProvider.notifier()).refresh());
  runUntilDone(wired.container.read(categorizedActionsProvider.notifier()).refresh());
  // The third answer hands out "A", which was already used, so no fourth request is sent. The rows
  // of the three pages stay, and `hasMore` turns false so that scrolling cannot enter the cycle
  // again.
  EXPECT_EQ(requestsTo("GET", "/me/actions") - feedBefore, 3u) << "none, A, B, then A again ends it";
  EXPECT_EQ(requestsTo("GET", "/me/actions/categorized") - listsBefore, 3u);
  EXPECT_EQ(feedState().items.size(), 3u);
  EXPECT_EQ(listsState().allItems.size(), 3u);
  EXPECT_FALSE(feedState().hasMore) << "the feed ends there";
  EXPECT_FALSE(listsState().hasMore);
  EXPECT_EQ(warnings.lines().size(), 2u) << "one line per list";
}

TEST_F(ActionsStateTest, aBurstOfSyncsWithoutTheirListsCostsEachListTwoRefreshes) {
  serveAllCategories({item("a1")});
  serveFeed({item("a1")});
  loadLists();
  std::vector<engine::Subscription> live = actions::applyLiveItemEvents(wired.container);
  const std::size_t feedBefore = requestsTo("GET", "/me/actions");
  const std::size_t listsBefore = requestsTo("GET", "/me/actions/categorized");
  // These syncs carry a count but no items, so there is nothing to apply and the lists have to be
  // fetched. The 200 of them may cost one refresh at once and one more for whatever came during
  // it.
  for (int i = 0; i < 200; ++i)
    live::actionEvents.publish(wired.container, live::ItemsSynced::fromJson({{"action_count", 3}}));
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", "/me/actions/categorized") > listsBefore; }));
  // The condition is never true, so the loop runs for the full 300 ms and any surplus refresh has
  // time to show up before the counts are taken.
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_LE(requestsTo("GET", "/me/actions") - feedBefore, 2u);
  EXPECT_LE(requestsTo("GET", "/me/actions/categorized") - listsBefore, 2u);
  EXPECT_FALSE(listsState().isLoading);
  EXPECT_FALSE(feedState().isLoading);
}

// Adds a fake clock, so the tests step over the 300 ms typing pause with advance() and control
// exactly which texts become requests.
class ActionsSearchTest : public ActionsStateTest {
 protected:
  testing::FakeTime clock;
};

TEST_F(ActionsSearchTest, typingSearchesOnceForTheLastTextAndStaleAnswersNeverLand) {
  std::vector<std::string> queries;
  testing::HeldReply slow;
  service.onGet("/api/v1/me/actions/search/unified", [&](const RecordedRequest& request, FakeReply& reply) {
    std::string q;
    for (const auto& [key, value] : request.query) {
      if (key == "q") q = value;
    }
    queries.push_back(q);
    // Only the answer for "slow" is held back until answer() is called; the others go out at once.
    if (q == "slow") slow.hold(reply);
    reply.json(
        {{"items",
          json::array(
              {{{"id", q}, {"type", "action"}, {"title", q}, {"created_at", "2024-03-01T10:00:00Z"}}})},
         {"total_hits", 1}});
  });
  actions::ActionsSearchNotifier& search = wired.container.read(actions::actionsSearchProvider.notifier());
  // The clock does not move between the three calls, so each text replaces the one before and only
  // "cal" is sent. Loading is shown from the first keystroke, before any request exists.
  search.setFullTextQuery("c");
  search.setFullTextQuery("ca");
  search.setFullTextQuery("cal");
  EXPECT_TRUE(searchState().isLoading);
  clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(runMainLoopUntil([&] { return !searchState().isLoading; }));
  EXPECT_EQ(queries, (std::vector<std::string>{"cal"}));
  EXPECT_EQ(searchState().results.at(0).id, "cal");

  // The answer for "slow" arrives after the user typed on: it is dropped.
  search.setFullTextQuery("slow");
  clock.advance(std::chrono::milliseconds(300));
  // The text may change only after "slow" has reached the service; otherwise the pause would
  // swallow the request and there would be no stale answer to test.
  ASSERT_TRUE(runMainLoopUntil([&] { return queries.size() == 2; }));
  search.setFullTextQuery("");
  ASSERT_TRUE(runMainLoopUntil([&] { return slow.arrived(); }));
  slow.answer();
  testing::runUntilQuiet();  // the answer has reached the client
  // The clock has not moved since the text was cleared, so the rows of "cal" are still shown. Only
  // after the next 300 ms does the search become inactive and drop them.
  EXPECT_EQ(searchState().results.at(0).id, "cal") << "the stale answer did not land";
  clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(runMainLoopUntil([&] { return !searchState().isSearchActive; }));
  EXPECT_TRUE(searchState().results.empty());
  EXPECT_EQ(queries.size(), 2u) << "clearing the text sends nothing";
  EXPECT_EQ(searchState().totalHits, 0);

  // A page that does not read fails as a whole and keeps the search active.
  service.onGet("/api/v1/me/actions/search/unified", [](const RecordedRequest&, FakeReply& reply) {
    // Hits that are no list: the page does not read (a single hit that does not read costs that hit only).
    reply.json({{"items", {{"id", "x"}, {"type", "action"}}}});
  });
  search.setFullTextQuery("x");
  clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(runMainLoopUntil([&] { return !searchState().isLoading; }));
  EXPECT_TRUE(searchState().error);
  EXPECT_TRUE(searchState().isSearchActive);
  // A time late in the UTC day: the result is the date as written, not one shifted to the next day
  // by a local time zone.
  EXPECT_EQ(actions::searchDate("2024-03-05T23:00:00Z"), "2024-03-05");
}

TEST_F(ActionsSearchTest, aBurstOfLiveChangesCostsTheActiveSearchTwoRequests) {
  serveAllCategories({item("a1")});
  serveFeed({item("a1")});
  loadLists();
  std::size_t searches = 0;
  service.onGet("/api/v1/me/actions/search/unified", [&](const RecordedRequest&, FakeReply& reply) {
    ++searches;
    reply.delay(std::chrono::milliseconds(50));
    reply.json({{"items", json::array()}, {"total_hits", 0}});
  });
  actions::ActionsSearchNotifier& search = wired.container.read(actions::actionsSearchProvider.notifier());
  search.setFullTextQuery("call");
  clock.advance(std::chrono::milliseconds(300));
  // The typed search is the first request. Waiting until it is finished lets the counts below
  // start from exactly 1.
  ASSERT_TRUE(runMainLoopUntil([&] { return searches == 1 && !searchState().isLoading; }));
  std::vector<engine::Subscription> live = actions::applyLiveItemEvents(wired.container);
  for (int i = 0; i < 200; ++i) {
    const json body = item("n" + std::to_string(i));
    // Alternates between two event channels, because new actions and changed calendar events must
    // share the same limit on repeated searches.
    if (i % 2 == 0) {
      live::actionEvents.publish(wired.container, live::ActionCreated::fromJson(body));
    } else {
      live::calendarEvents.publish(wired.container, live::CalendarEventUpdated::fromJson(body));
    }
  }
  // Three in total: the typed search, one for the first change and one for those that came while
  // it ran. The extra 300 ms afterwards would reveal a fourth.
  ASSERT_TRUE(runMainLoopUntil([&] { return searches == 3 && !searchState().isLoading; }));
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(searches, 3u) << "one search while the burst came and one after it, not one per change";
  EXPECT_TRUE(searchState().isSearchActive);

  // A search cleared while the queued one waits sends nothing more.
  live::actionEvents.publish(wired.container, live::ActionDeleted::fromJson({{"item_id", "n1"}}));
  // The first deletion may start a search and the second has to wait for it. clearSearch() drops
  // the waiting one, so at most one request joins the three before.
  live::actionEvents.publish(wired.container, live::ActionDeleted::fromJson({{"item_id", "n2"}}));
  search.clearSearch();
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_LE(searches, 4u);
}

TEST_F(ActionsSearchTest, loadMoreStopsAtACursorHandedOutBeforeInTheSearch) {
  // The service hands out "a", then "b", then "a" again: a cycle that never repeats the last cursor.
  std::size_t pages = 0;
  service.onGet("/api/v1/me/actions/search/unified", [&](const RecordedRequest& request, FakeReply& reply) {
    std::string cursor;
    for (const auto& [key, value] : request.query)
      if (key == "cursor") cursor = value;
    // A new id for each page, so the three results counted below cannot be one hit repeated.
    const std::string id = "hit" + std::to_string(pages++);
    reply.json(
        {{"items",
          json::array(
              {{{"id", id}, {"type", "action"}, {"title", id}, {"created_at", "2024-03-01T10:00:00Z"}}})},
         {"next_cursor", cursor == "a" ? "b" : "a"},
         {"total_hits", 1000}});
  });
  actions::ActionsSearchNotifier& search = wired.container.read(actions::actionsSearchProvider.notifier());
  search.setFullTextQuery("call");
  clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(runMainLoopUntil([&] { return pages == 1 && !searchState().isLoading; }));
  // The limit of 300 turns an endless cycle into a failed check instead of a hanging test. The
  // total of 1000 hits is never reached, so only the repeated cursor can end the paging.
  for (int asked = 0; asked < 300 && searchState().nextCursor; ++asked) runUntilDone(search.loadMore());
  EXPECT_EQ(pages, 3u) << "the first page, \"a\", \"b\"; the second \"a\" ends the search";
  EXPECT_FALSE(searchState().nextCursor);
  // The third page is kept although its cursor was refused; only the way onward is closed.
  EXPECT_EQ(searchState().results.size(), 3u);

  // A new search starts its cursors afresh.
  search.setFullTextQuery("calls");
  clock.advance(std::chrono::milliseconds(300));
  // The fourth page hands out "a" once more. It is accepted, because the cursors seen under the
  // earlier text do not count for the new one.
  ASSERT_TRUE(runMainLoopUntil([&] { return pages == 4 && !searchState().isLoading; }));
  EXPECT_EQ(searchState().nextCursor, "a");
}

}  // namespace
}  // namespace velmora

namespace velmora::testing {
namespace {

// The first-use guide offers the workflows the user chose at onboarding first, in the order chosen, then the
// others in the capabilities' own order.
TEST(EmptyGuideOrder, PreferencesComeFirstThenTheCapabilitiesOwnOrder) {
  using V = VelmoraCapability;
  struct Case {
    std::vector<VelmoraCapability> preferred;
    std::array<VelmoraCapability, 3> order;
  };
  // Only three capabilities are ever offered, so preferences outside them are skipped: in the
  // third case sms drops out, the assistant and the recorder lead in the chosen order, and the
  // receptionist fills the last place. In the fourth nothing chosen is on offer, which gives the
  // same order as no preference.
  const std::vector<Case> cases{
      {{}, {V::aiReceptionist, V::aiAssistant, V::meetingRecorder}},
      {{V::meetingRecorder}, {V::meetingRecorder, V::aiReceptionist, V::aiAssistant}},
      {{V::sms, V::aiAssistant, V::meetingRecorder}, {V::aiAssistant, V::meetingRecorder, V::aiReceptionist}},
      {{V::calling, V::liveCallNotes}, {V::aiReceptionist, V::aiAssistant, V::meetingRecorder}},
  };
  for (const Case& one : cases) {
    const std::array<VelmoraCapability, 3> order = actions::emptyGuideOrder(one.preferred);
    // Compares the ids place by place and prints the index, so a failure shows which position is
    // wrong.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(order[i].id(), one.order[i].id()) << i;
  }
}

}  // namespace
}  // namespace velmora::testing
