// Questions about a conversation against the fake service: one request at a time, answers with their paid
// notes, every failure as an error row, Retry with the same request id only where the first attempt may have
// reached the service, the missing transcript live and afterwards, and a too-long question given back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/views/state/ask_ai_controller.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Drives the question controller through the container's API client against a fake service. The
// route handler records a request in sent and then lets the answer function write the reply, so a
// test picks the outcome by assigning answer before it sends. send() starts the request, wait()
// runs the main loop until the controller is idle, and rows() then flattens the messages into one
// string. The field string plays the text box behind the controller's hooks.
class AskAi : public ::testing::Test {
 protected:
  AskAi()
      : texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    service.onPost("/api/v1/me/conversations/:id/ask",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     // Recorded before the reply, so a request whose connection is dropped still
                     // has its key in sent.
                     sent.push_back(request);
                     answer(reply);
                   });
    ask = std::make_unique<AskAiController>(
        wired.container.read(apiClientProvider), texts,
        AskAiHooks{.fieldText = [this] { return field; },
                   .returnToField = [this](const std::string& text) { field = text; }});
  }
  void wait() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !ask->sending(); }));
  }
  std::string rows() const {
    std::string text;
    for (const AskAiMessage& row : ask->messages())
      text += std::string(text.empty() ? "" : "|") +
              (row.isUser    ? "Q:"
               : row.isError ? "E:"
                             : "A:") +
              row.text;
    return text;
  }
  std::string key(std::size_t i) const { return sent.at(i).headers.get("Idempotency-Key").value_or(""); }

  // Declared before wired, whose initialiser needs the service's base URL; ask comes later still,
  // so it is destroyed before the container its client came from.
  FakeService service;
  std::shared_ptr<const AppLocalizations> texts;
  AuthTestContainer wired;
  std::unique_ptr<AskAiController> ask;
  std::function<void(FakeReply&)> answer = [](FakeReply& reply) { reply.json({{"answer", "  **Yes**  "}}); };
  std::vector<RecordedRequest> sent;
  std::string field;
};

TEST_F(AskAi, AsksAboutTheConversationOneQuestionAtATime) {
  EXPECT_FALSE(ask->send("Anything?")) << "no conversation yet";
  ask->setConversation("cv-1", false);
  EXPECT_FALSE(ask->send("   "));
  answer = [](FakeReply& reply) {
    reply.json({{"answer", " **Yes** "}, {"reservation_id", "r1"}, {"partial", true}});
  };
  ASSERT_TRUE(ask->send(" Did they book? "));
  // Has to come before wait(): the first request is still in flight because the main loop has not
  // run since it was sent.
  EXPECT_FALSE(ask->send("And then?")) << "one request at a time";
  wait();
  EXPECT_EQ(rows(), "Q:Did they book?|A:**Yes**");
  EXPECT_EQ(sent.at(0).json(), json({{"question", "Did they book?"}}));
  EXPECT_EQ(sent.at(0).path, "/api/v1/me/conversations/cv-1/ask");
  EXPECT_EQ(ask->messages().back().notice, texts->prepaidResultPartial());
  EXPECT_EQ(ask->latestAnswer(), 1u);
}

TEST_F(AskAi, FailuresBecomeErrorRowsAndRetriesKeepTheKeyOnlyWhenTheRequestMayHaveRun) {
  struct Case {
    const char* name;
    bool live;
    std::function<void(FakeReply&)> reply;
    std::string message;
    bool retryable, sameKey;
  };
  // A blank answer counts as a failure although the request succeeded; a reply did arrive, so its
  // retry takes a new key. A dropped connection leaves open whether the request ran, so the key
  // stays. The two NO_TRANSCRIPT rows get the same reply, and the live flag alone decides the
  // message and whether a retry is offered.
  const Case cases[] = {
      {"empty answer", false,
       [](FakeReply& r) {
         r.json({{"answer", "  "}});
       },
       texts->dashboardAskaichatpanelFailedToGetAnswer(), true, false},
      {"network", false, [](FakeReply& r) { r.drop(); }, texts->dashboardAskaichatpanelFailedToGetAnswer(),
       true, true},
      {"no transcript live", true,
       [](FakeReply& r) {
         r.json({{"code", "NO_TRANSCRIPT"}}, 409);
       },
       texts->askAiNoTranscriptLive(), true, false},
      {"no transcript after", false,
       [](FakeReply& r) {
         r.json({{"code", "NO_TRANSCRIPT"}}, 409);
       },
       texts->askAiNoTranscript(), false, false},
      {"busy", false,
       [](FakeReply& r) {
         r.json({{"code", "funds_reserved"}}, 409);
       },
       texts->aiTextBusy(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // key(0) below must be this row's first request, so the requests of earlier rows are cleared.
    sent.clear();
    ask = std::make_unique<AskAiController>(wired.container.read(apiClientProvider), texts, AskAiHooks{});
    ask->setConversation("cv-1", c.live);
    answer = c.reply;
    ASSERT_TRUE(ask->send("Q"));
    wait();
    EXPECT_EQ(rows(), "Q:Q|E:" + c.message);
    EXPECT_EQ(ask->messages().back().retryQuestion.has_value(), c.retryable);
    if (!c.retryable) continue;
    // A second failure, then a success: both error rows go, the question stays once.
    ask->retry(1);
    wait();
    // The failing reply is still set, so the first retry fails again; its error takes the place of
    // the old one at index 1, which the next retry(1) relies on.
    ASSERT_EQ(ask->messages().size(), 2u);
    answer = [](FakeReply& reply) { reply.json({{"answer", "OK"}}); };
    ask->retry(1);
    wait();
    EXPECT_EQ(rows(), "Q:Q|A:OK");
    // Compares the first send with the first retry; the second retry, which succeeds, is not part
    // of the comparison.
    EXPECT_EQ(key(1) == key(0), c.sameKey);
  }
}

TEST_F(AskAi, ATooLongQuestionGoesBackToAnEmptyField) {
  ask->setConversation("cv-1", false);
  answer = [](FakeReply& reply) {
    reply.json({{"code", "QUESTION_TOO_LONG"}, {"max_characters", 100}}, 400);
  };
  ASSERT_TRUE(ask->send("Long question"));
  wait();
  // The question's own row is gone, leaving the error alone, and the limit of 100 in its text
  // comes from the reply.
  EXPECT_EQ(rows(), "E:" + texts->aiTextTooLong(100));
  EXPECT_FALSE(ask->messages().back().retryQuestion);
  EXPECT_EQ(field, "Long question");

  // The hook reports a filled field this time, so the refused question is not written over it.
  field = "typed meanwhile";
  ASSERT_TRUE(ask->send("Again long"));
  wait();
  EXPECT_EQ(field, "typed meanwhile") << "new text in the field is kept";
}

}  // namespace
}  // namespace velmora::testing
