/*
 * Moves the recording fields of VoIPState between idle, pending, recording and paused. A user's
 * request marks the toggle pending and asks the service; the answer settles it at once, or starts
 * a timer while a live event is awaited. Answers and events end in the same confirm methods, so
 * either may come first. Because calls and requests can change during a wait, code that resumes
 * compares the call id, and start and pause also their ticket, before it writes. Lengths are
 * measured on the engine clock, while the published start time is wall-clock time.
 */
#include "clientcore/core/calls/call_recording.h"

#include <exception>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/calls/call_failure_kind.h"
#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/calls/recording_start_failure.h"
#include "clientcore/core/models/calls/recording_unavailable_notice.h"
#include "clientcore/core/providers/billing_providers.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"

namespace velmora {

namespace {

using Status = VoIPCallStatus;
// The recording's lines are the softphone's.
constexpr const char* kComponent = "VoIPService";

void log(const std::string& message) { devLog(message, kComponent); }
void warn(const std::string& message) { devWarn(message, kComponent); }

VoIPTimePoint wallNow() { return std::chrono::system_clock::now(); }

// Anything but an object with a string "status" gives nothing. Callers turn that into an empty
// string, which matches none of their cases and ends in the branch that only clears the pending
// flag.
std::optional<std::string> statusOf(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find("status");
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

CallRecording::CallRecording(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
                             CallRecordingOptions options, CallRecordingCall call)
    : container_(container), api_(std::move(api)), options_(options), call_(std::move(call)) {}

VoIPState CallRecording::state() const { return container_.read(voipStateProvider); }

void CallRecording::setState(VoIPState next) {
  if (disposed_) return;
  container_.read(voipStateProvider.notifier()).set(std::move(next));
}

bool CallRecording::isCurrent(const std::string& callId) const {
  // Either id is enough: the one in the published state or the one the call layer holds.
  return state().activeCallId == callId || this->callId() == callId;
}

bool CallRecording::unavailableFor(const std::optional<std::string>& callId) const {
  if (!callId) return false;
  const auto notice = container_.read(recordingUnavailableProvider);
  // The provider holds a single notice, which may be about another call, so its id is compared.
  return notice && notice->callId == *callId;
}

void CallRecording::reset() {
  segmentStart_.reset();
  recordedBeforePause_ = {};
  // Both timers go first, so neither can fire for the next call with what the last one left
  // behind.
  confirm_.cancel();
  fallback_.cancel();
  fallbackShown_ = false;
  // This write doesn't pass through setState, so it needs its own check.
  if (!disposed_) container_.read(recordingUnavailableProvider.notifier()).set(std::nullopt);
  const VoIPState now = state();
  // Publishes only when there is something to clear.
  if (now.isRecording || now.isPaused || now.recordingStartTime || now.isRecordingTogglePending)
    setState(now.copyWithNullRecordingStartTime().copyWith(
        {.isRecording = false, .isPaused = false, .isRecordingTogglePending = false}));
}

void CallRecording::confirmStarted() {
  fallbackShown_ = false;
  confirm_.cancel();
  fallback_.cancel();
  // Each stretch between pauses is timed from here; confirmPause adds its length to
  // recordedBeforePause_.
  segmentStart_ = engine::Clock::current().now();
  const VoIPState now = state();
  VoIPTimePoint start = wallNow();
  if (!now.isRecording) {
    recordedBeforePause_ = {};
  } else {
    // Resuming moves the start back by what was already recorded, so the time since the start
    // leaves out the pause. With 40 s recorded and a resume at 12:10:00, the start becomes
    // 12:09:20.
    start -= recordedBeforePause_;
  }
  setState(now.copyWith({.isRecording = true,
                         .isPaused = false,
                         .recordingStartTime = start,
                         .isRecordingTogglePending = false}));
}

void CallRecording::confirmPause() {
  const VoIPState now = state();
  // The service's answer and the live event can both confirm one pause; the second finds it done
  // and returns.
  if (now.isPaused) return;
  confirm_.cancel();
  // Adds the stretch that just ended: 25 s before a first pause and 15 s before a second make 40
  // s. isRecording stays true, by which confirmStarted tells a resume from a fresh start.
  if (segmentStart_)
    recordedBeforePause_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        engine::Clock::current().now() - *segmentStart_);
  segmentStart_.reset();
  setState(now.copyWith({.isPaused = true, .isRecordingTogglePending = false}));
}

// recordedBeforePause_ can keep its value here, since confirmStarted clears it when isRecording is
// false.
void CallRecording::confirmStop() {
  confirm_.cancel();
  segmentStart_.reset();
  setState(state().copyWithNullRecordingStartTime().copyWith(
      {.isRecording = false, .isPaused = false, .isRecordingTogglePending = false}));
}

void CallRecording::startConfirmTimer() {
  confirm_.cancel();
  confirm_.start(options_.confirmLimit, [this] {
    // The pending flag is already down when a confirmation settled the toggle first. Otherwise
    // only that flag is cleared, and the recording stays as shown.
    if (!state().isRecordingTogglePending) return;
    log("Recording toggle timed out — no SSE confirmation in 5s");
    setState(state().copyWith({.isRecordingTogglePending = false}));
  });
}

void CallRecording::startFallbackTimer() {
  fallback_.cancel();
  fallback_.start(options_.fallback, [this] {
    const VoIPState now = state();
    // Steps in only for a connected call that is recorded automatically and has no start time yet;
    // a start already confirmed is left alone.
    if (!now.isAutoRecording || now.recordingStartTime || now.status != Status::connected) return;
    const std::optional<std::string> current = callId();
    // The service may already have said that this call can't be recorded, and then no indicator
    // may appear.
    if (unavailableFor(current ? current : now.activeCallId)) return;
    // The service records this call on its own; its word may have been lost, so the call shows what the
    // service is doing. A later "recording_unavailable" for the call withdraws this indicator again.
    log("Recording fallback timer triggered - starting recording UI without FCM notification");
    segmentStart_ = engine::Clock::current().now();
    recordedBeforePause_ = {};
    // Marks the indicator as assumed rather than confirmed, which lets onUnavailable withdraw it;
    // confirmStarted clears the mark.
    fallbackShown_ = true;
    setState(now.copyWith({.isRecording = true, .isPaused = false, .recordingStartTime = wallNow()}));
  });
}

engine::Task<void> CallRecording::toggle() {
  const VoIPState now = state();
  log(std::string("toggleRecording called (recording=") + (now.isRecording ? "true" : "false") + " paused=" +
      (now.isPaused ? "true" : "false") + " auto=" + (now.isAutoRecording ? "true" : "false") + ")");
  if (now.isRecordingTogglePending) {
    log("toggleRecording BLOCKED — isRecordingTogglePending is true, ignoring tap");
    co_return;
  }
  // A recording the user started is stopped by the next tap, while an automatic one is only paused
  // and resumed.
  if (!now.isRecording) {
    (void)co_await start();
  } else if (!now.isAutoRecording) {
    co_await stop();
  } else if (now.isPaused) {
    co_await resume();
  } else {
    co_await pause();
  }
}

engine::Task<bool> CallRecording::start() {
  // Cleared first, so a code found after this call belongs to this attempt and not to an earlier
  // one.
  lastStartFailureCode_.reset();
  const std::optional<std::string> current = callId();
  if (!current || current->empty()) {
    log("startRecording SKIPPED — no currentCallId");
    co_return false;
  }
  if (state().isRecordingTogglePending) {
    log("startRecording SKIPPED — toggle pending");
    co_return false;
  }
  const std::string id = *current;
  log("startRecording called: " + id);
  // A later start or pause takes a new ticket, which makes this one stale and its answer void.
  const engine::LatestWins::Ticket request = requests_.begin();
  // Raised before the first wait, so a second tap during the request is refused.
  setState(state().copyWith({.isRecordingTogglePending = true}));
  const auto stillCurrent = [this, id, request] { return !disposed_ && callId() == id && request.current(); };
  // Read before the request, because a live event may end the pause while the answer is on its
  // way.
  const bool meetingResume = isMeetingRecorder() && state().isPaused;
  engine::Task<std::optional<nlohmann::json>> asking = askStart(id, request, meetingResume);
  // settle hands a failure back as a value, so the code below can treat it next to a normal
  // answer.
  const engine::JobOutcome<std::optional<nlohmann::json>> asked = co_await engine::settle(std::move(asking));
  if (asked.failed()) {
    warn("Error starting recording: " + callFailureKind(asked.error()));
    // If the call or request has changed, the pending flag may belong to the newer one and is left
    // as it is.
    if (stillCurrent()) {
      try {
        // Rethrown only to read the failure code; something that isn't a std::exception leaves the
        // code empty.
        std::rethrow_exception(asked.error());
      } catch (const std::exception& error) {
        lastStartFailureCode_ = recordingStartFailureCode(error);
      } catch (...) {
      }
      setState(state().copyWith({.isRecordingTogglePending = false}));
    }
    co_return false;
  }
  const std::optional<nlohmann::json>& answer = asked.value();
  // An empty answer means that askMeetingResume gave up because the recording's situation changed
  // while it waited.
  if (!answer || !stillCurrent()) co_return false;
  const std::string status = statusOf(*answer).value_or("");
  log("startRecording response: " + status);
  if (status == "ok" && meetingResume) {
    // The meeting recorder answers a resume with a plain "ok" and sends no "recording_started" for it.
    confirmStartedFor(id);
    co_return true;
  }
  if (status == "pending" || status == "ok") {
    const VoIPState now = state();
    // The live event can overtake this answer. The flag is then down already, and a timer would
    // wait for something that has come.
    if (now.isRecordingTogglePending && (!now.isRecording || now.isPaused)) startConfirmTimer();
    co_return true;
  }
  // These answers say that the recording already runs, so no event is awaited.
  if (status == "recording_started" || status == "recording_resumed" || status == "recording") {
    confirmStarted();
    co_return true;
  }
  // An answer that isn't recognised frees the toggle and counts as not started.
  setState(state().copyWith({.isRecordingTogglePending = false}));
  co_return false;
}

engine::Task<std::optional<nlohmann::json>> CallRecording::askStart(std::string callId,
                                                                    engine::LatestWins::Ticket request,
                                                                    bool meetingResume) {
  // Only the meeting path can end without an answer, hence the optional result; the plain request
  // gives an answer or throws.
  if (meetingResume) {
    engine::Task<std::optional<nlohmann::json>> resuming = askMeetingResume(std::move(callId), request);
    co_return co_await std::move(resuming);
  }
  engine::Task<nlohmann::json> triggering = api_->triggerRecording(std::move(callId));
  co_return co_await std::move(triggering);
}

engine::Task<void> CallRecording::pause() {
  const VoIPState now = state();
  if (!now.isRecording) {
    log("pauseRecording SKIPPED — not recording");
    co_return;
  }
  if (now.isRecordingTogglePending) {
    log("pauseRecording SKIPPED — toggle pending");
    co_return;
  }
  const std::optional<std::string> current = callId();
  if (!current) co_return;
  const std::string id = *current;
  log("pauseRecording called");
  // Taking a ticket also voids a start whose answer is still outstanding.
  const engine::LatestWins::Ticket request = requests_.begin();
  setState(now.copyWith({.isRecordingTogglePending = true}));
  const auto stillCurrent = [this, id, request] {
    // The isPaused test covers an event that confirmed the pause before the answer came; the
    // answer then has nothing to add.
    return !disposed_ && callId() == id && request.current() && !state().isPaused;
  };
  engine::Task<nlohmann::json> pausing = api_->pauseRecording(id);
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(pausing));
  if (!stillCurrent()) co_return;
  if (answer.failed()) {
    warn("Error pausing recording: " + callFailureKind(answer.error()));
    setState(state().copyWith({.isRecordingTogglePending = false}));
    co_return;
  }
  const std::string status = statusOf(answer.value()).value_or("");
  const bool meeting = isMeetingRecorder();
  // A plain "ok" is final only from the meeting recorder. For other calls it means accepted, so
  // the timer below waits for the live event.
  if (status == "paused" || status == "recording_stopped" || (status == "ok" && meeting)) {
    confirmPause();
  } else if (status == "ok" || status == "pending") {
    startConfirmTimer();
  } else {
    setState(state().copyWith({.isRecordingTogglePending = false}));
  }
}

engine::Task<void> CallRecording::resume() {
  log("resumeRecording (recorded before pause: " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(recordedBeforePause_).count()) + " s)");
  (void)co_await start();
}

engine::Task<void> CallRecording::stop() {
  const VoIPState now = state();
  if (!now.isRecording) {
    log("stopRecording SKIPPED — not recording");
    co_return;
  }
  if (now.isRecordingTogglePending) {
    log("stopRecording SKIPPED — toggle pending");
    co_return;
  }
  const std::optional<std::string> current = callId();
  // Without a call id there is nobody to ask, so the flags are simply lowered here.
  if (!current) {
    setState(now.copyWith({.isRecording = false, .isPaused = false}));
    co_return;
  }
  const std::string id = *current;
  log("stopRecording called");
  setState(now.copyWith({.isRecordingTogglePending = true}));
  engine::Task<nlohmann::json> stopping = api_->stopRecording(id);
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(stopping));
  if (answer.failed()) {
    // The user asked for the recording to end: the call stops showing it, whatever the service still does.
    warn("Error stopping recording: " + callFailureKind(answer.error()));
    // The call may have changed during the wait, and a new call's recording must not be cleared by
    // the old one's failure.
    if (!disposed_ && callId() == id) confirmStop();
    co_return;
  }
  if (disposed_ || callId() != id) co_return;
  const std::string status = statusOf(answer.value()).value_or("");
  if (status == "pending") {
    startConfirmTimer();
  } else if (status == "recording_stopped") {
    confirmStop();
  } else {
    // Other answers free the toggle but leave the recording shown.
    setState(state().copyWith({.isRecordingTogglePending = false}));
  }
}

engine::Task<std::optional<nlohmann::json>> CallRecording::askMeetingResume(
    std::string callId, engine::LatestWins::Ticket request) {
  // A resume that another call or request holds up for a moment is asked again after 1, 2 and 3 s, as long
  // as nothing else happened to the recording meanwhile.
  for (int retry = 1;; ++retry) {
    try {
      co_return co_await api_->triggerRecording(callId);
    } catch (const engine::CancelledError&) {
      throw;
    } catch (const std::exception& error) {
      // The bound is on retries, not requests: with three retries allowed, the fourth busy refusal
      // is passed on. Failures other than a busy refusal are passed on at once.
      if (retry > options_.meetingResumeRetries || !isRecordingBusyRefusal(error)) throw;
    }
    // The wait stands outside the handler because co_await is not allowed inside a catch block.
    log("Meeting recorder resume busy, retry " + std::to_string(retry));
    co_await engine::sleepFor(options_.meetingResumeStep * retry);
    // Read anew after the sleep. If an event has settled the resume, the pause or the pending flag
    // is gone, and asking again would be wrong.
    const VoIPState now = state();
    if (disposed_ || this->callId() != callId || !request.current() || !now.isPaused ||
        !now.isRecordingTogglePending)
      co_return std::nullopt;
  }
}

void CallRecording::onStarted(const live::RecordingStarted& event) { confirmStartedFor(event.rtcCallId); }

// Shared by the live event and the meeting recorder's "ok", so both pass the same check of the
// call.
void CallRecording::confirmStartedFor(const std::string& callId) {
  if (!isCurrent(callId)) {
    log("Call ID mismatch - ignoring");
    return;
  }
  confirm_.cancel();
  fallback_.cancel();
  const VoIPState now = state();
  // A recording that already runs must not go through confirmStarted again: that would begin a new
  // stretch and lose the time of the current one from the start time.
  if (!now.isRecording || now.isPaused || now.isRecordingTogglePending) {
    log("Recording confirmed via SSE");
    confirmStarted();
  } else {
    log("Recording already active — SSE is confirmation, skipping");
  }
}

void CallRecording::onStopped(const live::RecordingStopped& event) {
  if (!isCurrent(event.rtcCallId)) {
    log("Call ID mismatch - ignoring");
    return;
  }
  const VoIPState now = state();
  // An automatic recording is paused by the user's tap, so a stop reported for it is shown as a
  // pause that can be resumed.
  if (now.isAutoRecording && now.isRecording) {
    log("Recording pause confirmed via SSE");
    confirmPause();
    return;
  }
  log("Recording stop confirmed via SSE");
  confirmStop();
}

void CallRecording::onUnavailable(const live::RecordingUnavailable& event) {
  const auto checked = readSignalling<RecordingUnavailablePayload>("recording_unavailable", event.body);
  // An event that fails either reading is dropped before the notice or the state is touched.
  if (!checked) return;
  std::optional<RecordingUnavailableNotice> notice = RecordingUnavailableNotice::fromEvent(event.body);
  if (!notice) return;
  log("SSE recording_unavailable");
  // Copied out because the notice is moved into the provider on the next line.
  const std::string id = notice->callId;
  container_.read(recordingUnavailableProvider.notifier()).set(std::move(notice));
  // The notice is stored before this check, so it is there for the fallback timer if its call
  // becomes the current one later.
  if (!isCurrent(id)) return;
  fallback_.cancel();
  if (state().isAIOrRecordingCall) return;
  // Withdraws only an indicator that the fallback timer put up; a recording begun through
  // confirmStarted stays on show.
  if (fallbackShown_) {
    fallbackShown_ = false;
    segmentStart_.reset();
    recordedBeforePause_ = {};
    setState(state().copyWithNullRecordingStartTime().copyWith({.isRecording = false, .isPaused = false}));
  }
  // From here on the call counts as recorded by hand, so toggle starts and stops it instead of
  // pausing.
  setState(state().copyWith({.isAutoRecording = false}));
}

void CallRecording::dispose() {
  confirm_.cancel();
  fallback_.cancel();
  // Requests still waiting see this flag when they resume and leave the state alone.
  disposed_ = true;
}

}  // namespace velmora
