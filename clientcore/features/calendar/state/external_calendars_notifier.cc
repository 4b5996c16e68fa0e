/*
 * Loads one provider's calendar list and switches the sync of single entries. load() and
 * sendToggle() both publish through the shared state and can overlap, so each reads the state
 * afresh after its wait or finds its entry by id. toggle() hands the sending to runOwnWork.
 */
#include "clientcore/features/calendar/state/external_calendars_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::calendar {

ExternalCalendarsNotifier::ExternalCalendarsNotifier(engine::Ref& ref, const ExternalCalendars& provider)
    : Notifier(ref, ExternalCalendarsState{}),
      provider_(provider),
      api_(this->ref().read(apiClientProvider)) {}

std::string ExternalCalendarsNotifier::logName() const {
  return provider_ == ExternalCalendars::google ? "CalendarSelection" : "OutlookCalendarSelection";
}

engine::Task<void> ExternalCalendarsNotifier::load() {
  // `loading` is already true in the initial state, so testing it alone would turn the first load
  // away; `loaded` tells a running reload from that start.
  if (state().loaded && state().loading) co_return;
  ExternalCalendarsState next = state();
  next.loading = true;
  // Retrying a first load clears its error at once, while a reload of a loaded list keeps the old
  // error until the answer arrives.
  if (!next.loaded) next.error = nullptr;
  setState(std::move(next));
  engine::Task<std::vector<ExternalCalendar>> request = listExternalCalendars(api_, provider_);
  engine::JobOutcome<std::vector<ExternalCalendar>> outcome = co_await engine::settle(std::move(request));
  // Copied again after the wait: a switch flipped meanwhile would be lost on a failed load if the
  // earlier copy were published.
  next = state();
  next.loading = false;
  if (outcome.failed()) {
    devError("Failed to load calendars",
             {.name = logName(), .error = engine::describeException(outcome.error())});
    next.error = outcome.error();
  } else {
    next.calendars = outcome.take();
    next.loaded = true;
    next.error = nullptr;
  }
  setState(std::move(next));
}

// Finds the entry by id because a reload may have changed the list's order. An id that has gone
// leaves the list unchanged.
void ExternalCalendarsNotifier::setSync(const std::string& id, bool value) {
  ExternalCalendarsState next = state();
  for (ExternalCalendar& one : next.calendars) {
    if (one.id == id) {
      one.syncEnabled = value;
      break;
    }
  }
  setState(std::move(next));
}

engine::Task<void> ExternalCalendarsNotifier::toggle(std::string id, bool value) {
  return runOwnWork(sendToggle(std::move(id), value), "calendar sync");
}

engine::Task<void> ExternalCalendarsNotifier::sendToggle(std::string id, bool value) {
  const std::vector<ExternalCalendar>& shown = state().calendars;
  const auto entry =
      std::find_if(shown.begin(), shown.end(), [&](const ExternalCalendar& one) { return one.id == id; });
  if (entry == shown.end()) co_return;
  // Copied before setSync publishes a new list, since `entry` points into the state's current one.
  const bool previous = entry->syncEnabled;
  setSync(id, value);
  engine::Task<void> request = setExternalCalendarSync(api_, provider_, id, value);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  if (!outcome.failed()) co_return;
  devError("Failed to toggle calendar sync",
           {.name = logName(), .error = engine::describeException(outcome.error())});
  // Only this entry goes back, so switches changed during the request keep their values.
  setSync(id, previous);
  std::rethrow_exception(outcome.error());
}

}  // namespace velmora::calendar
