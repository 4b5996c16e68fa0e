#pragma once

// The event sheet: a new event on a date (09:00, one hour) or an existing one, with its title, date, time,
// length, calendar, location, meeting link, description and attendees. Saving sends the event and closes
// with `changed`; a failed save keeps the sheet open with the user's edits and says why. Deleting asks first
// and removes the event (and what the service deleted with it) from the calendar at once. An occurrence of
// a series offers "View series", which closes with the series' master record for the caller to open.
// A meeting link opens only when it is https with a host.

#include <memory>
#include <optional>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/activity/calendar/records/calendar_records.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

struct EventSheetResult {
  bool changed = false;
  std::shared_ptr<const CalendarSource> series;
};

engine::Task<EventSheetResult> showCalendarEventDetailSheet(const widgets::ModalContext& modal,
                                                            engine::ProviderContainer& container,
                                                            std::shared_ptr<const CalendarSource> event,
                                                            std::optional<i18n::LocalDate> date);

// The filter sheet: all calendars, or one calendar's items only (loaded from the service by category).
engine::Task<void> showCalendarFilterSheet(const widgets::ModalContext& modal,
                                           engine::ProviderContainer& container);

}  // namespace velmora::calendar
