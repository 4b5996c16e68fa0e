/*
 * Keeps the user's calendars as sorted state and applies visibility, colour and creation changes
 * to it. Visibility and colour edits share one path: copy the old value, publish the new one,
 * settle the request, and on failure publish the copy again and rethrow. toggleVisibility and
 * showAll only work out a set of keys; setVisibleKeys turns that set into requests. Creation runs
 * the other way round and touches the list after the answer.
 */
#include "clientcore/features/calendar/state/calendars_notifier.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/when_all.h"

namespace velmora::calendar {
namespace {

std::string lowered(std::string text) {
  // tolower is undefined for negative values other than EOF, so each byte goes through unsigned
  // char first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<Calendar> sortedCalendars(std::vector<Calendar> calendars) {
  // Position decides first and the lowered name breaks ties: (2, "b"), (1, "Z"), (1, "a") becomes
  // a, Z, b. Entries equal in both keep the order they came in, because the sort is stable.
  std::stable_sort(calendars.begin(), calendars.end(), [](const Calendar& a, const Calendar& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return lowered(a.name) < lowered(b.name);
  });
  return calendars;
}

// The base takes `ref` by move, so the client is read through this->ref() and not through the
// parameter. The first load starts here and is tied to alive().
CalendarsNotifier::CalendarsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), CalendarsState{}), api_(this->ref().watch(apiClientProvider)) {
  engine::spawn(load(), alive(), "calendars");
}

// Swaps the list and carries isLoading over, so an edit made during a load does not end the
// loading state. An earlier error is not carried over.
void CalendarsNotifier::publish(std::vector<Calendar> calendars) {
  CalendarsState next;
  next.calendars = std::move(calendars);
  next.isLoading = state().isLoading;
  setState(std::move(next));
}

engine::Task<void> CalendarsNotifier::load() {
  setState(CalendarsState{.calendars = state().calendars, .isLoading = true, .error = nullptr});
  engine::Task<nlohmann::json> request = api_->getCalendars();
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(request));
  std::exception_ptr failure = outcome.failed() ? outcome.error() : nullptr;
  std::vector<Calendar> calendars;
  if (!failure) {
    // Taking the answer and decoding it share one try, so an unreadable answer ends like a refused
    // request. An entry that is no object is skipped, while an object that fromJson rejects fails
    // the whole load.
    try {
      const nlohmann::json list = outcome.take();
      if (!list.is_array()) throw engine::JsonDecodeError("$", "expected an array");
      for (const nlohmann::json& one : list) {
        if (one.is_object()) calendars.push_back(Calendar::fromJson(one));
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    devWarn("Calendars load error: " + engine::describeException(failure), kLogName);
    // The list is read from the state again after the wait, so edits published while the request
    // ran survive a failed load.
    setState(CalendarsState{.calendars = state().calendars, .isLoading = false, .error = failure});
    co_return;
  }
  setState(CalendarsState{
      .calendars = sortedCalendars(std::move(calendars)), .isLoading = false, .error = nullptr});
}

// The pointer leads into the state's own list and holds only until the next setState; callers copy
// what they need before they publish. Null when no calendar has the key.
const Calendar* CalendarsNotifier::byKey(const std::string& key) const {
  for (const Calendar& c : state().calendars) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

// With calendars A, B and C all visible, toggling A leaves {A}; toggling A again shows all three;
// toggling B at {A} gives {A, B}, and toggling A then gives {B}. An unknown name does nothing.
engine::Task<void> CalendarsNotifier::toggleVisibility(std::string name) {
  const Calendar* found = byKey(normalizeCalendarName(name));
  if (!found) co_return;
  const std::string key = found->key();
  std::set<std::string> visible;
  std::set<std::string> all;
  for (const Calendar& c : state().calendars) {
    all.insert(c.key());
    if (c.visible) visible.insert(c.key());
  }
  const std::size_t count = state().calendars.size();
  std::set<std::string> next;
  if (visible.size() == count) {
    // A single calendar stays visible: `next` equals what is shown, and applyVisibleKeys then
    // sends nothing.
    next = count > 1 ? std::set<std::string>{key} : all;
  } else if (visible.size() == 1 && visible.contains(key)) {
    // Hiding the last visible calendar would leave an empty screen, so this case shows all
    // instead.
    next = all;
  } else {
    next = visible;
    if (visible.contains(key))
      next.erase(key);
    else
      next.insert(key);
  }
  engine::Task<void> apply = setVisibleKeys(std::move(next));
  co_await std::move(apply);
}

engine::Task<void> CalendarsNotifier::showAll() {
  std::set<std::string> all;
  for (const Calendar& c : state().calendars) all.insert(c.key());
  engine::Task<void> apply = setVisibleKeys(std::move(all));
  co_await std::move(apply);
}

engine::Task<void> CalendarsNotifier::setVisibleKeys(std::set<std::string> keys) {
  return runOwnWork(applyVisibleKeys(std::move(keys)), "calendar visibility");
}

engine::Task<void> CalendarsNotifier::applyVisibleKeys(std::set<std::string> keys) {
  const std::vector<Calendar> before = state().calendars;
  std::vector<Calendar> after = before;
  std::vector<engine::Task<void>> requests;
  // `after` and `before` share their order, so index i is the same calendar in both, and a request
  // is built only where the visibility differs.
  for (std::size_t i = 0; i < after.size(); ++i) {
    after[i].visible = keys.contains(after[i].key());
    if (after[i].visible != before[i].visible)
      requests.push_back(calendar::updateCalendar(api_, after[i].name, std::nullopt, after[i].visible));
  }
  if (requests.empty()) co_return;
  publish(std::move(after));
  engine::Task<void> all = engine::whenAll(std::move(requests));
  // settle holds the failure as a value, which lets the old list be published before the error is
  // thrown on.
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(all));
  if (outcome.failed()) {
    publish(before);
    devWarn("set calendar visibility failed: " + engine::describeException(outcome.error()), kLogName);
    std::rethrow_exception(outcome.error());
  }
}

// Matches by key and keeps the entry's place, since the list is not sorted again. With no match
// the same list is published.
void CalendarsNotifier::replace(const Calendar& calendar) {
  std::vector<Calendar> list = state().calendars;
  for (Calendar& c : list) {
    if (c.key() == calendar.key()) c = calendar;
  }
  publish(std::move(list));
}

engine::Task<void> CalendarsNotifier::updateColor(std::string name, Argb color) {
  return runOwnWork(applyColor(std::move(name), color), "calendar colour");
}

engine::Task<void> CalendarsNotifier::applyColor(std::string name, Argb color) {
  const Calendar* found = byKey(normalizeCalendarName(name));
  if (!found) co_return;
  // A copy, because `found` points into the state that replace() is about to publish over. It
  // serves as the value to go back to and supplies the stored name for the request.
  const Calendar old = *found;
  Calendar changed = old;
  changed.color = color;
  replace(changed);
  engine::Task<void> request = calendar::updateCalendar(api_, old.name, colorToHex(color), std::nullopt);
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  if (outcome.failed()) {
    replace(old);
    devWarn("updateColor failed for " + name + ": " + engine::describeException(outcome.error()), kLogName);
    std::rethrow_exception(outcome.error());
  }
}

engine::Task<void> CalendarsNotifier::createCalendar(std::string name) {
  return runOwnWork(addCalendar(std::move(name)), "calendar create");
}

engine::Task<void> CalendarsNotifier::addCalendar(std::string name) {
  engine::Task<Calendar> request = calendar::createCalendar(api_, std::move(name));
  // A refusal throws out of this wait, before the list is touched.
  const Calendar created = co_await std::move(request);
  // The list may already hold the key, for instance from a load that finished during the wait;
  // replacing that entry avoids a duplicate.
  if (byKey(created.key())) {
    replace(created);
    co_return;
  }
  std::vector<Calendar> list = state().calendars;
  list.push_back(created);
  publish(sortedCalendars(std::move(list)));
}

}  // namespace velmora::calendar
