#pragma once

// The job detail's two pickers: the date and time of a call (a recipient's new call time, the edit form's
// start), and the place the results export is saved to.
//
//   std::optional<utils::UtcInstant> at = co_await pickCallTime(modal, t.jobsTargetChangeCallTime(),
//   planned); bool saved = co_await saveJobExport(selector, t.jobsExportButton(), name, csv);

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/platform/file_selector.h"

namespace velmora::jobs {

// From now to a year on, opening at `initial`, else an hour ahead. The time chosen; none when dismissed.
engine::Task<std::optional<utils::UtcInstant>> pickCallTime(widgets::ModalContext modal, std::string title,
                                                            std::optional<utils::UtcInstant> initial);
// Asks where to save the CSV text under `name` and writes it there, off the main loop and straight where the
// user chose. False when no place was chosen; the dialog's or the write's failure is thrown.
engine::Task<bool> saveJobExport(std::shared_ptr<engine::platform::FileSelector> selector, std::string title,
                                 std::string name, std::string csv);

}  // namespace velmora::jobs
