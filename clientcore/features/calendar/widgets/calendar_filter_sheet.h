#pragma once

// The calendar's filter sheet: all calendars, or one calendar's items only (loaded from the service by
// category). The current choice is checked; a choice is set on the calendar at once.

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

engine::Task<void> showCalendarFilterSheet(const widgets::ModalContext& modal,
                                           engine::ProviderContainer& container);

}  // namespace velmora::calendar
