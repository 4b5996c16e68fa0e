#pragma once

// The registered numbers' requests, apart from the section and the dialogs that show them: a number's
// addition (a code sent by text, then the number added with it), its caller ID verification (a code by a
// call, then the number verified with it), its removal, and the service's side of a bought number's
// release, as the release dialogs' flows take it. Each write that changes the list reloads the registered
// numbers (registeredNumbersProvider); every failure is the request's own.
//
//   engine::Task<void> sending = sendNumberCode(container, "+14155550123");
//   co_await std::move(sending);

#include <string>

#include "clientcore/features/numbers/state/number_release_flows.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::numbers {

engine::Task<void> sendNumberCode(engine::ProviderContainer& container, std::string phoneE164);
engine::Task<void> addRegisteredNumber(engine::ProviderContainer& container, std::string code,
                                       std::string country, std::string label, std::string phoneE164);
// Has the service call the number with a code; again for "Resend".
engine::Task<void> startCallerIdVerification(engine::ProviderContainer& container, std::string number);
// Does not reload the list: the dialog compares the list as it was first.
engine::Task<void> completeCallerIdVerification(engine::ProviderContainer& container, std::string number,
                                                std::string code);
engine::Task<void> removeRegisteredNumber(engine::ProviderContainer& container, std::string number);

// The release dialogs' requests, on the process's API client.
NumberReleaseStatusFlow::Status numberReleaseStatus(engine::ProviderContainer& container);
NumberReleaseScheduleFlow::Preview numberReleasePreview(engine::ProviderContainer& container);
NumberReleaseScheduleFlow::Confirm numberReleaseConfirm(engine::ProviderContainer& container);

}  // namespace velmora::numbers
