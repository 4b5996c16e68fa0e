#pragma once

// Asks first, then acts: shows the confirm dialog and calls `act` only when the user pressed its confirm
// button. A dismissed or cancelled dialog changes nothing. Run it as the screen's own task, so that it ends
// with the screen.
//
//   run(confirmThen(modal, {.title = t.jobsDetailCancelConfirmTitle(), ...}, [this] { act("cancel"); }),
//       "job cancel");
//   run(confirmDiscard(modal, t.commonDiscardChangesTitle(), t.jobsDiscardEditsBody(), [this] { ... }), ...);

#include <functional>
#include <string>

#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"

namespace velmora::jobs {

engine::Task<void> confirmThen(widgets::ModalContext modal, widgets::ConfirmDialog dialog,
                               std::function<void()> act);

// The question before unsaved work is dropped: "Discard" (destructive) or "Keep editing".
engine::Task<void> confirmDiscard(widgets::ModalContext modal, std::string title, std::string message,
                                  std::function<void()> discard);

}  // namespace velmora::jobs
