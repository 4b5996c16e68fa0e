// The voice onboarding steps' work without a display, against the fake service through the real ApiClient:
// a saved sample or greeting is uploaded and then switches its feature on and marks its step done, a refused
// upload sends nothing after it and reaches the step, a skip marks the step done and a failed one is only
// logged, a second skip while one runs sends nothing, and every save lands and reloads the profile after its
// step went.

#include "clientcore/features/onboarding/state/voice_onboarding_notifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/providers/account_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::onboarding {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr std::chrono::milliseconds kSlow{300};

class VoiceOnboardingNotifierTest : public testing::ApiClientTest {
 protected:
  VoiceOnboardingNotifierTest() {
    signIn();
    service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "user-1"}, {"name", "Ada"}, {"locale", "en"}});
    });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      profileWrites.push_back(request.json());
      if (slow) reply.delay(kSlow);
      reply.json(profileStatus == 200 ? json::object() : json{{"error", "down"}}, profileStatus);
    });
    for (const char* path : {"/api/v1/me/voice-recognition/upload", "/api/v1/me/voicemail/upload"}) {
      service.onPost(path, [this](const RecordedRequest&, FakeReply& reply) {
        if (slow) reply.delay(kSlow);
        reply.json(
            uploadStatus == 200 ? json{{"url", "https://cdn.example/clip.wav"}} : json{{"error", "no"}},
            uploadStatus);
      });
    }
    // One clip per process: the cases run side by side.
    clip = (std::filesystem::temp_directory_path() /
            ("velmora-voice-onboarding-" + std::to_string(::getpid()) + ".wav"))
               .string();
    std::ofstream(clip, std::ios::binary) << "RIFF....WAVEfmt ";
    // The profile as the app shows it: a reload after a save reaches the service.
    profileWatch = wired.container.listen(
        profileProvider, [](const auto&, const auto&) {}, true);
    EXPECT_TRUE(runMainLoopUntil([&] { return profileLoads() >= 1; })) << "the profile as shown first";
  }
  ~VoiceOnboardingNotifierTest() override { std::filesystem::remove(clip); }

  // The notifier as a step holds it: watched until the test drops it.
  VoiceOnboardingNotifier& watched() {
    watching = wired.container.listen(
        voiceOnboardingProvider, [](const auto&, const VoiceOnboardingState&) {}, true);
    return wired.container.read(voiceOnboardingProvider.notifier());
  }

  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }
  std::size_t profileLoads() const { return requestsTo("GET", "/api/v1/me/profile"); }
  // Whether the profile was asked for again after its last update.
  bool reloadedAfterWrite() const {
    bool written = false;
    bool reloaded = false;
    for (const auto& request : service.requests()) {
      if (request.path != "/api/v1/me/profile") continue;
      if (request.method == "POST") {
        written = true;
        reloaded = false;
      } else if (written && request.method == "GET") {
        reloaded = true;
      }
    }
    return reloaded;
  }

  std::string clip;
  std::vector<json> profileWrites;
  int profileStatus = 200;
  int uploadStatus = 200;
  bool slow = false;
  engine::Subscription profileWatch;
  engine::Subscription watching;
};

TEST_F(VoiceOnboardingNotifierTest, ASavedClipSwitchesItsFeatureOnAndMarksItsStepDone) {
  struct Case {
    std::string name;
    bool sample;
    int uploadStatus;
    int profileStatus;
    bool thrown;
    std::vector<json> writes;
  };
  const json recognition{{"voice_recognition_enabled", true},
                         {"voice_recognition_onboarding_completed", true}};
  const json voicemail{{"voicemail_enabled", true}, {"voicemail_onboarding_completed", true}};
  const std::vector<Case> cases{
      {"a sample", true, 200, 200, false, {recognition}},
      {"a greeting", false, 200, 200, false, {voicemail}},
      {"a refused sample upload", true, 413, 200, true, {}},
      {"a refused greeting upload", false, 500, 200, true, {}},
      {"a refused profile update", true, 200, 500, true, {recognition}},
  };
  VoiceOnboardingNotifier& steps = watched();
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    profileWrites.clear();
    uploadStatus = one.uploadStatus;
    profileStatus = one.profileStatus;
    const engine::JobOutcome<void> saved =
        runUntilDone(engine::settle(one.sample ? steps.saveSample(clip) : steps.saveGreeting(clip)));
    EXPECT_EQ(saved.failed(), one.thrown);
    EXPECT_EQ(profileWrites, one.writes);
    EXPECT_FALSE(steps.state().saving);
    if (!one.thrown) {
      EXPECT_TRUE(runMainLoopUntil([&] { return reloadedAfterWrite(); })) << "the profile reloads";
    } else {
      EXPECT_TRUE(logged(one.sample ? "Failed to save voice recognition sample"
                                    : "Failed to save voicemail greeting"));
    }
  }
}

TEST_F(VoiceOnboardingNotifierTest, ASaveLandsAndReloadsTheProfileAfterItsStepWent) {
  slow = true;
  for (const bool sample : {true, false}) {
    SCOPED_TRACE(sample ? "the sample" : "the greeting");
    profileWrites.clear();
    {
      VoiceOnboardingNotifier& steps = watched();
      engine::AliveToken step;
      engine::spawn(sample ? steps.saveSample(clip) : steps.saveGreeting(clip), step, "save");
      EXPECT_TRUE(steps.state().saving);
    }
    watching = {};
    // Nothing holds the step or the notifier now; the upload, the profile update and the reload still run.
    ASSERT_TRUE(runMainLoopUntil([&] { return !profileWrites.empty() && reloadedAfterWrite(); }));
    ASSERT_EQ(profileWrites.size(), 1u);
    EXPECT_EQ(profileWrites.front().contains("voicemail_enabled"), !sample);
  }
}

TEST_F(VoiceOnboardingNotifierTest, ASkipMarksTheStepDoneOnceAndAFailedOneIsOnlyLogged) {
  VoiceOnboardingNotifier& steps = watched();
  slow = true;
  std::optional<bool> first;
  engine::AliveToken step;
  engine::spawn(
      [](VoiceOnboardingNotifier& on, std::optional<bool>& out) -> engine::Task<void> {
        engine::Task<bool> skipping = on.skipRecognition();
        out = co_await std::move(skipping);
      }(steps, first),
      step, "skip");
  EXPECT_TRUE(steps.state().skipping);
  EXPECT_FALSE(runUntilDone(steps.skipRecognition())) << "a second skip while the first runs sends nothing";
  ASSERT_TRUE(runMainLoopUntil([&] { return first.has_value(); }));
  EXPECT_TRUE(*first);
  EXPECT_FALSE(steps.state().skipping);
  EXPECT_EQ(profileWrites, (std::vector<json>{{{"voice_recognition_onboarding_completed", true}}}));

  slow = false;
  profileStatus = 500;
  EXPECT_TRUE(runUntilDone(steps.skipRecognition())) << "a refused skip still ends the step";
  EXPECT_TRUE(logged("Failed to skip voice recognition onboarding"));
  EXPECT_EQ(profileWrites.size(), 2u);
}

TEST_F(VoiceOnboardingNotifierTest, AGeneratedGreetingSwitchesVoicemailOnAndARefusalIsThrown) {
  VoiceOnboardingNotifier& steps = watched();
  runUntilDone(steps.enableGeneratedGreeting());
  EXPECT_EQ(profileWrites,
            (std::vector<json>{{{"voicemail_enabled", true}, {"voicemail_onboarding_completed", true}}}));
  profileStatus = 500;
  EXPECT_TRUE(runUntilDone(engine::settle(steps.enableGeneratedGreeting())).failed())
      << "the greeting journal keeps the request for a retry";
}

}  // namespace
}  // namespace velmora::onboarding
