/*
 * Runs an action behind a confirm dialog; confirmDiscard is confirmThen with the wording for
 * dropping unsaved work.
 */
#include "clientcore/features/jobs/widgets/confirm_then.h"

#include <utility>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

// `act` is held by value in the coroutine frame, so it is still there when the answer arrives.
engine::Task<void> confirmThen(widgets::ModalContext modal, widgets::ConfirmDialog dialog,
                               std::function<void()> act) {
  engine::Task<bool> asking = widgets::showAppConfirmDialog(modal, std::move(dialog));
  if (co_await std::move(asking)) act();
}

engine::Task<void> confirmDiscard(widgets::ModalContext modal, std::string title, std::string message,
                                  std::function<void()> discard) {
  // This function is not a coroutine: the labels are read from `modal` at once, before the task is
  // returned.
  const AppLocalizations& t = *modal.texts;
  return confirmThen(modal,
                     {.title = std::move(title),
                      .message = std::move(message),
                      .confirmLabel = t.commonDiscard(),
                      .destructive = true,
                      .cancelText = t.commonKeepEditing()},
                     std::move(discard));
}

}  // namespace velmora::jobs
