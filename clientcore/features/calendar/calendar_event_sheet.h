#pragma once

// The event sheet: a new event on a date (09:00, one hour) or an existing one, with its title, date, time,
// length, calendar, location, meeting link, description and attendees. Saving sends the event and closes
// with `changed`; a failed save keeps the sheet open with the user's edits and says why. Deleting asks first
// and removes the event (and what the service deleted with it) from the calendar at once. An occurrence of
// a series offers "View series", which closes with the series' master record for the caller to open.
// A meeting link opens only when it is https with a host.

#include <any>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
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

// The sheet as the transcript's tool rows open it (widgets::ToolItemSheets::eventSheet): the event's object
// in, the saved event's object (or the series' master) out, nothing when it closed another way. An object
// that cannot be read opens nothing and is logged.
std::function<engine::Task<std::optional<nlohmann::json>>(const widgets::ModalContext&, nlohmann::json)>
toolItemEventSheet(engine::ProviderContainer& container);

// A new event from the quick actions, for the bound call: true once saved, nothing when dismissed.
engine::Task<std::optional<std::any>> openQuickActionEventSheet(engine::ProviderContainer& container,
                                                                widgets::ModalContext modal,
                                                                std::optional<std::string> callSid);

// The filter sheet: all calendars, or one calendar's items only (loaded from the service by category).
engine::Task<void> showCalendarFilterSheet(const widgets::ModalContext& modal,
                                           engine::ProviderContainer& container);

}  // namespace velmora::calendar
