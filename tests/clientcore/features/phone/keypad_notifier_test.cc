// The keypad's work without a display, against the fake service through the real ApiClient: the rate of the
// number typed (an earlier answer that lands after a later ask is dropped, a short number asks nothing), the
// quote's target, and the caller id the user picks, kept as the preferred caller id and made the primary
// number on the service, even when the keypad went before the answer.

#include "clientcore/features/phone/state/keypad_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/run_until_done.h"

namespace velmora::phone {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Runs the keypad's notifier with no widget, holding it through a subscription as the keypad
// would, while a fake service answers the real client. The tests follow three paths: a typed
// number to its rate, a number and caller id to a quote target, and a chosen caller id to the
// stored preference and the primary number request. Answers are held back or delayed where a test
// needs a later ask, a clear or the keypad's end to come first.
class KeypadNotifierTest : public testing::ApiClientTest {
 protected:
  // The VoIP provider is overridden with a null service, so reading it in these tests gives no
  // real telephony object.
  KeypadNotifierTest()
      : ApiClientTest({engine::overrideWithValue(voipServiceProvider, std::shared_ptr<VoIPService>())}) {
    signIn();
  }

  // The notifier as the keypad holds it: watched until the test drops it.
  KeypadNotifier& watched() {
    // The subscription is what keeps the notifier watched; the returned reference should not be
    // used after stopWatching.
    watching_ = wired.container.listen(
        keypadProvider, [](const auto&, const KeypadState&) {}, true);
    return wired.container.read(keypadProvider.notifier());
  }
  void stopWatching() { watching_ = {}; }

  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    // Both comparisons give a bool, so a request adds one only if method and path match exactly.
    // The path is the decoded one, with a plain plus sign.
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

 private:
  engine::Subscription watching_;
};

TEST_F(KeypadNotifierTest, TheRateOfTheNumberTypedIsAskedOnceItHasSevenDigits) {
  struct Case {
    std::string name;
    std::string number;
    std::optional<std::string> callerId;
    bool asked;
    std::optional<double> rate;
    std::string query;
  };
  // "+49 301" has five digits and asks nothing. The others send the destination as bare digits,
  // without plus or spaces, and cut from the first comma, so ",,42#" leaves 49301234567. The
  // caller id keeps its plus, encoded as %2B.
  const std::vector<Case> cases{
      {"too short", "+49 301", std::nullopt, false, std::nullopt, ""},
      {"the digits of a number", "+49 30 1234567", std::nullopt, true, 1.5, "destination=49301234567"},
      {"without the tones after it", "+49 30 1234567,,42#", std::nullopt, true, 1.5,
       "destination=49301234567"},
      {"from a caller id", "+4930123456", "+15551234567", true, 1.5,
       "destination=4930123456&source=%2B15551234567"},
  };
  service.onGet("/api/v1/rate", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"credits", 1.5}});
  });
  KeypadNotifier& keypad = watched();
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    // Emptied per row so that the count below covers this row's ask alone.
    sent.clear();
    runUntilDone(keypad.loadRate(one.number, one.callerId));
    EXPECT_FALSE(keypad.state().rateLoading);
    EXPECT_EQ(keypad.state().ratePerMinute, one.rate);
    ASSERT_EQ(sent.size(), one.asked ? 1u : 0u);
    if (one.asked) {
      EXPECT_EQ(sentUrls().front(), apiUrl("/rate?" + one.query));
    }
  }
}

TEST_F(KeypadNotifierTest, ALaterAskOrAClearWinsOverAnAnswerStillOnItsWay) {
  // The handler takes a copy, yet the test releases the reply through its own handle: the copies
  // share one held reply.
  testing::HeldReply late;
  service.onGet("/api/v1/rate", [late](const RecordedRequest& request, FakeReply& reply) {
    // The first number's answer comes late.
    if (request.rawQuery.find("4930111") != std::string::npos) late.hold(reply);
    // The two numbers get different rates, 9 for the first and 2 for the second, so the rate shown
    // tells whose answer was taken.
    reply.json({{"credits", request.rawQuery.find("4930111") != std::string::npos ? 9 : 2}});
  });
  KeypadNotifier& keypad = watched();
  std::optional<bool> firstDone;
  engine::AliveToken view;
  // The notifier and the flag are passed as parameters, not captured: the lambda is a temporary
  // that is gone while its coroutine is still suspended, and captures would go with it.
  engine::spawn(
      [](KeypadNotifier& on, std::optional<bool>& done) -> engine::Task<void> {
        engine::Task<void> asking = on.loadRate("+4930111111", std::nullopt);
        co_await std::move(asking);
        done = true;
      }(keypad, firstDone),
      view, "first rate");
  // No main loop has run since the spawn, so loadRate marks the state as loading before it first
  // suspends.
  EXPECT_TRUE(keypad.state().rateLoading);
  runUntilDone(keypad.loadRate("+4930222222", std::nullopt));
  EXPECT_EQ(keypad.state().ratePerMinute, 2.0);
  // The first request must have reached the service before its reply can be released.
  ASSERT_TRUE(runMainLoopUntil([&] { return late.arrived(); }));
  late.answer();
  // Waiting for the first ask to finish matters: checked sooner, the rate would still be 2 merely
  // because the 9 had not landed.
  ASSERT_TRUE(runMainLoopUntil([&] { return firstDone.has_value(); }));
  EXPECT_EQ(keypad.state().ratePerMinute, 2.0) << "the earlier answer is dropped";

  firstDone.reset();
  engine::spawn(
      [](KeypadNotifier& on, std::optional<bool>& done) -> engine::Task<void> {
        engine::Task<void> asking = on.loadRate("+4930111111", std::nullopt);
        co_await std::move(asking);
        done = true;
      }(keypad, firstDone),
      view, "rate then clear");
  // Called while the second round's ask is under way; it ends the loading state at once, without
  // waiting for the answer.
  keypad.clearRate();
  EXPECT_FALSE(keypad.state().rateLoading);
  // Either outcome will do, since an ask overtaken by the clear may finish without its request
  // being held.
  ASSERT_TRUE(runMainLoopUntil([&] { return late.arrived() || firstDone.has_value(); }));
  late.answer();
  ASSERT_TRUE(runMainLoopUntil([&] { return firstDone.has_value(); }));
  // Neither the 2 from the first round nor the late 9 may show after the clear.
  EXPECT_EQ(keypad.state().ratePerMinute, std::nullopt) << "the number changed meanwhile";
}

TEST_F(KeypadNotifierTest, ARateTheServiceCannotGiveShowsNone) {
  service.onGet("/api/v1/rate", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  KeypadNotifier& keypad = watched();
  runUntilDone(keypad.loadRate("+4930123456", std::nullopt));
  EXPECT_EQ(keypad.state().ratePerMinute, std::nullopt);
  EXPECT_FALSE(keypad.state().rateLoading);
}

TEST_F(KeypadNotifierTest, TheQuoteGoesToTheNumberDialledOrToTheAiLine) {
  // The quote target is decided against these cached lines, so they must be there before
  // quoteTarget is called.
  wired.container.read(aiNumbersCacheProvider)
      ->update(AINumbersData{.numbers = {{.country = "US", .number = "+14155550123", .type = "SPEAK_WITH_AI"},
                                         {.country = "US", .number = "+14155550124", .type = "RECORDING"}}});
  KeypadNotifier& keypad = watched();
  struct Case {
    std::string name;
    std::string number;
    std::optional<std::string> callerId;
    std::optional<CallQuoteTarget> target;
  };
  // A plain number needs a caller id, and its spaces and extension are dropped. The two service
  // lines are recognised from national spelling, "(415) 555-0123" matching +14155550123 through
  // the region passed in. They need no caller id, and the recording line's target ignores the one
  // given.
  const std::vector<Case> cases{
      {"a number from a caller id", "+1 415 555 0100", "+15551234567",
       CallQuoteTarget("+14155550100", "+15551234567")},
      {"without its extension", "+1 415 555 0100,,42", "+15551234567",
       CallQuoteTarget("+14155550100", "+15551234567")},
      {"without a caller id", "+1 415 555 0100", std::nullopt, std::nullopt},
      {"a number too short to dial", "12", "+15551234567", std::nullopt},
      {"the AI line", "(415) 555-0123", std::nullopt, CallQuoteTarget::aiNumber()},
      {"the recording line", "415 555 0124", "+15551234567", CallQuoteTarget::recordingNumber()},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(keypad.quoteTarget(one.number, one.callerId, "US"), one.target);
  }
}

TEST_F(KeypadNotifierTest, AChosenCallerIdIsKeptAndBecomesThePrimaryNumberAfterTheKeypadWent) {
  std::vector<std::string> primaries;
  // The path is noted when the request arrives, and the answer follows 200 ms later, by which time
  // the keypad's subscription is gone.
  service.onPut("/api/v1/me/numbers/:phone/primary", [&](const RecordedRequest& request, FakeReply& reply) {
    primaries.push_back(request.path);
    reply.delay(std::chrono::milliseconds(200)).json(nlohmann::json::object());
  });
  {
    KeypadNotifier& keypad = watched();
    keypad.chooseCallerId("+15551234567");
    // The count rises inside chooseCallerId itself, before the main loop has sent anything.
    EXPECT_EQ(keypad.state().primaryNumberSyncs, 1);
    stopWatching();
  }
  // Nothing holds the keypad's notifier now; the request still goes and is answered.
  ASSERT_TRUE(runMainLoopUntil([&] { return !primaries.empty(); }));
  EXPECT_EQ(primaries, std::vector<std::string>{"/api/v1/me/numbers/+15551234567/primary"});
  EXPECT_EQ(wired.preferences->getString(kPreferredCallerIdKey), "+15551234567");
  // Read through the provider again, as the earlier reference belongs to the keypad that went.
  EXPECT_EQ(wired.container.read(keypadProvider.notifier()).preferredCallerId(), "+15551234567");
}

TEST_F(KeypadNotifierTest, AGeneratedCredentialIsNeverKeptNorSentAndARefusalIsOnlyLogged) {
  service.onPut("/api/v1/me/numbers/:phone/primary", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "no"}}, 403);
  });
  KeypadNotifier& keypad = watched();
  keypad.chooseCallerId("gencred-abc");
  EXPECT_EQ(wired.preferences->getString(kPreferredCallerIdKey), std::nullopt);
  // No sync was begun, so the credential is not on its way to the service either.
  EXPECT_EQ(keypad.state().primaryNumberSyncs, 0);

  // Written straight to the preferences, past the check in chooseCallerId, to show that reading
  // applies the rule too.
  wired.preferences->setString(kPreferredCallerIdKey, "gencred-old");
  EXPECT_EQ(keypad.preferredCallerId(), std::nullopt) << "a stored credential is refused";

  keypad.chooseCallerId("+15557654321");
  // The count returns to zero after a refusal as well, so a 403 does not leave the keypad syncing.
  ASSERT_TRUE(runMainLoopUntil([&] { return keypad.state().primaryNumberSyncs == 0; }));
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/numbers/+15557654321/primary"), 1u);
  EXPECT_TRUE(logged("Failed to sync primary number to backend"));
  // The service's refusal does not undo the local choice.
  EXPECT_EQ(keypad.preferredCallerId(), "+15557654321");
}

}  // namespace
}  // namespace velmora::phone
