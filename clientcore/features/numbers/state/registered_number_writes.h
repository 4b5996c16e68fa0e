#pragma once

// RegisteredNumberWritesNotifier (registeredNumberWritesProvider): the registered numbers' requests, apart
// from the section and the dialogs that show them: a number's addition (a code sent by text, then the number
// added with it), its caller ID verification (a code by a call, then the number verified with it), its
// removal, and the service's side of a bought number's release, as the release dialogs' flows take it. Each
// request is the notifier's own work, so that one sent from a dialog or a section that goes before the
// answer still lands; each write that changes the list reloads the registered numbers
// (registeredNumbersProvider) there. Every failure is the request's own and is thrown.
//
//   engine::Task<void> adding = ref.read(registeredNumberWritesProvider.notifier()).add(code, "US", "",
//   e164); engine::JobOutcome<void> added = co_await engine::settle(std::move(adding));

#include <memory>
#include <string>

#include "clientcore/features/numbers/state/number_release_flows.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::numbers {

// Nothing of its own to show: the list it changes is registeredNumbersProvider's.
struct RegisteredNumberWritesState {
  bool operator==(const RegisteredNumberWritesState&) const = default;
};

class RegisteredNumberWritesNotifier : public engine::Notifier<RegisteredNumberWritesState> {
 public:
  explicit RegisteredNumberWritesNotifier(engine::Ref ref);

  engine::Task<void> sendCode(std::string phoneE164);
  engine::Task<void> add(std::string code, std::string country, std::string label, std::string phoneE164);
  // Has the service call the number with a code; again for "Resend".
  engine::Task<void> startCallerIdVerification(std::string number);
  // Verifies the number with the code and reloads the list; whether the voice recognition onboarding is to
  // open next: this is the account's first number it may call out from and it has not been through it.
  engine::Task<bool> completeCallerIdVerification(std::string number, std::string code);
  engine::Task<void> remove(std::string number);

  // Confirms the release schedule shown under `requestId`, then reloads the list.
  engine::Task<NumberReleaseSchedule> confirmRelease(NumberReleaseTarget target, NumberReleaseSchedule shown,
                                                     std::string requestId);

  // The release dialogs' requests, on the process's API client; the confirmation is confirmRelease of the
  // provider's notifier at the time.
  NumberReleaseStatusFlow::Status releaseStatus() const;
  NumberReleaseScheduleFlow::Preview releasePreview() const;
  NumberReleaseScheduleFlow::Confirm releaseConfirm();

 private:
  engine::Task<void> adding(std::string code, std::string country, std::string label, std::string phoneE164);
  engine::Task<bool> completing(std::string number, std::string code);
  engine::Task<void> removing(std::string number);
  engine::Task<NumberReleaseSchedule> confirming(NumberReleaseTarget target, NumberReleaseSchedule shown,
                                                 std::string requestId);

  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProvider<RegisteredNumberWritesNotifier> registeredNumberWritesProvider{
    "registeredNumberWritesProvider", engine::autoDispose};

}  // namespace velmora::numbers
