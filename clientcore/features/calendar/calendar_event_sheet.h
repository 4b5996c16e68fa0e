#pragma once

// The event sheet: a new event on a date (09:00, one hour) or an existing one, with its title, date, time,
// length, calendar, location, meeting link, description and attendees. Saving sends the event and closes
// with `changed`; a failed save keeps the sheet open with the user's edits and says why. Deleting asks first
// and removes the event (and what the service deleted with it) from the calendar at once. An occurrence of
// a series offers "View series", which closes with the series' master record for the caller to open.
// A meeting link opens only when it is https with a host. Each section is a widget of widgets/ (event_when_,
// event_recurrence_, event_attendees_, event_reminders_section, event_meeting_link); the sheet's requests are
// the calendar's (CalendarNotifier: the save, the delete, the series' master) and the event's reminders'
// (EventRemindersNotifier).

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace Gtk {
class Widget;
}

namespace velmora::calendar {

struct EventSheetResult {
  bool changed = false;                          // saved or deleted
  std::shared_ptr<const CalendarSource> saved;   // the event as saved
  std::shared_ptr<const CalendarSource> series;  // "View series": the series' master
};

// The form itself, for a detail pane beside a list: in place of closing it calls its host's callbacks (after
// the current event, so the host may destroy it then). With `onClose` it has a heading and a close button
// that asks before edits are dropped.
struct EventSheetCallbacks {
  std::function<void(std::shared_ptr<const CalendarSource>)> onSaved;
  std::function<void(std::vector<std::string>)> onDeleted;  // the ids the service deleted
  std::function<void()> onClose;
  std::function<void(std::shared_ptr<const CalendarSource>)> onOpenSeries;
};
Gtk::Widget* makeCalendarEventDetailSheetContent(const widgets::ModalContext& modal,
                                                 engine::ProviderContainer& container,
                                                 std::shared_ptr<const CalendarSource> event,
                                                 EventSheetCallbacks callbacks);

// `callSid` ties a new event to the call it was made from.
engine::Task<EventSheetResult> showCalendarEventDetailSheet(
    const widgets::ModalContext& modal, engine::ProviderContainer& container,
    std::shared_ptr<const CalendarSource> event, std::optional<i18n::LocalDate> date,
    std::optional<std::string> callSid = std::nullopt);

// A new event from the quick actions, for the bound call: true once saved, nothing when dismissed.
engine::Task<std::optional<std::any>> openQuickActionEventSheet(engine::ProviderContainer& container,
                                                                widgets::ModalContext modal,
                                                                std::optional<std::string> callSid);

}  // namespace velmora::calendar
