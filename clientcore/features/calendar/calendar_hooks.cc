/*
 * Wraps the calendar's event sheet and form as callbacks that other features can hold. Records
 * cross in both directions: the caller's record is read into a CalendarSource before anything
 * opens, and a saved event or a series' master is turned back on the way out. Both conversions may
 * throw, so each runs in a try block, and a failure is logged and becomes an empty result instead
 * of reaching the caller. The hooks of withEventViews ask for the container when they run and do
 * nothing without one, while toolItemEventSheet keeps a pointer to the container it was given.
 */
#include "clientcore/features/calendar/calendar_hooks.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/calendar/calendar_event_sheet.h"
#include "clientcore/features/calendar/records/calendar_source_exchange.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {
namespace {

// The calendar's record of an event the other features hold as an ActionResponse, or null (logged).
std::shared_ptr<const CalendarSource> eventOf(const ActionResponse& event, const std::string& notShown) {
  // Turning the throw into null leaves callers one pointer to test. The error text is appended
  // straight to `notShown`, so that string has to end with its own separator.
  try {
    return std::make_shared<const CalendarSource>(calendarSourceOf(event));
  } catch (const std::exception& error) {
    devWarn(notShown + error.what(), CalendarNotifier::kLogName);
    return nullptr;
  }
}

// A series' master as the other features hold it, or nothing (logged).
std::optional<ActionResponse> recordOf(const CalendarSource& master) {
  try {
    return actionResponseOf(master);
  } catch (const std::exception& error) {
    devWarn(std::string("A series that cannot be read is not shown: ") + error.what(),
            CalendarNotifier::kLogName);
    return std::nullopt;
  }
}

}  // namespace

widgets::ActionItemViews withEventViews(widgets::ActionItemViews views, widgets::ContainerOf container) {
  views.eventSheet = [container](
                         const widgets::ModalContext& context, std::optional<ActionResponse> event,
                         std::optional<std::string> callSid) -> engine::Task<widgets::EventSheetOutcome> {
    engine::ProviderContainer* held = container();
    if (!held) co_return widgets::EventSheetOutcome{};
    std::shared_ptr<const CalendarSource> source;
    // No event at all is a valid request: `source` stays null and the sheet opens for a new event.
    // An event that was given but cannot be read must return here, or the same null would open an
    // empty new event in its place.
    if (event) {
      source = eventOf(*event, "An event that cannot be read is not shown: ");
      if (!source) co_return widgets::EventSheetOutcome{};
    }
    engine::Task<EventSheetResult> sheet =
        showCalendarEventDetailSheet(context, *held, source, std::nullopt, std::move(callSid));
    const EventSheetResult result = co_await std::move(sheet);
    widgets::EventSheetOutcome outcome{.changed = result.changed};
    // An unreadable master only leaves `series` empty; `changed` is still reported.
    if (result.series) outcome.series = recordOf(*result.series);
    co_return outcome;
  };
  views.eventForm = [container](const widgets::ModalContext& context, ActionResponse event,
                                widgets::ItemFormCallbacks callbacks) -> Gtk::Widget* {
    engine::ProviderContainer* held = container();
    if (!held) return nullptr;
    std::shared_ptr<const CalendarSource> source =
        eventOf(event, "A selected event that cannot be read is not shown: ");
    if (!source) return nullptr;
    // `onDeleted` and `onClose` are handed on unwrapped, so an empty one stays empty. That matters
    // for `onClose`, whose presence gives the form its heading and close button.
    return makeCalendarEventDetailSheetContent(
        context, *held, std::move(source),
        EventSheetCallbacks{
            .onSaved =
                [onSaved = std::move(callbacks.onSaved)](std::shared_ptr<const CalendarSource>) {
                  // Calling an empty std::function throws, and this wrapper is set even when the
                  // host gave no callback.
                  if (onSaved) onSaved();
                },
            .onDeleted = std::move(callbacks.onDeleted),
            .onClose = std::move(callbacks.onClose),
            .onOpenSeries =
                [onOpenSeries =
                     std::move(callbacks.onOpenSeries)](std::shared_ptr<const CalendarSource> master) {
                  if (!onOpenSeries || !master) return;
                  if (std::optional<ActionResponse> record = recordOf(*master))
                    onOpenSeries(std::move(*record));
                }});
  };
  views.refreshCalendar = [container] {
    if (engine::ProviderContainer* held = container())
      engine::spawn(held->read(calendarProvider.notifier()).refresh(), "calendar refresh");
  };
  views.removeFromCalendar = [container](const std::vector<std::string>& ids) {
    if (engine::ProviderContainer* held = container())
      held->read(calendarProvider.notifier()).applyServerRemoval(ids);
  };
  return views;
}

std::function<engine::Task<std::optional<ToolItem>>(const widgets::ModalContext&, ToolItem)>
toolItemEventSheet(engine::ProviderContainer& container) {
  // Held as a pointer, so the container must outlive the returned function and its running sheets.
  engine::ProviderContainer* c = &container;
  return [c](const widgets::ModalContext& modal, ToolItem item) -> engine::Task<std::optional<ToolItem>> {
    // The coroutine is an inner lambda without captures because a coroutine frame keeps copies of
    // its by-value parameters but not of a closure's captures. The sheet can thus go on after the
    // outer function object is gone.
    return [](engine::ProviderContainer* c, widgets::ModalContext modal,
              ToolItem item) -> engine::Task<std::optional<ToolItem>> {
      std::shared_ptr<const CalendarSource> event;
      try {
        event = std::make_shared<const CalendarSource>(calendarSourceOf(item));
      } catch (const std::exception& error) {
        devWarn(std::string("Calendar: an event that cannot be read was not opened: ") + error.what(),
                CalendarNotifier::kLogName);
        co_return std::nullopt;
      }
      engine::Task<EventSheetResult> sheet = showCalendarEventDetailSheet(modal, *c, event, std::nullopt);
      const EventSheetResult result = co_await std::move(sheet);
      // The master wins over a saved event; with neither, the row gets nothing back.
      const std::shared_ptr<const CalendarSource> next = result.series ? result.series : result.saved;
      if (!next) co_return std::nullopt;
      try {
        co_return toolItemOf(*next);
      } catch (const std::exception& error) {
        devWarn(
            std::string("Calendar: a saved event that cannot be read is not shown again: ") + error.what(),
            CalendarNotifier::kLogName);
        co_return std::nullopt;
      }
    }(c, modal, std::move(item));
  };
}

}  // namespace velmora::calendar
