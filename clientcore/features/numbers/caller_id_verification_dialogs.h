#pragma once

// Adding a caller-id number and verifying it for outbound calls, both proved by texted codes:
//
//   showAddNumberSheet          the sheet that texts a code to the typed number (entry step) and adds the
//                               number with the code and a label (code step). True once the number was
//                               added; the registered numbers are fetched again before it closes.
//   showVerificationCodeDialog  the dialog that completes the outbound verification of `number` with the
//                               texted code, and sends a new one on request. It cannot be dismissed by a
//                               press beside it. Nothing when cancelled; after a verification, whether the
//                               voice recognition onboarding should follow (no number was eligible as a
//                               caller id before, and the onboarding is not completed).
//
// The service judges the numbers and codes: its refusal is shown inline (nothing for a 401, which the
// sign-in handling answers), and the entered texts stay for another try.

#include <optional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::numbers {

struct OutboundVerified {
  bool openVoiceRecognitionOnboarding = false;
};

engine::Task<bool> showAddNumberSheet(widgets::ModalContext context, engine::ProviderContainer& container);

engine::Task<std::optional<OutboundVerified>> showVerificationCodeDialog(widgets::ModalContext context,
                                                                         engine::ProviderContainer& container,
                                                                         std::string number);

}  // namespace velmora::numbers
