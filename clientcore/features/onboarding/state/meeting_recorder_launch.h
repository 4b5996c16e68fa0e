#pragma once

// RecorderLaunch: the start of the meeting recorder, at most one at a time across the whole application.
// The checks run in a fixed order, each stopping the launch quietly when it says no: the account is ready
// for the meeting recorder (the readiness check, which leaves its next-step sheet open), the user accepted
// responsibility for recording (the recording consent gate), the microphone may be used (always on this
// desktop); then the call engine starts a call to "recording". A failure of any step is reported once,
// except a prepaid refusal, which the call engine presents itself. The flag is set before the first await,
// so two presses in the same frame start one launch, and cleared on every way out.
//
// The call engine is a seam: meetingRecordingStarterProvider holds the function that starts the recording
// call (the softphone's startMeetingRecording, wired by the app once the softphone service exists). Its
// default refuses with a StateError, which the launcher reports like any failed start.
//
//   co_await container.read(recorderLaunchProvider)->run(steps);

#include <exception>
#include <functional>
#include <memory>

#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::onboarding {

struct MeetingRecorderSteps {
  std::function<engine::Task<bool>()> checkReady;
  std::function<engine::Task<bool>()> acceptResponsibility;
  std::function<engine::Task<bool>()> microphoneGranted;
  std::function<engine::Task<void>(bool computerAudio)> startRecording;
  // Whether the view that asked is still there; a launch whose view went stops quietly.
  std::function<bool()> mounted;
  // A failed step, unless it is a prepaid refusal.
  std::function<void(std::exception_ptr)> reportFailure;
};

class RecorderLaunch {
 public:
  // Returns at once, starting nothing, while another launch runs.
  engine::Task<void> run(MeetingRecorderSteps steps, bool computerAudio = false);
  bool inFlight() const { return inFlight_; }

 private:
  bool inFlight_ = false;
};

inline const engine::Provider<std::shared_ptr<RecorderLaunch>> recorderLaunchProvider{
    "recorderLaunchProvider", [](engine::Ref&) { return std::make_shared<RecorderLaunch>(); }};

using MeetingRecordingStarter = std::function<engine::Task<void>(bool computerAudio)>;

namespace detail {
engine::Task<void> noCallEngine(bool computerAudio);
}

inline const engine::Provider<MeetingRecordingStarter> meetingRecordingStarterProvider{
    "meetingRecordingStarterProvider",
    [](engine::Ref&) -> MeetingRecordingStarter { return detail::noCallEngine; }};

}  // namespace velmora::onboarding
