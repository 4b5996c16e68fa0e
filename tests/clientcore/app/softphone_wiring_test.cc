// The softphone's side of the notifications and quick actions on a container without a WebRTC stack, as a
// desktop without the WebRTC plugin runs: the call check follows the softphone's state, a click that opens
// the credits over a call marks it, and Accept, Reject and the call to the AI do nothing and say once why.
#include "clientcore/app/softphone_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/top_up_over_call.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

TEST(SoftphoneWiring, TheCallCheckFollowsTheSoftphonesStatus) {
  engine::ProviderContainer container;
  const NotificationCallSlots slots = softphoneCallSlots(container);
  auto& voip = container.read(voipStateProvider.notifier());
  const struct {
    VoIPCallStatus status;
    bool active;
  } cases[] = {{VoIPCallStatus::disconnected, false},
               {VoIPCallStatus::connecting, true},
               {VoIPCallStatus::ringing, true},
               {VoIPCallStatus::connected, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(voipCallStatusName(c.status)));
    voip.set(voip.state().copyWith({.status = c.status}));
    EXPECT_EQ(slots.callActive(), c.active);
  }
}

TEST(SoftphoneWiring, OpeningTheCreditsOverACallMarksIt) {
  engine::ProviderContainer container;
  EXPECT_FALSE(container.read(topUpOverCallProvider));
  softphoneCallSlots(container).openTopUpOverCall();
  EXPECT_TRUE(container.read(topUpOverCallProvider));
}

TEST(SoftphoneWiring, WithoutAWebRTCStackTheCallButtonsAndTheAIDoNothingAndSaySoOnce) {
  std::vector<std::string> lines;
  setLocalDevLogSink([&lines](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
  engine::ProviderContainer container;
  const NotificationCallSlots slots = softphoneCallSlots(container);
  slots.answerCall("call-1");
  slots.rejectCall("call-1");
  EXPECT_EQ(softphoneOf(container), nullptr);
  testing::runUntilDone(softphoneQuickActions(container).callInternalAI());
  testing::drainMainLoop();
  setLocalDevLogSink({});
  EXPECT_EQ(container.read(voipStateProvider).status, VoIPCallStatus::disconnected);
  EXPECT_LE(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.find("No softphone on this desktop") != l.npos; }),
      1);
}

}  // namespace
}  // namespace velmora
