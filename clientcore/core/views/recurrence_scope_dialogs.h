#pragma once

// The question which occurrences of a recurring event a change or a delete concerns: the edit form (this
// event, this and following, all), the plain delete form (the same, "Includes past events" under the last)
// and the contextual delete of the actions screen and the calendar (from a series header only this event or
// all, with the occurrence's date under the first). Each completes with the chosen scope, or nothing when
// the user cancels or dismisses it; the caller sends it as update_scope or delete_scope.

#include <optional>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"

namespace velmora::widgets {

engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceEditScope(const ModalContext& context);
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceDeleteScopePlain(const ModalContext& context);
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceDeleteScope(const ModalContext& context,
                                                                           RecurrenceDeleteContext deleting);

}  // namespace velmora::widgets
