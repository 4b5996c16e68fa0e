#pragma once

// The sheets and dialogs of the actions screen: the filter sheet (one category, one contact or one due-date
// condition), the jobs filter sheet, the category picker of a move, and the question which occurrences of a
// recurring event a delete concerns. Each opens at once and completes with what the user chose, or nothing
// when the sheet was closed without a choice.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/providers/actions_filter.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::activity {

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

// The contact of an item: "Personal" first when none of the known contacts (actionsEventsActorsProvider) is
// the personal one, then each of them as `contactLabel` reads it (a saved contact's name over its number);
// `current` checked; `title` heads the sheet. Completes with the contact's text as items store it.
engine::Task<std::optional<std::string>> showContactPicker(const widgets::ModalContext& context,
                                                           engine::Ref ref, std::string title,
                                                           std::string current, ContactNameResolver resolver);

// The scope of deleting one occurrence (or, from a series header, the series) of a recurring event.
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceDeleteScope(
    const widgets::ModalContext& context, RecurrenceDeleteContext deleting);

}  // namespace velmora::activity
