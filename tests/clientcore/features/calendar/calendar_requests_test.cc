// The month search, user calendar, reminder and external-calendar requests only the calendar sends, against
// the fake service through the real ApiClient: the method, the URL as it left the client and the body of
// each, and the records read from the answer.

#include "clientcore/features/calendar/api/calendar_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "clientcore/core/utils/utc_instant.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;
using std::chrono::system_clock;

// 2025-03-30T03:30:00.250 in Berlin (summer time, an hour after the change) is 01:30:00.250 UTC.
system_clock::time_point berlinMorning() { return *parseIsoTimestamp("2025-03-30T03:30:00.250+02:00"); }

// The records as the rows compare them: the ids of the upcoming list, the id (or null) and the seconds since
// the epoch (or null) of each of an event's reminders.
Task<json> upcomingIds(Task<std::vector<calendar::Reminder>> reading) {
  // Starting from an explicit array matters: a default json is null, and an answer with no
  // reminders has to compare equal to an empty list. The ids keep the order of the returned
  // vector, which is how the sorting row can see that the request sorted them.
  json ids = json::array();
  // The task is a by-value parameter, so it lives in this coroutine's frame until the loop is
  // over. The caller can therefore pass a temporary.
  for (const calendar::Reminder& one : co_await std::move(reading)) ids.push_back(one.reminderId);
  co_return ids;
}

// Keeps a row for each record that was returned, even one with nothing readable in it, so the
// expected lists show whether an odd entry was kept or dropped.
Task<json> eventReminders(Task<std::vector<calendar::EventReminder>> reading) {
  json out = json::array();
  for (const calendar::EventReminder& one : co_await std::move(reading)) {
    // Both members start as null and are filled in only when the record has them, so an absent id
    // or time shows up as null and not as a missing key.
    json entry{{"id", nullptr}, {"at", nullptr}};
    if (one.id) entry["id"] = *one.id;
    if (one.reminderTime)
      entry["at"] =
          std::chrono::duration_cast<std::chrono::seconds>(one.reminderTime->time_since_epoch()).count();
    out.push_back(entry);
  }
  co_return out;
}

// Entries that the request leaves out simply do not appear here, so this list shows the filtering
// as well as the order.
Task<json> externalIds(Task<std::vector<calendar::ExternalCalendar>> reading) {
  json ids = json::array();
  for (const calendar::ExternalCalendar& one : co_await std::move(reading)) ids.push_back(one.id);
  co_return ids;
}

// 2025-01-04T14:13:20Z. The searches need a current instant for records without a date; passing a
// constant keeps the wall clock out of these tests. The rows compare no times, so its exact value
// does not affect them.
const calendar::TimePoint kNow = system_clock::from_time_t(1'736'000'000);

// Writes the kind in front of the id, so a row also proves that the action search makes actions
// and the event search makes events. received is kept beside the items because it counts the
// entries as they arrived: an entry that is dropped lowers the items but not this number.
Task<json> searchPageOf(Task<calendar::CalendarSearchPage> reading) {
  const calendar::CalendarSearchPage page = co_await std::move(reading);
  json items = json::array();
  for (const calendar::CalendarItem& one : page.items) items.push_back(one.kind + " " + one.id);
  co_return json{{"items", items},
                 {"received", page.received},
                 {"next", page.nextCursor ? json(*page.nextCursor) : json()}};
}

// The colour passes through colorToHex, which drops alpha and writes upper-case digits. That is
// why "#ff0000" in an answer is expected as "#FF0000" in the result.
Task<json> calendarOf(Task<calendar::Calendar> reading) {
  const calendar::Calendar one = co_await std::move(reading);
  co_return json{{"name", one.name}, {"color", calendar::colorToHex(one.color)}, {"visible", one.visible}};
}

// The name and status are the same for all such reminders, so two of them differ only in id and
// time, and the time alone can explain their order.
json upcoming(const std::string& id, const std::string& at) {
  return {{"reminder_id", id}, {"meeting_name", "Standup"}, {"reminder_time", at}, {"status", "scheduled"}};
}

class CalendarRequestsTest : public EndpointTest {
 protected:
  // GoogleTest builds a new fixture for each test, so signing in here puts it ahead of the test
  // body and no test has to do it itself.
  CalendarRequestsTest() { signIn(); }
};

TEST_F(CalendarRequestsTest, EachSearchAndCalendarRequestSendsItsRouteAndReadsItsRecords) {
  const json event{{"event_id", "E-1"}, {"title", "Standup"}, {"start_time", "2025-01-05T10:00:00"}};
  const json action{{"action_item_id", "A-1"}, {"due_date", "2025-01-06"}};
  const json calendarJson{{"name", "Work"}, {"color", "#ff0000"}};
  const json work{{"name", "Work"}, {"color", "#FF0000"}, {"visible", true}};
  // In these rows route is the path with its segments decoded and url is the text as it was sent,
  // so a wrong escape shows in url even when the route looks right. Empty lists are spelled
  // json::array() because empty braces would make a null.
  const EndpointCase rows[] = {
      {.name = "searchActions with every filter",
       .call =
           [](ApiClient& api) {
             // The filter names change on the way out: from and to become due_date_from and
             // due_date_to. The space in the category is sent as %20, not as a plus sign. Of the
             // two entries in the answer the text is skipped, yet received stays 2.
             return searchPageOf(calendar::searchActions(
                 unowned(api),
                 {.category = "follow up", .cursor = "c1", .from = "2025-01-01", .to = "2025-01-31"}, kNow));
           },
       .method = "GET",
       .route = "/me/actions/search",
       .url =
           "/me/actions/search?category=follow%20up&due_date_from=2025-01-01&due_date_to=2025-01-31&limit=200"
           "&cursor=c1",
       .reply = {{"items", json::array({action, "not an object"})}, {"next_cursor", "c2"}},
       .result = {{"items", {"action A-1"}}, {"received", 2}, {"next", "c2"}}},
      {.name = "searchActions without filters sends the limit only",
       .call =
           [](ApiClient& api) {
             // An absent filter and an empty one are treated alike, and neither leaves an empty
             // parameter in the URL. The page limit of 200 is sent even so. A null items member
             // reads as a page with no entries.
             return searchPageOf(calendar::searchActions(
                 unowned(api), {.category = std::nullopt, .cursor = "", .from = "", .to = ""}, kNow));
           },
       .method = "GET",
       .route = "/me/actions/search",
       .url = "/me/actions/search?limit=200",
       .reply = {{"items", nullptr}, {"next_cursor", nullptr}},
       .result = {{"items", json::array()}, {"received", 0}, {"next", nullptr}}},
      {.name = "searchEvents",
       .call =
           [](ApiClient& api) {
             // Events are filtered with date_from, not the due_date_from of actions, so the two
             // searches cannot share their parameter names. The answer has no next_cursor here,
             // which ends the paging just as a null one does.
             return searchPageOf(calendar::searchEvents(
                 unowned(api), {.category = "", .cursor = "c9", .from = "2025-02-01", .to = ""}, kNow));
           },
       .method = "GET",
       .route = "/me/events/search",
       .url = "/me/events/search?date_from=2025-02-01&limit=200&cursor=c9",
       .reply = {{"items", json::array({event})}},
       .result = {{"items", {"event E-1"}}, {"received", 1}, {"next", nullptr}}},
      {.name = "createCalendar",
       .call = [](ApiClient& api) { return calendarOf(calendar::createCalendar(unowned(api), "Work")); },
       .method = "POST",
       .route = "/me/calendars",
       .url = "/me/calendars",
       .answer = replyJson(calendarJson, 201),
       .body = json{{"name", "Work"}},
       .result = work},
      {.name = "updateCalendar addresses the calendar by its encoded name",
       .call =
           [](ApiClient& api) {
             // The slash inside the name must become %2F. Sent bare, it would split the name into
             // two path segments and address something else. The colour goes into the body exactly
             // as given, lower case included.
             return noResult(calendar::updateCalendar(unowned(api), "Team A/B", "#00ff00", false));
           },
       .method = "PATCH",
       .route = "/me/calendars/Team A/B",
       .url = "/me/calendars/Team%20A%2FB",
       .reply = calendarJson,
       .body = json{{"color", "#00ff00"}, {"visible", false}}},
      {.name = "updateCalendar with neither change sends an empty object",
       .call =
           [](ApiClient& api) {
             // A value that was not given is left out of the body instead of being sent as null,
             // so the service is not told to clear it. With both left out the request still goes,
             // carrying an empty object.
             return noResult(calendar::updateCalendar(unowned(api), "Work", std::nullopt, std::nullopt));
           },
       .method = "PATCH",
       .route = "/me/calendars/Work",
       .url = "/me/calendars/Work",
       .reply = calendarJson,
       .body = json::object()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A search page or a calendar whose members do not read fails whole, with the path of what failed.
TEST_F(CalendarRequestsTest, AnAnswerWhoseMembersDoNotReadFailsWithADecodeError) {
  // The calls are kept in variables because several rows send the same request and differ only in
  // the answer. The answer alone then decides which error comes back.
  const EndpointCall events = [](ApiClient& api) {
    return searchPageOf(
        calendar::searchEvents(unowned(api), {.from = "2025-01-01", .to = "2025-01-31"}, kNow));
  };
  const EndpointCall actions = [](ApiClient& api) {
    return searchPageOf(
        calendar::searchActions(unowned(api), {.from = "2025-01-01", .to = "2025-01-31"}, kNow));
  };
  const EndpointCall created = [](ApiClient& api) {
    return calendarOf(calendar::createCalendar(unowned(api), "Work"));
  };
  // The expected paths show where decoding starts. A fault in the page itself is reported as
  // $.items or $.next_cursor, but an entry is decoded as a root of its own, hence $.event_id and
  // not a path through the list. An entry that is an object must decode or the page fails, whereas
  // one that is not an object is skipped, as the filter row in the previous test shows.
  const WrongAnswerCase cases[] = {
      {"items of another type", events, "GET", "/me/events/search", replyJson({{"items", "none"}}),
       "$.items: expected an array"},
      {"a cursor of another type", events, "GET", "/me/events/search",
       replyJson({{"items", json::array()}, {"next_cursor", 3}}),
       "$.next_cursor: expected a string, found a number"},
      {"an event without its id", events, "GET", "/me/events/search",
       replyJson({{"items", json::array({{{"title", "x"}}})}}), "$.event_id: missing"},
      {"an action without its id", actions, "GET", "/me/actions/search",
       replyJson({{"items", json::array({{{"due_date", "2025-01-06"}}})}}), "$.action_item_id: missing"},
      {"an action whose title is a number", actions, "GET", "/me/actions/search",
       replyJson({{"items", json::array({{{"action_item_id", "A-1"}, {"title", 4}}})}}),
       "$.title: expected a string, found a number"},
      {"a calendar whose visibility is a text", created, "POST", "/me/calendars",
       replyJson({{"name", "Work"}, {"visible", "yes"}}),
       "$.visible: expected true or false, found a string"},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<engine::JsonDecodeError>(one);
}

TEST_F(CalendarRequestsTest, EachReminderRequestSendsItsRouteAndReadsItsRecords) {
  const std::int64_t eightThirty = 1741595400;  // 2025-03-10T08:30:00Z
  // The full list is answered with the later reminder first, so the expected order can only come
  // from sorting. The reminders of one event are read leniently: {"id": "R-2"} lacks the
  // reminder_id key and "R-3" is no object, yet both stay as records without id or time, so three
  // entries give three rows. A null member, an empty body and a bare null all read as no
  // reminders.
  const EndpointCase rows[] = {
      {.name = "every reminder, sorted by reminder time",
       .call = [](ApiClient& api) { return upcomingIds(calendar::getReminders(unowned(api))); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .reply = {{"reminders",
                  {upcoming("late", "2025-03-10T09:00:00Z"), upcoming("early", "2025-03-10T08:00:00Z")}}},
       .result = {"early", "late"}},
      {.name = "no reminders at all",
       .call = [](ApiClient& api) { return upcomingIds(calendar::getReminders(unowned(api))); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .reply = {{"reminders", nullptr}},
       .result = json::array()},
      {.name = "an event's reminders, the id one query parameter",
       .call =
           [](ApiClient& api) { return eventReminders(calendar::getEventReminders(unowned(api), "E 1")); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E%201",
       .reply =
           {{"reminders",
             {{{"reminder_id", "R-1"}, {"reminder_time", "2025-03-10T08:30:00Z"}}, {{"id", "R-2"}}, "R-3"}}},
       .result = {{{"id", "R-1"}, {"at", eightThirty}},
                  {{"id", nullptr}, {"at", nullptr}},
                  {{"id", nullptr}, {"at", nullptr}}}},
      {.name = "an event's reminders with an empty answer",
       .call =
           [](ApiClient& api) { return eventReminders(calendar::getEventReminders(unowned(api), "E-2")); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E-2",
       .answer = replyEmpty(),
       .result = json::array()},
      {.name = "an event's reminders with a null answer",
       .call =
           [](ApiClient& api) { return eventReminders(calendar::getEventReminders(unowned(api), "E-3")); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E-3",
       .answer = replyRaw("null"),
       .result = json::array()},
      {.name = "a new reminder sends a local time as the same instant in UTC",
       .call =
           [](ApiClient& api) {
             // The offset must be converted and not just cut off: sending 03:30 with a Z would set
             // the reminder two hours late. With whole milliseconds the fraction is written with
             // three digits.
             return noResult(calendar::createReminder(unowned(api), "E-1", "Standup", berlinMorning()));
           },
       .method = "POST",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .answer = replyJson({{"id", "R-2"}}, 201),
       .body = json{{"meeting_name", "Standup"},
                    {"reminder_time", "2025-03-30T01:30:00.250Z"},
                    {"event_id", "E-1"}}},
      {.name = "a new reminder writes microseconds when the instant has them",
       .call =
           [](ApiClient& api) {
             // Adding 125 microseconds turns .250 into .250125, so the fraction grows to six
             // digits instead of being rounded to milliseconds. The empty meeting name is still
             // sent, as an empty string and not left out.
             return noResult(calendar::createReminder(unowned(api), "E-1", "",
                                                      berlinMorning() + std::chrono::microseconds(125)));
           },
       .method = "POST",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .answer = replyJson({{"id", "R-3"}}, 201),
       .body =
           json{{"meeting_name", ""}, {"reminder_time", "2025-03-30T01:30:00.250125Z"}, {"event_id", "E-1"}}},
      {.name = "a removal, the id one path segment",
       .call = [](ApiClient& api) { return noResult(calendar::deleteReminder(unowned(api), "R/1")); },
       .method = "DELETE",
       .route = "/me/reminders/R/1",
       .url = "/me/reminders/R%2F1",
       .answer = replyEmpty()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(CalendarRequestsTest, EachExternalCalendarRequestSendsItsRouteAndReadsItsRecords) {
  using calendar::ExternalCalendars;
  // Here an entry that lacks what the list needs is dropped, unlike an event's reminders: "g2" has
  // no summary and "odd" is not an object, so only "g1" remains. A calendars member that is
  // missing or null means no calendars and is not an error.
  const EndpointCase rows[] = {
      {.name = "the Google calendars, an entry that cannot be shown left out",
       .call =
           [](ApiClient& api) {
             // The enum value selects the provider's part of the path, google or outlook. The
             // answers have the same shape, so one reader serves both.
             return externalIds(calendar::listExternalCalendars(unowned(api), ExternalCalendars::google));
           },
       .method = "GET",
       .route = "/me/google/calendars",
       .url = "/me/google/calendars",
       .reply = {{"calendars", json::array({{{"id", "g1"}, {"summary", "Work"}}, {{"id", "g2"}}, "odd"})}},
       .result = {"g1"}},
      {.name = "the Google calendars without the member",
       .call =
           [](ApiClient& api) {
             return externalIds(calendar::listExternalCalendars(unowned(api), ExternalCalendars::google));
           },
       .method = "GET",
       .route = "/me/google/calendars",
       .url = "/me/google/calendars",
       .reply = {{"other", 1}},
       .result = json::array()},
      {.name = "the Outlook calendars with a null member",
       .call =
           [](ApiClient& api) {
             return externalIds(calendar::listExternalCalendars(unowned(api), ExternalCalendars::outlook));
           },
       .method = "GET",
       .route = "/me/outlook/calendars",
       .url = "/me/outlook/calendars",
       .reply = {{"calendars", nullptr}},
       .result = json::array()},
      {.name = "a Google calendar's sync, the id one path segment",
       .call =
           [](ApiClient& api) {
             // The id is escaped as a single path segment, which turns @ into %40 here and = into
             // %3D in the Outlook row. The route still shows the id decoded.
             return noResult(calendar::setExternalCalendarSync(unowned(api), ExternalCalendars::google,
                                                               "primary@group.calendar", true));
           },
       .method = "PATCH",
       .route = "/me/google/calendars/primary@group.calendar",
       .url = "/me/google/calendars/primary%40group.calendar",
       .reply = {{"ok", true}},
       .body = json{{"sync_enabled", true}}},
      {.name = "an Outlook calendar's sync",
       .call =
           [](ApiClient& api) {
             // An empty answer is enough for this change, as is the {"ok": true} of the row
             // before, since nothing is read back from it.
             return noResult(
                 calendar::setExternalCalendarSync(unowned(api), ExternalCalendars::outlook, "AAMk=", false));
           },
       .method = "PATCH",
       .route = "/me/outlook/calendars/AAMk=",
       .url = "/me/outlook/calendars/AAMk%3D",
       .answer = replyEmpty(),
       .body = json{{"sync_enabled", false}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(CalendarRequestsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  // These answers are valid JSON of the wrong shape, a different failure from a member that does
  // not decode, so they are expected as JsonTypeError and not as the JsonDecodeError used for bad
  // members. A caller that handles one type should not count on it to cover the other.
  const WrongAnswerCase cases[] = {
      {"a search answered with an array",
       [](ApiClient& api) { return searchPageOf(calendar::searchEvents(unowned(api), {}, kNow)); }, "GET",
       "/me/events/search", replyJson(json::array()), kNotAnObject},
      {"a new calendar answered with a text",
       [](ApiClient& api) { return calendarOf(calendar::createCalendar(unowned(api), "Work")); }, "POST",
       "/me/calendars", replyJson("created"), kNotAnObject},
      {"a calendar's change answered with an array",
       [](ApiClient& api) {
         // The change returns nothing to its caller, but its answer must still be an object: an
         // array fails the call even though no record would be read from it.
         return noResult(calendar::updateCalendar(unowned(api), "Work", std::nullopt, true));
       },
       "PATCH", "/me/calendars/Work", replyJson(json::array()), kNotAnObject},
      {"every reminder answered with an array",
       [](ApiClient& api) { return upcomingIds(calendar::getReminders(unowned(api))); }, "GET",
       "/me/reminders", replyJson(json::array()), kNotAnObject},
      // Only an empty answer is tolerated; a list of reminders where the object belongs is not.
      {"the reminders of an event answered with an array",
       [](ApiClient& api) { return eventReminders(calendar::getEventReminders(unowned(api), "E-1")); }, "GET",
       "/me/reminders", replyJson(json::array()), kNotAnObject},
      {"a new reminder answered with a text",
       [](ApiClient& api) {
         // Creating a reminder is held to the same rule. A JSON text is refused although the
         // caller gets no record back.
         return noResult(calendar::createReminder(unowned(api), "E-1", "Standup", berlinMorning()));
       },
       "POST", "/me/reminders", replyJson("created"), kNotAnObject},
      {"Google calendars with a text member",
       [](ApiClient& api) {
         // Null or missing means an empty list, but a member that is present with another type is
         // an error. Treating "primary" as no calendars would hide a broken answer behind an empty
         // list.
         return externalIds(
             calendar::listExternalCalendars(unowned(api), calendar::ExternalCalendars::google));
       },
       "GET", "/me/google/calendars", replyJson({{"calendars", "primary"}}), kNotAnArray},
      {"Outlook calendars answered with an array",
       [](ApiClient& api) {
         // A bare array is not taken as a shorthand for the list. The object around it is required
         // even when the array is empty.
         return externalIds(
             calendar::listExternalCalendars(unowned(api), calendar::ExternalCalendars::outlook));
       },
       "GET", "/me/outlook/calendars", replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
