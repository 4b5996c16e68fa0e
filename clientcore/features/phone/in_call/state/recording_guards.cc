/*
 * Takes a recording from the consent check to the softphone's start and reduces the result to one
 * of three outcomes. The consent notifier is asked first, and the screen only when it answers
 * false, which includes a profile that could not be loaded. The guard stores no consent itself: a
 * true answer from the screen is enough to go on.
 */
#include "clientcore/features/phone/in_call/state/recording_guards.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/phone/in_call/state/recording_consent_notifier.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::phone {

std::string_view toString(InCallGuardOutcome outcome) {
  switch (outcome) {
    case InCallGuardOutcome::done:
      return "InCallGuardOutcome.done";
    case InCallGuardOutcome::cancelled:
      return "InCallGuardOutcome.cancelled";
    case InCallGuardOutcome::failed:
      return "InCallGuardOutcome.failed";
  }
  return "InCallGuardOutcome.failed";
}

bool holdsRecordingResponsibility(const BasicProfile& profile) {
  const auto found = profile.consents.find(kRecordingResponsibilityConsent);
  // A withdrawn consent can still have its entry in the map, so finding the key is not enough.
  return found != profile.consents.end() && !found->second.version.empty() && !found->second.withdrawnAt;
}

// voip and askConsent are taken by value and live in the coroutine across its waits; container is
// a reference the caller must keep alive.
engine::Task<InCallGuardOutcome> guardedRecordingStart(std::shared_ptr<VoIPService> voip,
                                                       engine::ProviderContainer& container,
                                                       RecordingConsentRequest askConsent) {
  engine::Task<bool> checking = container.read(recordingConsentProvider.notifier()).held();
  const bool consented = co_await std::move(checking);
  if (!consented) {
    engine::Task<bool> asking = askConsent();
    const bool accepted = co_await std::move(asking);
    if (!accepted) co_return InCallGuardOutcome::cancelled;
  }
  engine::Task<bool> starting = voip->startRecording();
  const engine::JobOutcome<bool> started = co_await engine::settle(std::move(starting));
  if (started.failed()) {
    devWarn("Recording start failed", "InCallRecordingGuards", nullptr,
            engine::describeException(started.error()));
    co_return InCallGuardOutcome::failed;
  }
  // A refusal comes back as false without an exception, so it gives failed with no warning logged.
  co_return started.value() ? InCallGuardOutcome::done : InCallGuardOutcome::failed;
}

}  // namespace velmora::phone
