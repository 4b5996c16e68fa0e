// The action items and events of one conversation's call, as its detail page lists them: the list comes
// once fetched (and a failed fetch still ends the wait), a toggle and a removal show at once and are put
// back where they were when refused, a removal takes the other items it took with it, and a new item comes
// first.

#include <gtest/gtest.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/features/conversations/state/conversation_actions_notifier.h"
#include "engine/async/settle.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using conversations::ConversationActionsNotifier;
using conversations::conversationActionsProvider;
using conversations::ConversationActionsState;
using nlohmann::json;

// Runs the notifier of conversation "c1" against a fake service and reads back what a page would
// show. The service answers the actions route from the fixture's items and status at the time of
// each request, so a test changes those two and fetches again. Toggles and removals do not reach
// the service here: the test passes in the sender, which notes the list while the request is under
// way and then succeeds or fails as told. The list is compared as one short text made by ids().
json callItem(std::string type, std::string id, std::string status = "open") {
  return {{"type", type},
          {"id", id},
          {"title", id},
          {"category", ""},
          {"status", status},
          {"call_sid", "CA1"},
          {"created_at", "2026-12-27T16:06:00Z"}};
}

// A null failure means success. The co_return is what makes this a coroutine, so the function
// yields a task although it has no value to give.
engine::Task<void> answered(std::exception_ptr failure) {
  if (failure) std::rethrow_exception(failure);
  co_return;
}
// The ids the removal took, or its failure.
struct RemovalAnswer {
  std::vector<std::string> ids;
  // Null by default, so an answer that sets only ids is a success.
  std::exception_ptr failure;
};
// Takes the answer by value: the coroutine keeps its own copy and does not depend on the sender's
// lambda still being there when it runs.
engine::Task<std::vector<std::string>> removed(RemovalAnswer answer) {
  if (answer.failure) std::rethrow_exception(answer.failure);
  co_return answer.ids;
}

class ConversationActions : public ::testing::Test {
 protected:
  ConversationActions()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    // The handler reads status and items through this on each request, so changes made after the
    // constructor take effect at the next fetch.
    service.onGet("/api/v1/me/conversations/c1/actions", [this](const RecordedRequest&, FakeReply& reply) {
      if (status != 200) return void(reply.json({{"code", "oops"}}, status));
      reply.json(items);
    });
    // The page's watch keeps the member while it is shown.
    watching = wired.container.listen(
        conversationActionsProvider("c1"), [](const auto&, const ConversationActionsState&) {}, false);
  }
  ConversationActionsNotifier& actions() {
    return wired.container.read(conversationActionsProvider("c1").notifier());
  }
  ConversationActionsState state() { return wired.container.read(conversationActionsProvider("c1")); }
  // Ids in list order, with "+" after a completed one: the starting items read "a1,e1,a2+".
  std::string ids() {
    std::string text;
    for (const ActionResponse& item : state().items)
      text += (text.empty() ? "" : ",") + item.id + (item.isCompleted() ? "+" : "");
    return text;
  }

  FakeService service;
  AuthTestContainer wired;
  engine::Subscription watching;
  json items =
      json::array({callItem("action", "a1"), callItem("event", "e1"), callItem("action", "a2", "completed")});
  int status = 200;
};

TEST_F(ConversationActions, AFailedFetchEndsTheWaitAndKeepsTheList) {
  EXPECT_FALSE(state().loaded);
  status = 500;
  runUntilDone(actions().fetch());
  EXPECT_TRUE(state().loaded) << "the transcript no longer waits";
  EXPECT_EQ(ids(), "");
  status = 200;
  runUntilDone(actions().fetch());
  EXPECT_EQ(ids(), "a1,e1,a2+");
  status = 500;
  runUntilDone(actions().fetch());
  EXPECT_EQ(ids(), "a1,e1,a2+") << "a failed fetch keeps the list";
}

TEST_F(ConversationActions, AToggleShowsAtOnceAndARefusedOneComesBackWhereItWas) {
  runUntilDone(actions().fetch());
  // The rows share one notifier and run in order, so each starts from the list the row before it
  // left. The first row leaves a1 done, which is why the refused toggle in the third shows "a1"
  // during and "a1+" after.
  struct Case {
    const char* what;
    std::string id;
    bool refused;
    std::string during;
    std::string after;
    // With 0 the sender is not called at all, so during stays empty.
    int sent;
  } const cases[] = {
      {"an open item is done", "a1", false, "a1+,e1,a2+", "a1+,e1,a2+", 1},
      {"a done item opens again", "a2", false, "a1+,e1,a2", "a1+,e1,a2", 1},
      {"a refused one comes back", "a1", true, "a1,e1,a2", "a1+,e1,a2", 1},
      {"an event is no action item", "e1", false, "", "a1+,e1,a2", 0},
      {"an id not in the list", "x", false, "", "a1+,e1,a2", 0},
  };
  for (const Case& c : cases) {
    std::string during;
    int sent = 0;
    std::string status;
    const engine::JobOutcome<void> toggled = runUntilDone(
        engine::settle(actions().toggle(c.id, [&](ActionResponse, std::string to) -> engine::Task<void> {
          ++sent;
          status = to;
          // Read inside the sender, before its answer is known: this is what proves the change
          // shows without waiting.
          during = ids();
          return answered(c.refused ? std::make_exception_ptr(std::runtime_error("Store down")) : nullptr);
        })));
    EXPECT_EQ(sent, c.sent) << c.what;
    EXPECT_EQ(during, c.during) << c.what;
    EXPECT_EQ(ids(), c.after) << c.what;
    // A refusal is undone in the list and still reaches the caller as a failure; settle turns it
    // into an outcome that can be checked.
    EXPECT_EQ(toggled.failed(), c.refused) << c.what;
  }
}

TEST_F(ConversationActions, ARemovalShowsAtOnceTakesWhatWentWithItAndComesBackWhenRefused) {
  items.push_back(callItem("event", "e2"));
  runUntilDone(actions().fetch());
  std::string during;
  const auto send = [&](RemovalAnswer answer) {
    // Holds its own copy of the answer, since the one passed to send is a temporary.
    return [&, answer](ActionResponse) {
      during = ids();
      return removed(answer);
    };
  };
  const ActionResponse a2 = *actions().item("a2");
  engine::JobOutcome<void> outcome = runUntilDone(engine::settle(actions().remove(
      a2, send(RemovalAnswer{.failure = std::make_exception_ptr(std::runtime_error("Store down"))}))));
  // Only the item itself is gone at this point; which others go with it is known from the answer.
  EXPECT_EQ(during, "a1,e1,e2");
  EXPECT_EQ(ids(), "a1,e1,a2+,e2") << "a refused removal puts the list back";
  EXPECT_TRUE(outcome.failed());

  // From "a1,e1,a2+,e2" the answer takes e2 and e1. The id "gone" matches no row and changes
  // nothing.
  outcome = runUntilDone(engine::settle(
      actions().remove(*actions().item("e2"), send(RemovalAnswer{.ids = {"e2", "e1", "gone"}}))));
  EXPECT_FALSE(outcome.failed());
  EXPECT_EQ(ids(), "a1,a2+") << "the other occurrences it took go too";

  const json created = callItem("action", "new");
  actions().prepend(ActionResponse::fromJson(engine::JsonReader(created)));
  EXPECT_EQ(ids(), "new,a1,a2+");
}

}  // namespace
}  // namespace velmora::testing
