// The quick actions' talk to the AI against the development account, as a newcomer runs it: the real
// softphone on the GStreamer stack's test elements, the real event stream and dispatch, the demo account's
// calls on the fake service. The call is placed to the AI, the service's peer answers, its tone reaches the
// app, and when the far end hangs up after the call's length the softphone is idle again. The service files
// the call as a conversation while it runs (the call is bound to it, which is what the in-call screen's
// ask-AI chat is about) and completes it with what was said once it has ended: the feed shows it, and the
// service lists it on its own first page.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "engine/async/fake_clock.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/dev_calls.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::runMainLoopUntil;
using testing::runUntilDone;

plugins::GstWebRTCStack::Options testElements() {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine volume=0.3 freq=440";
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

class SoftphoneDevCallTest : public testing::ApiClientTest {
 protected:
  SoftphoneDevCallTest() : ApiClientTest(overrides()) {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "demo password"));
    dispatch.setupCallbacks();
    sse = wired.container.read(sseServiceProvider);
    sse->connect();
    EXPECT_TRUE(runMainLoopUntil([this] { return sse->state() == SSEConnectionState::connected; }));
  }
  ~SoftphoneDevCallTest() override {
    if (const auto voip = softphoneOf(wired.container)) runUntilDone(voip->hangup());
    sse->disconnect();
  }

  // Read lazily, once the fixture stands.
  std::vector<engine::Override> overrides() {
    return {engine::override(webrtcStackProvider,
                             [](engine::Ref&) -> std::shared_ptr<engine::platform::WebRTCStack> {
                               return std::make_shared<plugins::GstWebRTCStack>(testElements());
                             }),
            engine::override(sseServiceSettingsProvider, [this](engine::Ref&) {
              return std::make_shared<const SSEServiceSettings>(
                  SSEServiceSettings{service.baseUrl() + "/api/v1"});
            })};
  }

  VoIPState state() { return wired.container.read(voipStateProvider); }

  velmora::testing::FakeTime clock;
  std::vector<std::string> announced;
  testing::DevAccount account{
      service,
      {.password = "demo password", .announce = [this](const std::string& l) { announced.push_back(l); }}};
  LiveEventDispatch dispatch{wired.container, nullptr};
  std::shared_ptr<SSEService> sse;
};

TEST_F(SoftphoneDevCallTest, TheQuickActionsCallTheAIWhoseTonePlaysUntilTheFarEndHangsUp) {
  std::shared_ptr<VoIPService> voip = softphoneOf(wired.container);
  ASSERT_TRUE(voip);
  bool heard = false;
  engine::Subscription levels = voip->calls().audioLevelsStream().listen([&](const AudioLevels& l) {
    if (l.speakerLevel > 0.05) heard = true;
  });

  runUntilDone(softphoneQuickActions(wired.container).callInternalAI());
  EXPECT_EQ(state().callRemoteNumber, "ai");
  EXPECT_TRUE(state().isAIOrRecordingCall);
  ASSERT_TRUE(runMainLoopUntil([&] { return state().status == VoIPCallStatus::connected; }))
      << "the call to the AI never connected";
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heard; })) << "the service's tone never reached the app";
  EXPECT_EQ(state().activeCallId, "dev-call-1");
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return state().activeConversationId.has_value(); }))
      << "the call was never filed as a conversation";
  EXPECT_EQ(state().activeConversationId, "cv-live-dev-call-1");

  clock.advance(testing::DevCalls::kCallLength);
  ASSERT_TRUE(runMainLoopUntil([&] { return state().status == VoIPCallStatus::disconnected; }))
      << "the far end's hang-up did not end the call";
  EXPECT_FALSE(voip->calls().currentCall());
  EXPECT_TRUE(std::any_of(announced.begin(), announced.end(), [](const std::string& line) {
    return line.find("Call dev-call-1 hung up by the far end") != std::string::npos;
  }));

  const auto filed = [](const nlohmann::json& rows) -> std::optional<nlohmann::json> {
    for (const nlohmann::json& row : rows)
      if (row.value("ConversationId", "") == "cv-live-dev-call-1") return row;
    return std::nullopt;
  };
  conversations::ConversationsNotifier& feed =
      wired.container.read(conversations::conversationsProvider.notifier());
  ASSERT_TRUE(runMainLoopUntil([&] {
    const std::optional<nlohmann::json> row = filed(feed.state().items());
    return row && row->contains("TranscriptSummary");
  })) << "the feed never heard that the call's conversation was completed";
  engine::Task<conversations::FeedPage> firstPage = conversations::getConversations(api);
  const conversations::FeedPage page = runUntilDone(std::move(firstPage));
  const std::optional<nlohmann::json> listed = filed(page.items);
  ASSERT_TRUE(listed) << nlohmann::json(page.items).dump();
  EXPECT_EQ(listed->value("CallSid", ""), "dev-call-1");
  EXPECT_EQ(listed->value("conversation_type", ""), "ai_talk");
  EXPECT_EQ(listed->value("DurationSeconds", 0), testing::DevCalls::kCallLength.count());
  EXPECT_EQ(listed->at("Transcript").size(), 3u);
  EXPECT_EQ(listed->at("ToolActivity").size(), 1u);
}

}  // namespace
}  // namespace velmora
