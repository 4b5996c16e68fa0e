/*
 * Runs the registered numbers' writes as work owned by a notifier, over one API client taken at
 * construction. A public write builds its task and hands it to runOwnWork with a label: sending a
 * code and starting a verification pass the bare request, while the writes that change the list go
 * through private coroutines that await the request and then invalidate registeredNumbersProvider.
 * Completing a verification also looks at the list and the profile before that reload, to answer
 * whether onboarding comes next. The release callables either hold the client or come back through
 * the provider to confirmRelease.
 */
#include "clientcore/features/numbers/state/registered_number_writes.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/numbers/api/numbers_requests.h"

namespace velmora::numbers {

// Reads the client through this->ref(), because the parameter ref has already been moved into the
// base by the time api_ is initialized.
RegisteredNumberWritesNotifier::RegisteredNumberWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), RegisteredNumberWritesState{}), api_(this->ref().read(apiClientProvider)) {}

engine::Task<void> RegisteredNumberWritesNotifier::sendCode(std::string phoneE164) {
  return runOwnWork(requestVerificationCode(api_, std::move(phoneE164)), "send number code");
}

engine::Task<void> RegisteredNumberWritesNotifier::add(std::string code, std::string country,
                                                       std::string label, std::string phoneE164) {
  return runOwnWork(adding(std::move(code), std::move(country), std::move(label), std::move(phoneE164)),
                    "add number");
}

engine::Task<void> RegisteredNumberWritesNotifier::startCallerIdVerification(std::string number) {
  return runOwnWork(requestOutboundVerification(api_, std::move(number)), "start caller ID verification");
}

engine::Task<bool> RegisteredNumberWritesNotifier::completeCallerIdVerification(std::string number,
                                                                                std::string code) {
  return runOwnWork(completing(std::move(number), std::move(code)), "complete caller ID verification");
}

engine::Task<void> RegisteredNumberWritesNotifier::remove(std::string number) {
  return runOwnWork(removing(std::move(number)), "remove number");
}

engine::Task<void> RegisteredNumberWritesNotifier::adding(std::string code, std::string country,
                                                          std::string label, std::string phoneE164) {
  engine::Task<void> registering =
      registerNumber(api_, std::move(code), std::move(country), std::move(label), std::move(phoneE164));
  co_await std::move(registering);
  // Uses the notifier after the await, so the notifier must still exist then; add therefore runs
  // this coroutine as the notifier's own work.
  ref().invalidate(registeredNumbersProvider);
}

engine::Task<bool> RegisteredNumberWritesNotifier::completing(std::string number, std::string code) {
  engine::Task<void> verifying = completeOutboundVerification(api_, std::move(number), std::move(code));
  co_await std::move(verifying);
  // The list as it was before this verification tells whether it is the first number to call out from.
  bool eligibleBefore = false;
  // Read before the invalidate below, which would drop the list this comparison needs. A list that
  // has not loaded has no value here and counts as having no eligible number.
  const engine::AsyncValue<RegisteredNumbersData> loaded = ref().read(registeredNumbersProvider);
  if (const RegisteredNumbersData* numbers = loaded.valueOrNull()) {
    for (const ProfileRegisteredNumber& entry : numbers->registeredNumbers) {
      eligibleBefore = eligibleBefore || entry.isOutboundEligible();
    }
  }
  const engine::AsyncValue<BasicProfile> profileValue = ref().read(profileProvider);
  const BasicProfile* profile = profileValue.valueOrNull();
  // A profile that has not loaded counts as not onboarded.
  const bool onboarded = profile && profile->voiceRecognitionOnboardingCompleted;
  ref().invalidate(registeredNumbersProvider);
  // With no eligible entry before and onboarding not completed this is true; a single eligible
  // entry, or a completed onboarding, makes it false.
  co_return !eligibleBefore && !onboarded;
}

engine::Task<void> RegisteredNumberWritesNotifier::removing(std::string number) {
  engine::Task<void> removal = deleteNumber(api_, std::move(number));
  co_await std::move(removal);
  ref().invalidate(registeredNumbersProvider);
}

NumberReleaseStatusFlow::Status RegisteredNumberWritesNotifier::releaseStatus() const {
  // Captures the client and not this, so the callable keeps working after the notifier is gone.
  return [api = api_](NumberReleaseTarget which) { return numberRelease(api, std::move(which)); };
}

NumberReleaseScheduleFlow::Preview RegisteredNumberWritesNotifier::releasePreview() const {
  return [api = api_](NumberReleaseTarget which) { return numberReleaseSchedule(api, std::move(which)); };
}

engine::Task<NumberReleaseSchedule> RegisteredNumberWritesNotifier::confirmRelease(
    NumberReleaseTarget target, NumberReleaseSchedule shown, std::string requestId) {
  return runOwnWork(confirming(std::move(target), std::move(shown), std::move(requestId)),
                    "schedule release");
}

engine::Task<NumberReleaseSchedule> RegisteredNumberWritesNotifier::confirming(NumberReleaseTarget target,
                                                                               NumberReleaseSchedule shown,
                                                                               std::string requestId) {
  engine::Task<NumberReleaseSchedule> scheduling =
      scheduleNumberRelease(api_, std::move(target), std::move(shown), std::move(requestId));
  // The service's answer is kept and returned, so the caller gets the confirmed schedule and not
  // the one it showed. A refusal throws here and the list is not reloaded.
  NumberReleaseSchedule confirmed = co_await std::move(scheduling);
  ref().invalidate(registeredNumbersProvider);
  co_return confirmed;
}

// The callable holds a plain pointer to the container and none to this notifier, so the container
// must outlive it.
NumberReleaseScheduleFlow::Confirm RegisteredNumberWritesNotifier::releaseConfirm() {
  // The dialog may outlive this notifier (nothing else watches it): each confirmation reads the current one.
  return [container = &ref().container()](NumberReleaseTarget which, NumberReleaseSchedule shown,
                                          std::string requestId) {
    return container->read(registeredNumberWritesProvider.notifier())
        .confirmRelease(std::move(which), std::move(shown), std::move(requestId));
  };
}

}  // namespace velmora::numbers
