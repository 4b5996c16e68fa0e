#pragma once

// CallRecording: the recording of the call in progress, for VoIPService. It asks the service to start,
// pause, resume and stop, shows a recording as running once the service confirmed it (by its answer or by
// "recording_started"), gives up on a confirmation that does not come, shows a telephone call's automatic
// recording when the service's word was lost (the fallback timer), withdraws it on "recording_unavailable",
// and keeps the recorded time across pauses. What the screens show lives in the call's state
// (voipStateProvider): the recording flags, its start time and the pending toggle.
//
// It knows the call it belongs to only through CallRecordingCall: the call id that requests name and the
// meeting recorder's own rules (a resume answered with a plain "ok", a busy resume asked again). Everything
// runs on the main loop; after dispose() it changes no state.
//
//   CallRecording recording(container, api, options, {.callId = ..., .isMeetingRecorder = ...});
//   co_await recording.toggle();
//   recording.onStarted(event);        // the live event confirms it

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/events/call_events.h"
#include "engine/async/clock.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/provider_container.h"

namespace velmora {

class ApiClient;

struct CallRecordingOptions {
  // A toggle the service did not confirm within this stops waiting.
  std::chrono::milliseconds confirmLimit{5000};
  // A telephone call's automatic recording shows as running this long after the connect without the
  // service's word.
  std::chrono::milliseconds fallback{6000};
  // A busy meeting-recorder resume is asked again this many times, the n-th time after n steps.
  int meetingResumeRetries = 3;
  std::chrono::milliseconds meetingResumeStep{1000};
};

// What the recording reads of the call it belongs to.
struct CallRecordingCall {
  // The call the requests name; none between calls.
  std::function<std::optional<std::string>()> callId;
  // The call is the meeting recorder's.
  std::function<bool()> isMeetingRecorder;
};

class CallRecording {
 public:
  CallRecording(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
                CallRecordingOptions options, CallRecordingCall call);
  CallRecording(const CallRecording&) = delete;
  CallRecording& operator=(const CallRecording&) = delete;

  // What the user asks: a toggle starts, stops (a recording the user started), or pauses and resumes (the
  // automatic recording).
  engine::Task<void> toggle();
  engine::Task<bool> start();
  engine::Task<void> pause();
  engine::Task<void> resume();
  engine::Task<void> stop();

  // The code of the last refused start ("insufficient_credits", ...), none after a start that went through.
  const std::optional<std::string>& lastStartFailureCode() const { return lastStartFailureCode_; }
  // The service said it cannot record the call `callId` names.
  bool unavailableFor(const std::optional<std::string>& callId) const;

  // The call's own moments: its connect (the automatic recording runs at once, or after the fallback
  // timer) and its end (nothing of the recording stays).
  void confirmStarted();
  void startFallbackTimer();
  void reset();

  // The live events of the recording.
  void onStarted(const live::RecordingStarted& event);
  void onStopped(const live::RecordingStopped& event);
  void onUnavailable(const live::RecordingUnavailable& event);

  // Ends the timers; the state stays as it is and is no longer changed.
  void dispose();

 private:
  VoIPState state() const;
  void setState(VoIPState next);
  std::optional<std::string> callId() const { return call_.callId ? call_.callId() : std::nullopt; }
  bool isMeetingRecorder() const { return call_.isMeetingRecorder && call_.isMeetingRecorder(); }
  bool isCurrent(const std::string& callId) const;

  void confirmPause();
  void confirmStop();
  void startConfirmTimer();
  void confirmStartedFor(const std::string& callId);
  engine::Task<std::optional<nlohmann::json>> askStart(std::string callId, engine::LatestWins::Ticket request,
                                                       bool meetingResume);
  engine::Task<std::optional<nlohmann::json>> askMeetingResume(std::string callId,
                                                               engine::LatestWins::Ticket request);

  engine::ProviderContainer& container_;
  std::shared_ptr<ApiClient> api_;
  CallRecordingOptions options_;
  CallRecordingCall call_;
  bool disposed_ = false;

  std::optional<engine::Clock::TimePoint> segmentStart_;
  std::chrono::system_clock::duration recordedBeforePause_{};
  engine::Timer confirm_;
  engine::Timer fallback_;
  bool fallbackShown_ = false;
  // One round per start or pause request: an answer that a newer request overtook is dropped.
  engine::LatestWins requests_;
  std::optional<std::string> lastStartFailureCode_;
};

}  // namespace velmora
