// The assistant chat's state against the fake service: restoring the newest chat and paging back, sending
// with a new request id and retrying with the same one only where the first attempt may have reached the
// service, every kind of failed reply as its row, clearing, the reply and the delete that land after the
// screen went, and the reset at sign-in.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/features/conversations/state/ai_chat_notifier.h"
#include "clientcore/features/conversations/state/dashboard_resets.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using conversations::chat::AiChatNotifier;
using conversations::chat::aiChatProvider;
using conversations::chat::AiChatState;
using conversations::chat::ChatMessage;
using nlohmann::json;

// Calls the chat's notifier directly, with no widgets, and lets its requests run against handlers
// that answer from the fixture's members. A test sets those members, opens the chat, sends,
// retries, pages or clears, runs the main loop until the matching flag in the state drops, and
// then compares the rows, the state and the requests recorded. Operations mark the state before
// they return, so the flags can be checked at once, while results need the loop. The tests of a
// departed screen end its subscription and its coroutine midway and check that the operation still
// finishes in the chat.
json turn(const std::string& message, const std::string& reply) {
  return {{"message", message}, {"reply", reply}};
}

class AiChat : public ::testing::Test {
 protected:
  AiChat()
      : texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    // Counts the requests for the chat list, failed ones included, so one restore adds one and
    // paging back adds none.
    service.onGet("/api/v1/me/chats", [this](const RecordedRequest&, FakeReply& reply) {
      ++restores;
      if (restoreFails) return void(reply.json({{"code", "oops"}}, 500));
      reply.json({{"chats", chats}});
    });
    service.onGet("/api/v1/me/billing/wallet", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"available_credits", 5}, {"service_availability", {{"ai_text", available}}}});
    });
    service.onGet("/api/v1/me/subscriptions", [this](const RecordedRequest&, FakeReply& reply) {
      ++subscriptionLoads;
      reply.json(json::object());
    });
    // Without a cursor the newest turn is returned with the cursor "older"; the page for that
    // cursor has no next_cursor and so ends the paging. A held page is left open before any body
    // is written.
    service.onGet("/api/v1/me/chats/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      std::string cursor;
      for (const auto& [name, value] : request.query)
        if (name == "cursor") cursor = value;
      if (cursor == "broken") return void(reply.json({{"code", "oops"}}, 500));
      if (!cursor.empty() && holdOlder) return void(heldOlder = reply.stream("application/json"));
      if (cursor.empty())
        return void(reply.json({{"turns", {turn("Hi", "Hello!")}}, {"next_cursor", "older"}}));
      reply.json({{"turns", {turn("First", "Welcome")}}});
    });
    // Goes through the answer member at each request, so a test can swap the reply between a
    // message and its retry.
    service.onPost("/api/v1/me/chat", [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request);
      answer(request, reply);
    });
    // The id is recorded whatever status follows, so a delete that fails is counted too.
    service.onDelete("/api/v1/me/chats/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      deleted.push_back(request.params.at("id"));
      reply.json(json::object(), deleteStatus);
    });
  }

  AiChatNotifier& chat() { return wired.container.read(aiChatProvider.notifier()); }
  const AiChatState& state() { return chat().state(); }
  // A chat made anew and restored.
  AiChatNotifier& open() {
    // Invalidating first drops the rows and the chat id of an earlier round, which lets a test
    // open a fresh chat in a loop. A restore that fails ends the wait as well. The check is an
    // EXPECT because a function that returns a value cannot use ASSERT.
    wired.container.invalidate(aiChatProvider);
    chat().open();
    EXPECT_TRUE(runMainLoopUntil([&] { return !state().isRestoring; }));
    return chat();
  }
  void waitReply() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isReplying; }));
  }
  // The member changes before the provider is invalidated, so the new fetch sees it. The wait ends
  // when the notifier itself has taken the value in; a send before that would still go by the old
  // one.
  void setAvailable(bool now) {
    available = now;
    wired.container.invalidate(walletServiceAvailabilityProvider);
    ASSERT_TRUE(runMainLoopUntil([&] { return chat().available() == now; }));
  }
  // Writes the rows as one line to compare, such as "U:Hi|A:Hello!": U for the user, E for an
  // error, A for a reply. The user's mark is tested first, then the error's.
  std::string rows() {
    std::string text;
    for (const ChatMessage& row : state().messages)
      text += std::string(text.empty() ? "" : "|") +
              (row.isUser    ? "U:"
               : row.isError ? "E:"
                             : "A:") +
              row.text;
    return text;
  }
  // Needs at least one row; back() on an empty list is undefined.
  const ChatMessage& last() { return state().messages.back(); }
  // A request without the header gives an empty key, while an index past the requests sent throws.
  std::string key(std::size_t i) const { return sent.at(i).headers.get("Idempotency-Key").value_or(""); }

  // Declared before wired, whose initializer takes the service and its base URL. Members are built
  // in this order and destroyed in reverse, so the service also outlives the container that talks
  // to it.
  FakeService service;
  std::shared_ptr<const AppLocalizations> texts;
  AuthTestContainer wired;
  json chats = json::array({{{"chat_id", "chat-1"}}});
  // The default reply repeats the message, so "Plan my day" is answered with "Re: Plan my day".
  std::function<void(const RecordedRequest&, FakeReply&)> answer = [](const RecordedRequest& request,
                                                                      FakeReply& reply) {
    reply.json({{"message", "Re: " + request.json().value("message", "")}, {"chat_id", "chat-1"}});
  };
  std::vector<RecordedRequest> sent;
  std::vector<std::string> deleted;
  bool available = true;
  int restores = 0;
  bool restoreFails = false;
  int subscriptionLoads = 0;
  int deleteStatus = 200;
  // Keeps the answer of the older turns open until the test writes it.
  bool holdOlder = false;
  std::shared_ptr<FakeStream> heldOlder;
};

TEST_F(AiChat, RestoresTheNewestChatPagesBackAndSendsIntoIt) {
  AiChatNotifier& chat = open();
  EXPECT_EQ(rows(), "U:Hi|A:Hello!");
  EXPECT_EQ(chat.state().chatId, "chat-1");
  engine::Task<bool> older = chat.showEarlier();
  // Asked for while the first page is still loading. Both calls report success, yet the rows below
  // hold the older turn once.
  engine::Task<bool> again = chat.showEarlier();  // one page at a time
  EXPECT_TRUE(runUntilDone(std::move(again)));
  EXPECT_TRUE(runUntilDone(std::move(older)));
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(rows(), "U:First|A:Welcome|U:Hi|A:Hello!");
  EXPECT_FALSE(chat.state().olderCursor) << "the last page";

  EXPECT_FALSE(chat.send("   ")) << "only spaces send nothing";
  EXPECT_FALSE(chat.send(std::string(4001, 'x'))) << "past the limit";
  // The spaces around the text are trimmed before it is sent and shown. The single request counted
  // below also proves that the refused sends before and after it never reached the service.
  ASSERT_TRUE(chat.send("  Plan my day "));
  EXPECT_FALSE(chat.send("again")) << "refused while replying";
  waitReply();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json().value("message", ""), "Plan my day");
  EXPECT_EQ(sent[0].json().value("chat_id", ""), "chat-1");
  EXPECT_EQ(key(0).size(), 36u);
  EXPECT_EQ(rows(), "U:First|A:Welcome|U:Hi|A:Hello!|U:Plan my day|A:Re: Plan my day");

  setAvailable(false);
  EXPECT_FALSE(chat.send("hello")) << "not while the chat is unavailable";
}

TEST_F(AiChat, AFreshAccountStartsANewChat) {
  chats = json::array();
  AiChatNotifier& chat = open();
  EXPECT_EQ(rows(), "");
  EXPECT_FALSE(chat.state().chatId);
  // The service names the chat here. The request went out without an id, and the state takes over
  // "chat-9" from the reply.
  answer = [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "Done"},
                {"chat_id", "chat-9"},
                {"reservation_id", "r1"},
                {"billing_status", "pending"}});
  };
  // The balances, as the screens that show them watch them.
  const engine::Subscription balances = wired.container.listen(
      subscriptionsProvider, [](const auto&, const auto&) {}, true);
  // The first load has to be over before the count is noted, or it could pass for the refresh that
  // the reply causes.
  ASSERT_TRUE(runMainLoopUntil([&] { return subscriptionLoads > 0; }));
  const int loads = subscriptionLoads;
  ASSERT_TRUE(chat.send("Add a task"));
  waitReply();
  EXPECT_FALSE(sent[0].json().contains("chat_id"));
  EXPECT_EQ(chat.state().chatId, "chat-9");
  EXPECT_TRUE(runMainLoopUntil([&] { return subscriptionLoads > loads; }))
      << "a paid reply refreshes the balances";
  EXPECT_EQ(last().fundingNotice, texts->prepaidAccountingPending());
}

TEST_F(AiChat, FailedRepliesBecomeRowsWithTheirActions) {
  // One kind of failure: the reply, the rows it must leave, what the error row offers, and whether
  // a retry repeats the request id. In this table just the dropped connection keeps the id,
  // because there the service may have done the work without the client hearing of it; a reply
  // that was received settles the first attempt, so its retry counts as a new request.
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    std::string rows;
    bool canRetry, needsPlan, needsCredits, note, sameKeyOnRetry;
  };
  const std::string fallback = texts->aiChatErrorFailedToGetResponse();
  const Case cases[] = {
      {"no message",
       [](FakeReply& r) {
         r.json({{"chat_id", "chat-1"}});
       },
       "U:Q|E:" + fallback, true, false, false, false, false},
      {"network", [](FakeReply& r) { r.drop(); }, "U:Q|E:" + fallback, true, false, false, true, true},
      {"plan",
       [](FakeReply& r) {
         r.json({{"code", "AI_CHAT_NOT_AVAILABLE"}}, 403);
       },
       "U:Q|E:" + texts->aiChatErrorUpgradeRequired(), false, true, false, false, false},
      {"credits",
       [](FakeReply& r) {
         r.json({{"code", "insufficient_credits"}}, 402);
       },
       "U:Q|E:" + texts->prepaidInsufficientCredits(), true, false, true, true, false},
      {"text not a text",
       [](FakeReply& r) {
         // A message that is a number and not a string is treated like one that is absent.
         r.json({{"message", 5}});
       },
       "U:Q|E:" + fallback, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no chat, no requests and, through open(), no rows, so index 0 is the
    // first attempt and index 1 its retry.
    chats = json::array();
    sent.clear();
    answer = [&](const RecordedRequest&, FakeReply& reply) { c.reply(reply); };
    AiChatNotifier& chat = open();
    ASSERT_TRUE(chat.send("Q"));
    waitReply();
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(last().canRetry, c.canRetry);
    EXPECT_EQ(last().needsPlan, c.needsPlan);
    EXPECT_EQ(last().needsCredits, c.needsCredits);
    EXPECT_EQ(last().retryNote.has_value(), c.note);
    EXPECT_EQ(chat.canRetry(), c.canRetry);
    // The plan case ends here, since it offers an upgrade and no retry.
    if (!c.canRetry) continue;
    answer = [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"message", "OK"}, {"chat_id", "c"}});
    };
    chat.retry();
    waitReply();
    EXPECT_EQ(rows(), "U:Q|A:OK") << "the error rows go, the question stays once";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json().value("message", ""), "Q");
    // Compares the equality with the flag, so it fails both when an id is repeated wrongly and
    // when it is renewed wrongly.
    EXPECT_EQ(key(1) == key(0), c.sameKeyOnRetry);
  }
}

TEST_F(AiChat, AVanishedChatAndATooLongTextAndTheLimit) {
  AiChatNotifier& chat = open();
  answer = [](const RecordedRequest&, FakeReply& reply) { reply.json({{"code", "CHAT_NOT_FOUND"}}, 404); };
  ASSERT_TRUE(chat.send("Q"));
  waitReply();
  // The restored turn goes together with the chat id, while the question stays so that it can be
  // retried.
  EXPECT_EQ(rows(), "U:Q|E:" + texts->aiChatErrorChatNotFound()) << "earlier rows vanish";
  EXPECT_FALSE(chat.state().chatId);
  answer = [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "OK"}, {"chat_id", "new"}});
  };
  chat.retry();
  waitReply();
  EXPECT_FALSE(sent.back().json().contains("chat_id")) << "the retry goes to a new chat";

  answer = [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "MESSAGE_TOO_LONG"}, {"max_characters", 2000}}, 400);
  };
  ASSERT_TRUE(chat.send("Long"));
  waitReply();
  // The error row has no question above it: the refused message leaves the rows and goes to
  // refusedText.
  EXPECT_EQ(rows(), "U:Q|A:OK|E:" + texts->aiTextTooLong(2000)) << "the bubble goes";
  EXPECT_EQ(chat.state().refusedText, "Long") << "the text is offered back to the composer";
  EXPECT_EQ(chat.state().refusals, 1u);
  EXPECT_FALSE(last().canRetry);
  EXPECT_FALSE(chat.canRetry());

  // One reply that stopped at the limit makes two rows, the text received and an error row after
  // it. That is why last() is the error below and the reply sits at size minus two.
  answer = [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "Half"},
                {"chat_id", "new"},
                {"partial", true},
                {"stop_reason", "token_budget_exceeded"},
                {"reservation_id", "r"}});
  };
  ASSERT_TRUE(chat.send("Big job"));
  waitReply();
  EXPECT_EQ(rows(), "U:Q|A:OK|E:" + texts->aiTextTooLong(2000) +
                        "|U:Big job|A:Half|E:" + texts->aiChatStoppedAtLimit());
  EXPECT_FALSE(last().canRetry);
  EXPECT_FALSE(last().fundingNotice) << "the notice sits on the reply";
  // This stop reason has its own row, so the reply does not carry the partial-result notice as
  // well. With another stop reason it does, as the test of rowsOfTurns shows.
  EXPECT_EQ(chat.state().messages.at(chat.state().messages.size() - 2).fundingNotice, std::nullopt)
      << "never the incomplete-result sentence";
}

TEST_F(AiChat, ClearingDeletesTheChatAndKeepsTheRowsWhenItFails) {
  AiChatNotifier& chat = open();
  // A failed delete keeps the rows and the chat id, so the second clear can ask for the same chat;
  // that is why "chat-1" is recorded twice.
  deleteStatus = 500;
  EXPECT_FALSE(runUntilDone(chat.clear())) << "the screen says the clearing failed";
  EXPECT_FALSE(chat.state().isClearing);
  EXPECT_EQ(rows(), "U:Hi|A:Hello!");
  deleteStatus = 200;
  EXPECT_TRUE(runUntilDone(chat.clear()));
  EXPECT_EQ(deleted, (std::vector<std::string>{"chat-1", "chat-1"}));
  EXPECT_EQ(rows(), "");
  EXPECT_FALSE(chat.state().chatId);

  // A chat whose first message failed has no id: it is cleared without a request.
  answer = [](const RecordedRequest&, FakeReply& reply) { reply.json({{"code", "x"}}, 500); };
  ASSERT_TRUE(chat.send("Q"));
  waitReply();
  EXPECT_TRUE(runUntilDone(chat.clear()));
  EXPECT_EQ(rows(), "");
  // Still the two deletes from before: with no id there is nothing to delete at the service, and
  // clearing just empties the rows.
  EXPECT_EQ(deleted.size(), 2u);
}

// The chat screen's hold on the chat: the state it watches, and its own coroutine that awaits an operation.
struct ScreenHandle {
  std::optional<engine::Subscription> watching;
  // Held in an optional so that go() can end the token while the handle lives on. A coroutine
  // spawned with it is not resumed after that, though the chat's own operation goes on.
  std::optional<engine::AliveToken> alive{std::in_place};
  void go() {
    watching.reset();
    alive.reset();
  }
};

TEST_F(AiChat, AReplyThatLandsAfterTheScreenWentIsInTheChatTheNextScreenShows) {
  open();
  ScreenHandle screen;
  screen.watching = wired.container.listen(
      aiChatProvider, [](const auto&, const AiChatState&) {}, true);
  ASSERT_TRUE(chat().send("Plan my day"));
  ASSERT_TRUE(state().isReplying);
  screen.go();

  // The next screen comes while the reply is still on its way: it shows the chat as it stands and the reply
  // lands in it, without a restore over it.
  std::vector<std::string> shown;
  // The listener first hears the state as it stands, so shown starts with the question and not
  // with the reply.
  const engine::Subscription next = wired.container.listen(
      aiChatProvider,
      [&](const auto&, const AiChatState& now) {
        if (!now.messages.empty()) shown.push_back(now.messages.back().text);
      },
      true);
  // Opening while a reply is on its way must not restore: the service's page could replace the
  // question whose reply is still to land.
  chat().open();
  EXPECT_FALSE(state().isRestoring);
  waitReply();
  EXPECT_EQ(sent.size(), 1u);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Plan my day") << "the new screen starts with the chat as it stands";
  // Waited for, because the listener may hear of the change after the state already shows it.
  EXPECT_TRUE(runMainLoopUntil([&] { return shown.back() == "Re: Plan my day"; })) << "and hears the reply";
  EXPECT_EQ(rows(), "U:Hi|A:Hello!|U:Plan my day|A:Re: Plan my day");
  EXPECT_EQ(restores, 1) << "a visit while the reply is on its way restores nothing";
}

TEST_F(AiChat, ADeleteThatLandsAfterTheScreenWentEmptiesTheChat) {
  open();
  ScreenHandle screen;
  bool heard = false;
  // The pointers are parameters and not captures: a coroutine copies its parameters into its
  // frame, while captures stay in the lambda object and would dangle if that went first.
  const auto confirmClear = [](AiChatNotifier* chat, bool* heard) -> engine::Task<void> {
    engine::Task<bool> clearing = chat->clear();
    *heard = co_await std::move(clearing);
  };
  engine::spawn(confirmClear(&chat(), &heard), *screen.alive, "clear the chat");
  ASSERT_TRUE(state().isClearing);
  screen.go();
  chat().open();
  EXPECT_EQ(restores, 1) << "a visit while the delete is on its way restores nothing";
  ASSERT_TRUE(runMainLoopUntil([&] { return !state().isClearing; }));
  EXPECT_EQ(deleted, std::vector<std::string>{"chat-1"});
  EXPECT_EQ(rows(), "");
  EXPECT_FALSE(state().chatId);
  // The clear succeeded and would have set this to true, so a false shows that the waiting
  // coroutine was not resumed.
  EXPECT_FALSE(heard) << "the screen that asked is gone";
}

// Older turns asked for by a screen that went land in the chat all the same: a visit while they are on
// their way shows the chat as it stands and hears them land; once they landed, the next visit restores anew.
TEST_F(AiChat, OlderTurnsThatLandAfterTheScreenWentAreInTheChat) {
  for (const bool visitWhileLoading : {true, false}) {
    SCOPED_TRACE(visitWhileLoading ? "visit while loading" : "visit after landing");
    open();
    // Reset after open(), so that the count covers just what follows the restore.
    restores = 0;
    holdOlder = true;
    heldOlder = nullptr;
    ScreenHandle screen;
    screen.watching = wired.container.listen(
        aiChatProvider, [](const auto&, const AiChatState&) {}, true);
    bool heard = false;
    const auto loadEarlier = [](AiChatNotifier* chat, bool* heard) -> engine::Task<void> {
      engine::Task<bool> loading = chat->showEarlier();
      *heard = co_await std::move(loading);
    };
    engine::spawn(loadEarlier(&chat(), &heard), *screen.alive, "older AI chat turns");
    ASSERT_TRUE(state().isLoadingOlder);
    // The screen leaves once the request has reached the service, so the page is truly under way
    // and there is a stream to finish.
    ASSERT_TRUE(runMainLoopUntil([&] { return heldOlder != nullptr; }));
    screen.go();

    // Collects the first row and not the last, since older turns go in above: it changes from "Hi"
    // to "First" when they land.
    std::vector<std::string> firstRows;
    std::optional<engine::Subscription> next;
    if (visitWhileLoading) {
      next = wired.container.listen(
          aiChatProvider,
          [&](const auto&, const AiChatState& now) {
            if (!now.messages.empty()) firstRows.push_back(now.messages.front().text);
          },
          true);
      chat().open();
      EXPECT_FALSE(state().isRestoring) << "the chat held is shown as it stands";
    }
    heldOlder->push(json({{"turns", {turn("First", "Welcome")}}}).dump());
    heldOlder->end();
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isLoadingOlder; }));
    EXPECT_EQ(rows(), "U:First|A:Welcome|U:Hi|A:Hello!") << "the page lands though its screen went";
    EXPECT_FALSE(state().olderCursor);
    EXPECT_FALSE(heard) << "the screen that asked is gone";
    EXPECT_EQ(restores, 0);
    if (visitWhileLoading) {
      ASSERT_FALSE(firstRows.empty());
      EXPECT_EQ(firstRows.front(), "Hi") << "the visit starts with the chat as it stands";
      EXPECT_TRUE(runMainLoopUntil([&] { return firstRows.back() == "First"; })) << "and hears them land";
      // The remaining steps are for the other round, in which nobody visits until the page has
      // landed.
      continue;
    }
    chat().open();
    EXPECT_TRUE(state().isRestoring) << "with nothing on its way, the visit restores anew";
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isRestoring; }));
    EXPECT_EQ(restores, 1);
    // The older turn is gone and the cursor is back at "older": the restore puts the newest page
    // in place of the rows held and does not merge the two.
    EXPECT_EQ(rows(), "U:Hi|A:Hello!");
    EXPECT_EQ(state().olderCursor, "older");
  }
}

// With nothing on its way, every visit shows the service's newest chat as it is now: the rows are fetched
// anew, never added to those held (a chat begun after a failed restore is not doubled).
TEST_F(AiChat, EveryVisitWithNothingOnItsWayShowsTheServicesNewestChat) {
  restoreFails = true;
  AiChatNotifier& chat = open();
  ASSERT_TRUE(chat.state().restoreError);
  // The failure is lifted before the message is sent, so the next visit can succeed. Sending works
  // although the restore failed.
  restoreFails = false;
  ASSERT_TRUE(chat.send("Q"));
  waitReply();
  EXPECT_EQ(rows(), "U:Q|A:Re: Q");

  chat.open();
  EXPECT_TRUE(state().isRestoring);
  EXPECT_FALSE(state().restoreError);
  ASSERT_TRUE(runMainLoopUntil([&] { return !state().isRestoring; }));
  // The failed restore is the first of the two. Had the rows been added to those held, the next
  // line would find "U:Q|A:Re: Q|U:Hi|A:Hello!".
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(rows(), "U:Hi|A:Hello!") << "the service's chat, not the rows held before";
  EXPECT_EQ(state().chatId, "chat-1");
  EXPECT_EQ(state().olderCursor, "older");

  chat.open();
  ASSERT_TRUE(runMainLoopUntil([&] { return !state().isRestoring; }));
  EXPECT_EQ(restores, 3);
  EXPECT_EQ(rows(), "U:Hi|A:Hello!");
}

TEST_F(AiChat, TheChatGoesWithTheUsersData) {
  open();
  ASSERT_EQ(rows(), "U:Hi|A:Hello!");
  UserScopedResets resets;
  conversations::registerConversationResets(resets);
  // Runs what the conversations registered. The state read afterwards is already restoring, though
  // nobody has called open() again.
  resets.run(wired.container);
  EXPECT_TRUE(state().messages.empty());
  EXPECT_FALSE(state().chatId);
  EXPECT_TRUE(state().isRestoring) << "the next account's chat is restored anew";
}

TEST(AiChatRows, TurnsBecomeRowsTurnByTurn) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::vector<conversations::ChatTurn> turns = {
      {.message = "a", .reply = "b"},
      {.message = "c", .reply = "d", .partial = true, .stopReason = "other"},
      {.message = "e", .reply = "", .partial = true, .stopReason = "token_budget_exceeded"},
  };
  // Three turns give six rows, the user's at 0, 2 and 4 and the answers at 1, 3 and 5. The last
  // turn has no reply text and gives just the error row there, not an empty reply before it.
  const std::vector<ChatMessage> rows = conversations::chat::rowsOfTurns(turns, *texts);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].text, "b");
  EXPECT_FALSE(rows[1].fundingNotice);
  EXPECT_EQ(rows[3].fundingNotice, texts->prepaidResultPartial());
  EXPECT_TRUE(rows[4].isUser);
  EXPECT_TRUE(rows[5].isError);
  EXPECT_EQ(rows[5].text, texts->aiChatStoppedAtLimit());
  EXPECT_FALSE(rows[5].canRetry);
}

}  // namespace
}  // namespace velmora::testing
