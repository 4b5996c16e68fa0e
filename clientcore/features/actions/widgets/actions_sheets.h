#pragma once

// The sheets of the actions screen: the filter sheet (one category, one contact or one due-date condition),
// the jobs filter sheet and the category picker of a move (their rows: choice_sheet_rows.h; the contact
// picker of the forms and the question which occurrences of a recurring event a delete concerns are shared
// views, contact_picker.h and recurrence_scope_dialogs.h). Each opens at once and completes with what the
// user chose, or nothing when the sheet was closed without a choice.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/providers/actions_filter.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::actions {

// The filter that replaces the current one (the empty filter for Clear or for the chosen chip again).
engine::Task<std::optional<ActionsFilter>> showActionsFilterSheet(const widgets::ModalContext& context,
                                                                  engine::Ref ref, ActionsFilter current);

// The job status to show: "" for all jobs.
engine::Task<std::optional<std::string>> showJobsFilterSheet(const widgets::ModalContext& context,
                                                             std::optional<std::string> current);

// One of `categories` (the stored names), with `current` checked; `title` heads the sheet.
engine::Task<std::optional<std::string>> showCategoryPicker(const widgets::ModalContext& context,
                                                            std::string title,
                                                            const std::vector<std::string>& categories,
                                                            std::optional<std::string> current);

}  // namespace velmora::actions
