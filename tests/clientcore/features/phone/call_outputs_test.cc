// The call outputs as the in-call screen's picker uses them: listed from the stack, chosen, and, when the
// chosen one goes, the call back on the desktop's default with the lost one's label told.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "engine/state/provider_container.h"
#include "tests/support/run_until_done.h"

namespace velmora::phone {
namespace {

using engine::platform::AudioDevice;

// Stands in for the audio stack with a device list the test edits and a log of the outputs chosen.
// Media calls throw, so a test that strays into a real call fails instead of passing on silent
// defaults.
class OutputsStack : public engine::platform::WebRTCStack {
 public:
  std::vector<AudioDevice> devices;
  // One entry per selectAudioOutput call, oldest first; nullopt is a request for the stack's
  // default output.
  std::vector<std::optional<std::string>> selected;

  bool initialized() const override { return true; }
  void initialize(std::optional<engine::platform::AudioProcessingDefaults>) override {}
  nlohmann::json audioProcessingState() const override { return nlohmann::json::object(); }
  engine::Task<std::shared_ptr<engine::platform::LocalAudioStream>> getUserMedia(nlohmann::json) override {
    throw engine::platform::WebRTCError("not here");
  }
  std::shared_ptr<engine::platform::PeerConnection> createPeerConnection(
      const engine::platform::PeerConnectionConfig&) override {
    throw engine::platform::WebRTCError("not here");
  }
  std::vector<AudioDevice> enumerateDevices() override { return devices; }
  engine::Broadcast<void>& devicesChanged() override { return changed; }
  void selectAudioOutput(std::optional<std::string> id) override { selected.push_back(std::move(id)); }
  std::optional<std::string> activeAudioOutput() const override {
    // Gives nullopt both before any selection and after a return to the default, so only the log
    // itself tells the two apart.
    return selected.empty() ? std::nullopt : selected.back();
  }
  engine::Task<void> setSpeakerphoneOn(bool) override { co_return; }
  engine::Broadcast<void> changed;
};

TEST(CallOutputs, AChosenOutputThatGoesLeavesTheCallOnTheDefaultAndTellsWhichWent) {
  auto stack = std::make_shared<OutputsStack>();
  stack->devices = {{"built-in", "Built-in Audio", "audiooutput", true},
                    {"usb", "USB Headphones", "audiooutput", false},
                    {"mic", "Built-in Microphone", "audioinput", true}};
  // The container gets the same object the test keeps as `stack`, so later edits to `devices` show
  // up in the next listing. The cast to the base pointer matches the type the provider holds.
  engine::ProviderContainer container{{engine::overrideWithValue(
      webrtcStackProvider, std::shared_ptr<engine::platform::WebRTCStack>(stack))}};
  VoIPService voip(container, nullptr, nullptr);
  std::vector<std::string> lost;
  // The subscription is kept in a variable so that it lasts through the whole test.
  engine::Subscription told =
      voip.audioOutputLost().listen([&](const std::string& label) { lost.push_back(label); });

  testing::runUntilDone(voip.refreshAudioOutputDevices());
  // Three devices are listed, but the microphone is an "audioinput", which leaves two.
  ASSERT_EQ(voip.state().audioOutputDevices.size(), 2u) << "outputs only";
  testing::runUntilDone(voip.selectAudioOutput("usb"));
  EXPECT_EQ(voip.state().selectedAudioOutputId, "usb");
  EXPECT_EQ(stack->selected.back(), "usb");
  // An id that is not listed changes nothing.
  testing::runUntilDone(voip.selectAudioOutput("gone"));
  EXPECT_EQ(voip.state().selectedAudioOutputId, "usb");

  // Index 1 is the USB entry, the output chosen above.
  stack->devices.erase(stack->devices.begin() + 1);
  testing::runUntilDone(voip.refreshAudioOutputDevices());
  EXPECT_EQ(voip.state().selectedAudioOutputId, "built-in");
  // The state names "built-in" for the picker, while the stack is handed nullopt rather than that
  // id. As "usb" was logged before, a nullopt at the back can only come from a new call.
  EXPECT_EQ(stack->selected.back(), std::nullopt) << "the stack plays to its default";
  EXPECT_EQ(lost, std::vector<std::string>{"USB Headphones"});
  // Listing again with the same outputs tells nothing more.
  testing::runUntilDone(voip.refreshAudioOutputDevices());
  EXPECT_EQ(lost.size(), 1u);
  voip.dispose();
}

}  // namespace
}  // namespace velmora::phone
