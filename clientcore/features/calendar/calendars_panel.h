#pragma once

// The calendars panel: the user's calendars with their colours; a calendar's row shows or hides it (showing
// only that one when all are shown, all again when it was the only one), its colour button picks one of the
// palette's colours, "Show all" shows every calendar, and "New calendar" creates one. Changes show at once
// and go back with a notice when the service refuses.

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

engine::Task<void> showCalendarsPanel(const widgets::ModalContext& modal,
                                      engine::ProviderContainer& container);

}  // namespace velmora::calendar
