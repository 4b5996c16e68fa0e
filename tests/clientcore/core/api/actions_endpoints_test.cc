// The action, event, calendar and reminder operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/passkey_info.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;
using std::chrono::system_clock;

class ActionsEndpointsTest : public EndpointTest {
 protected:
  ActionsEndpointsTest() { signIn(); }
};

// 2025-03-30T03:30:00.250 in Berlin (summer time, an hour after the change) is 01:30:00.250 UTC.
system_clock::time_point berlinMorning() { return *parseIsoTimestamp("2025-03-30T03:30:00.250+02:00"); }

TEST_F(ActionsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json page{{"items", json::array({{{"id", "A-1"}}})}, {"next_cursor", "c2"}};
  const json calendar{{"name", "Work"}, {"color", "#ff0000"}};
  const std::vector<EndpointCase> rows{
      {.name = "searchActions with every filter",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActions("follow up", "c1", "2025-01-01", "2025-01-31");
       },
       .method = "GET",
       .route = "/me/actions/search",
       .url =
           "/me/actions/search?category=follow%20up&due_date_from=2025-01-01&due_date_to=2025-01-31&limit=200"
           "&cursor=c1",
       .reply = page,
       .result = page},
      {.name = "searchActions without filters sends the limit only",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActions(std::nullopt, "", "", "");
       },
       .method = "GET",
       .route = "/me/actions/search",
       .url = "/me/actions/search?limit=200",
       .reply = page,
       .result = page},
      {.name = "searchEvents",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchEvents("", "c9", "2025-02-01", "");
       },
       .method = "GET",
       .route = "/me/events/search",
       .url = "/me/events/search?date_from=2025-02-01&limit=200&cursor=c9",
       .reply = page,
       .result = page},
      {.name = "getAction",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-1"); },
       .method = "GET",
       .route = "/me/actions/A-1",
       .url = "/me/actions/A-1",
       .reply = {{"id", "A-1"}, {"type", "action"}},
       .result = {{"id", "A-1"}, {"type", "action"}}},
      {.name = "getAction keeps a hostile id inside its one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("x/y?z+w"); },
       .method = "GET",
       .route = "/me/actions/x/y?z+w",
       .url = "/me/actions/x%2Fy%3Fz%2Bw",
       .reply = {{"id", "x"}},
       .result = {{"id", "x"}}},
      {.name = "getAction with an array answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-2"); },
       .method = "GET",
       .route = "/me/actions/A-2",
       .url = "/me/actions/A-2",
       .reply = json::array({1, 2}),
       .result = json::object()},
      {.name = "getEvent with an empty answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-1"); },
       .method = "GET",
       .route = "/me/events/E-1",
       .url = "/me/events/E-1",
       .answer = replyEmpty(),
       .result = json::object()},
      {.name = "getEvent with a text answer gives an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-2"); },
       .method = "GET",
       .route = "/me/events/E-2",
       .url = "/me/events/E-2",
       .answer = replyRaw("not json", "text/plain"),
       .result = json::object()},
      {.name = "getCategories passes the list on undecoded",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCategories(); },
       .method = "GET",
       .route = "/me/categories",
       .url = "/me/categories",
       .reply = json::array({"sales", 7}),
       .result = json::array({"sales", 7})},
      {.name = "getCalendars keeps the objects only, in order",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCalendars(); },
       .method = "GET",
       .route = "/me/calendars",
       .url = "/me/calendars",
       .reply = json::array({"text", 3, calendar, {{"name", "Home"}}}),
       .result = json::array({calendar, {{"name", "Home"}}})},
      {.name = "createCalendar",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.createCalendar("Work"); },
       .method = "POST",
       .route = "/me/calendars",
       .url = "/me/calendars",
       .answer = replyJson(calendar, 201),
       .body = json{{"name", "Work"}},
       .result = calendar},
      {.name = "updateCalendar addresses the calendar by its encoded name",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.updateCalendar("Team A/B", "#00ff00", false);
       },
       .method = "PATCH",
       .route = "/me/calendars/Team A/B",
       .url = "/me/calendars/Team%20A%2FB",
       .reply = calendar,
       .body = json{{"color", "#00ff00"}, {"visible", false}},
       .result = calendar},
      {.name = "updateCalendar with neither change sends an empty object",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.updateCalendar("Work"); },
       .method = "PATCH",
       .route = "/me/calendars/Work",
       .url = "/me/calendars/Work",
       .reply = calendar,
       .body = json::object(),
       .result = calendar},
      {.name = "listGoogleCalendars",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listGoogleCalendars(); },
       .method = "GET",
       .route = "/me/google/calendars",
       .url = "/me/google/calendars",
       .reply = {{"calendars", json::array({{{"id", "g1"}}, "odd"})}},
       .result = json::array({{{"id", "g1"}}, "odd"})},
      {.name = "listGoogleCalendars without the member",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listGoogleCalendars(); },
       .method = "GET",
       .route = "/me/google/calendars",
       .url = "/me/google/calendars",
       .reply = {{"other", 1}},
       .result = json::array()},
      {.name = "listOutlookCalendars with a null member",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listOutlookCalendars(); },
       .method = "GET",
       .route = "/me/outlook/calendars",
       .url = "/me/outlook/calendars",
       .reply = {{"calendars", nullptr}},
       .result = json::array()},
      {.name = "updateCalendarSync",
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.updateCalendarSync("primary@group.calendar", true);
         co_return nullptr;
       },
       .method = "PATCH",
       .route = "/me/google/calendars/primary@group.calendar",
       .url = "/me/google/calendars/primary%40group.calendar",
       .reply = {{"ok", true}},
       .body = json{{"sync_enabled", true}}},
      {.name = "updateOutlookCalendarSync",
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.updateOutlookCalendarSync("AAMk=", false);
         co_return nullptr;
       },
       .method = "PATCH",
       .route = "/me/outlook/calendars/AAMk=",
       .url = "/me/outlook/calendars/AAMk%3D",
       .answer = replyEmpty(),
       .body = json{{"sync_enabled", false}}},
      {.name = "getReminders",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getReminders(); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .reply = {{"reminders", json::array()}},
       .result = {{"reminders", json::array()}}},
      {.name = "getRemindersByEvent",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E 1"); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E%201",
       .reply = {{"reminders", json::array({{{"id", "R-1"}}})}},
       .result = json::array({{{"id", "R-1"}}})},
      {.name = "getRemindersByEvent with an empty answer",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E-2"); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E-2",
       .answer = replyEmpty(),
       .result = json::array()},
      {.name = "getRemindersByEvent with a null answer",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E-3"); },
       .method = "GET",
       .route = "/me/reminders",
       .url = "/me/reminders?event_id=E-3",
       .answer = replyRaw("null"),
       .result = json::array()},
      {.name = "createReminder sends a local time as the same instant in UTC",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.createReminder("E-1", "Standup", berlinMorning());
       },
       .method = "POST",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .answer = replyJson({{"id", "R-2"}}, 201),
       .body = json{{"meeting_name", "Standup"},
                    {"reminder_time", "2025-03-30T01:30:00.250Z"},
                    {"event_id", "E-1"}},
       .result = {{"id", "R-2"}}},
      {.name = "createReminder writes microseconds when the instant has them",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.createReminder("E-1", "", berlinMorning() + std::chrono::microseconds(125));
       },
       .method = "POST",
       .route = "/me/reminders",
       .url = "/me/reminders",
       .answer = replyJson({{"id", "R-3"}}, 201),
       .body =
           json{{"meeting_name", ""}, {"reminder_time", "2025-03-30T01:30:00.250125Z"}, {"event_id", "E-1"}},
       .result = {{"id", "R-3"}}},
      {.name = "deleteReminder",
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteReminder("R-1");
         co_return nullptr;
       },
       .method = "DELETE",
       .route = "/me/reminders/R-1",
       .url = "/me/reminders/R-1",
       .answer = replyEmpty()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(ActionsEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  const WrongAnswerCase cases[] = {
      {"reminders answered with an array", [](ApiClient& api) { return api.getReminders(); }, "GET",
       "/me/reminders", replyJson(json::array()), kNotAnObject},
      {"categories answered with an object", [](ApiClient& api) { return api.getCategories(); }, "GET",
       "/me/categories", replyJson({{"categories", json::array()}}), kNotAnArray},
      {"calendars answered with an object", [](ApiClient& api) { return api.getCalendars(); }, "GET",
       "/me/calendars", replyJson({{"a", 1}}), kNotAnArray},
      {"Google calendars with a text member", [](ApiClient& api) { return api.listGoogleCalendars(); }, "GET",
       "/me/google/calendars", replyJson({{"calendars", "primary"}}), kNotAnArray},
      {"Outlook calendars answered with an array", [](ApiClient& api) { return api.listOutlookCalendars(); },
       "GET", "/me/outlook/calendars", replyJson(json::array()), kNotAnObject},
      // Only an empty answer is tolerated; a list of reminders where the object belongs is not.
      {"the reminders of an event answered with an array",
       [](ApiClient& api) { return api.getRemindersByEvent("E-1"); }, "GET", "/me/reminders",
       replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
