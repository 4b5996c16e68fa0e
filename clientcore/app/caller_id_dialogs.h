#pragma once

// The root's two caller-id dialogs, shown when a telephone call did not start for want of a caller id (the
// softphone raised its no-caller-id flag):
//
// - the refused-caller-id dialog, when the call start refused a particular id
// (refusedCallerIdChoiceProvider):
//   "Caller ID not available", the number formatted and isolated left to right inside the text, and "Choose
//   caller ID", which opens the phone tab;
// - otherwise the no-caller-id dialog: when the registered numbers are loaded and one of them is blocked for
//   prepaid calls, "Your verified numbers can't be used as caller ID yet", else "No verified phone number";
//   its confirm button opens the number selection.
//
// Closing either lowers the softphone's flag and forgets the refused id. VelmoraApp shows them; each call
// opens its dialog at once and the task ends when it closes.

#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora {

engine::Task<void> showNoCallerIdDialog(widgets::ModalContext context, engine::ProviderContainer& container,
                                        engine::Router& router);

engine::Task<void> showRefusedCallerIdDialog(widgets::ModalContext context,
                                             engine::ProviderContainer& container, engine::Router& router,
                                             std::string callerId);

}  // namespace velmora
