#pragma once

// The question asked when the service refuses a job call outside the recipient's calling hours: "Call
// outside calling hours?" with the recipient's local time when the service gave one; "Call anyway" or
// "Cancel". The confirm function of runWithCallingWindowConfirm (calling_window_prompt.h) for the job
// screens.
//
//   co_await runWithCallingWindowConfirm<bool>(
//       [modal, texts](const CallingWindowPrompt& p) { return confirmCallOutsideHours(modal, texts, p); },
//       send);

#include <memory>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "engine/async/task.h"

namespace velmora::jobs {

engine::Task<bool> confirmCallOutsideHours(widgets::ModalContext modal,
                                           std::shared_ptr<const AppLocalizations> texts,
                                           CallingWindowPrompt prompt);

}  // namespace velmora::jobs
