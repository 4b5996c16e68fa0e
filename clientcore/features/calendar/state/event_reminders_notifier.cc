/*
 * Keeps one event's reminder list in step with the service. Each load takes a ticket from loads_
 * that decides whether its answer may still be published. Adding ends in such a load, while
 * removing edits the list in place without fetching it. The state is copied after a wait, not
 * before, so that what was published meanwhile is kept.
 */
#include "clientcore/features/calendar/state/event_reminders_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "engine/async/settle.h"

namespace velmora::calendar {

EventRemindersNotifier::EventRemindersNotifier(engine::Ref& ref, const std::string& eventId)
    : Notifier(ref, EventRemindersState{}), eventId_(eventId), api_(this->ref().read(apiClientProvider)) {}

engine::Task<void> EventRemindersNotifier::reload() {
  EventRemindersState next = state();
  next.loading = true;
  next.error = nullptr;
  setState(std::move(next));
  engine::Task<void> loading = load();
  co_await std::move(loading);
}

engine::Task<void> EventRemindersNotifier::load() {
  const engine::LatestWins::Ticket ticket = loads_.begin();
  engine::Task<std::vector<EventReminder>> loading = getEventReminders(api_, eventId_);
  engine::JobOutcome<std::vector<EventReminder>> loaded = co_await engine::settle(std::move(loading));
  // If load A starts before load B and answers after it, A stops here. It leaves `loading` alone
  // as well, since that flag is then B's to clear.
  if (!ticket.current()) co_return;
  EventRemindersState next = state();
  if (loaded.failed()) {
    next.error = loaded.error();
  } else {
    next.reminders = loaded.take();
    next.error = nullptr;
  }
  next.loading = false;
  setState(std::move(next));
}

engine::Task<void> EventRemindersNotifier::add(std::string meetingName, ReminderClock::time_point time) {
  return runOwnWork(sendNew(std::move(meetingName), time), "event reminder add");
}

engine::Task<void> EventRemindersNotifier::sendNew(std::string meetingName, ReminderClock::time_point time) {
  engine::Task<void> creating = createReminder(api_, eventId_, std::move(meetingName), time);
  co_await std::move(creating);
  // Reached only when the creation succeeded. load() settles its own failure into the state, so a
  // failed refresh is not reported to the asker as a failed add.
  engine::Task<void> loading = load();
  co_await std::move(loading);
}

engine::Task<void> EventRemindersNotifier::remove(std::string reminderId) {
  return runOwnWork(sendRemoval(std::move(reminderId)), "event reminder removal");
}

engine::Task<void> EventRemindersNotifier::sendRemoval(std::string reminderId) {
  engine::Task<void> removing = deleteReminder(api_, reminderId);
  co_await std::move(removing);
  EventRemindersState next = state();
  // An id that is no longer in the list, perhaps after a load in between, removes nothing.
  std::erase_if(next.reminders, [&](const EventReminder& one) { return one.id == reminderId; });
  setState(std::move(next));
}

}  // namespace velmora::calendar
