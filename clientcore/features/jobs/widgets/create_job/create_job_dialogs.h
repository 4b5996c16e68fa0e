#pragma once

// The create-job wizard's two pickers, each shown over the window until the user answers: the date and time
// to call at, and the caller id among the numbers the account may show.
//
//   std::optional<utils::UtcInstant> at = co_await pickJobSchedule(modal, texts, draft.scheduledAt);
//   std::optional<std::string> caller = co_await chooseJobCallerId(modal, texts, block, draft.callerId);

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/jobs/state/job_caller_id.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::jobs {

// The time picked (from now to a year on, starting at `current` or the next hour); none when dismissed.
engine::Task<std::optional<utils::UtcInstant>> pickJobSchedule(widgets::ModalContext modal,
                                                               std::shared_ptr<const AppLocalizations> texts,
                                                               std::optional<utils::UtcInstant> current);
// The number chosen, "" for automatic; none when dismissed. The verified numbers a prepaid call refuses are
// listed below, disabled, so that the user knows why they are missing.
engine::Task<std::optional<std::string>> chooseJobCallerId(widgets::ModalContext modal,
                                                           std::shared_ptr<const AppLocalizations> texts,
                                                           CallerIdBlock block,
                                                           std::optional<std::string> current);

}  // namespace velmora::jobs
