/*
 * Runs a recorder launch as one coroutine: a flag that turns a second launch away, a chain of
 * awaited steps, and one place where a failure is logged and perhaps reported.
 */
#include "clientcore/features/onboarding/state/meeting_recorder_launch.h"

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/settle.h"

namespace velmora::onboarding {

namespace detail {

engine::Task<void> noCallEngine(bool) {
  throw StateError("No call engine is available to record a meeting");
  // Not reached, but it makes the function a coroutine, so the StateError travels in the task.
  co_return;
}

}  // namespace detail

engine::Task<void> RecorderLaunch::run(MeetingRecorderSteps steps, bool computerAudio) {
  if (inFlight_) co_return;
  inFlight_ = true;
  // Made after the early return above, so a refused call does not clear the running launch's flag.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{inFlight_};
  auto mounted = [&] { return !steps.mounted || steps.mounted(); };
  if (!mounted()) co_return;
  auto body = [&]() -> engine::Task<void> {
    if (!co_await steps.checkReady()) co_return;
    if (!mounted()) co_return;
    if (!co_await steps.acceptResponsibility() || !mounted()) co_return;
    if (steps.microphoneGranted && !co_await steps.microphoneGranted()) co_return;
    if (!mounted()) co_return;
    co_await steps.startRecording(computerAudio);
  };
  // body uses steps and mounted by reference; both live in this frame, which waits here until body
  // ends.
  engine::JobOutcome<void> outcome = co_await engine::settle(body());
  if (!outcome.failed()) co_return;
  devWarn("Failed to start the meeting recorder", "MeetingRecorder", nullptr,
          engine::describeException(outcome.error()));
  // A failure is logged even when the view has gone; reporting needs the view.
  if (mounted() && callStartErrorNeedsOwnMessage(outcome.error()) && steps.reportFailure) {
    steps.reportFailure(outcome.error());
  }
}

}  // namespace velmora::onboarding
