// The acknowledgment that recording by hand is the user's responsibility, against the fake service: read from
// the profile, and stored as the consent notifier's own work.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/phone/in_call/state/recording_consent_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::phone {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

class RecordingConsentTest : public testing::ApiClientTest {
 protected:
  RecordingConsentTest() {
    signIn();
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      ++profileReads;
      json profile = {{"user_id", "u1"}, {"email", "ada@example.com"}};
      if (consented) profile["consents"] = {{"recording_responsibility", {{"version", "2026-05-16"}}}};
      reply.json(profile);
    });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      posts.push_back(request.json());
      consented = status == 200;
      reply.json(json::object(), status).delay(std::chrono::milliseconds(200));
    });
  }

  RecordingConsentNotifier& consent() { return wired.container.read(recordingConsentProvider.notifier()); }

  int profileReads = 0;
  bool consented = false;
  int status = 200;
  std::vector<json> posts;
};

// A refused acknowledgment is thrown and leaves the profile without it; a stored one is read back.
TEST_F(RecordingConsentTest, TheAcknowledgmentIsReadFromTheProfileAndStoredThere) {
  EXPECT_FALSE(runUntilDone(consent().held()));
  status = 500;
  EXPECT_ANY_THROW(runUntilDone(consent().accept()));
  EXPECT_FALSE(consent().state().saving);
  status = 200;
  runUntilDone(consent().accept());
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1]["consents"]["recording_responsibility"], "2026-05-16");
  EXPECT_TRUE(runUntilDone(consent().held())) << "the cached profile was dropped and read again";
}

// The sheet that asked goes before the service answers (the call ended): the profile is still read again,
// so the next recording by hand does not ask a second time.
TEST_F(RecordingConsentTest, AnAcknowledgmentWhoseSheetWentStillDropsTheCachedProfile) {
  const engine::Subscription profile = wired.container.listen(
      profileProvider, [](const auto&, const auto&) {}, true);
  ASSERT_TRUE(runMainLoopUntil([&] { return profileReads == 1; }));
  auto sheet = std::make_unique<engine::AliveToken>();
  bool heard = false;
  engine::Task<void> accepting = consent().accept();
  engine::spawn(
      [](engine::Task<void> accept, bool& out) -> engine::Task<void> {
        (void)co_await engine::settle(std::move(accept));
        out = true;
      }(std::move(accepting), heard),
      *sheet, "accept");
  ASSERT_TRUE(runMainLoopUntil([&] { return posts.size() == 1; }));
  sheet.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return profileReads == 2; })) << "the profile is read again";
  EXPECT_FALSE(heard) << "the sheet that went hears nothing";
}

}  // namespace
}  // namespace velmora::phone
