/*
 * Fills the confirm dialog with the calling-hours question, built from the localizations and the
 * prompt, and returns the user's answer as a bool.
 */
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"

#include <utility>

#include "clientcore/core/widgets/app_dialogs.h"

namespace velmora::jobs {

// The parameters are taken by value because a coroutine keeps them in its frame; `t` refers into
// `texts`, which therefore stays alive across the await.
engine::Task<bool> confirmCallOutsideHours(widgets::ModalContext modal,
                                           std::shared_ptr<const AppLocalizations> texts,
                                           CallingWindowPrompt prompt) {
  const AppLocalizations& t = *texts;
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal, {.title = t.jobsCallingWindowConfirmTitle(),
                                            .message = callingWindowConfirmMessage(t, prompt),
                                            .confirmLabel = t.jobsCallingWindowConfirmAction(),
                                            .destructive = false,
                                            .cancelText = t.commonCancel()});
  co_return co_await std::move(asking);
}

}  // namespace velmora::jobs
