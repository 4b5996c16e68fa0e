// The action, event, calendar and reminder operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/passkey_info.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;
using std::chrono::system_clock;

class ActionsEndpointsTest : public EndpointsTest {};

// 2025-03-30T03:30:00.250 in Berlin (summer time, an hour after the change) is 01:30:00.250 UTC.
system_clock::time_point berlinMorning() { return *parseIsoTimestamp("2025-03-30T03:30:00.250+02:00"); }

TEST_F(ActionsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json page{{"items", json::array({{{"id", "A-1"}}})}, {"next_cursor", "c2"}};
  const json calendar{{"name", "Work"}, {"color", "#ff0000"}};
  const std::vector<EndpointCase> rows{
      {.name = "searchActions with every filter",
       .method = "GET",
       .route = "/me/actions/search",
       .reply = replyJson(page),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActions("follow up", "c1", "2025-01-01", "2025-01-31");
       },
       .url =
           "/me/actions/search?category=follow%20up&due_date_from=2025-01-01&due_date_to=2025-01-31&limit=200"
           "&cursor=c1",
       .result = page},
      {.name = "searchActions without filters sends the limit only",
       .method = "GET",
       .route = "/me/actions/search",
       .reply = replyJson(page),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActions(std::nullopt, "", "", "");
       },
       .url = "/me/actions/search?limit=200",
       .result = page},
      {.name = "searchEvents",
       .method = "GET",
       .route = "/me/events/search",
       .reply = replyJson(page),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchEvents("", "c9", "2025-02-01", "");
       },
       .url = "/me/events/search?date_from=2025-02-01&limit=200&cursor=c9",
       .result = page},
      {.name = "searchActionsUnified with every filter",
       .method = "GET",
       .route = "/me/actions/search/unified",
       .reply = replyJson({{"items", json::array()}, {"total_hits", 0}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActionsUnified("receptionist", "sales", "2025-01-01", "2025-01-02",
                                                     "a&b=c", "open", "c3");
       },
       .url = "/me/actions/search/unified?q=a%26b%3Dc&status=open&category=sales&actor=receptionist"
              "&date_from=2025-01-01&date_to=2025-01-02&limit=20&cursor=c3",
       .result = {{"items", json::array()}, {"total_hits", 0}}},
      {.name = "searchActionsUnified with absent and empty filters sends the limit only",
       .method = "GET",
       .route = "/me/actions/search/unified",
       .reply = replyJson({{"items", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActionsUnified(std::nullopt, "", std::nullopt, std::nullopt, "",
                                                     std::nullopt);
       },
       .url = "/me/actions/search/unified?limit=20",
       .result = {{"items", json::array()}}},
      {.name = "searchActionsUnified with a cursor sends it after the limit",
       .method = "GET",
       .route = "/me/actions/search/unified",
       .reply = replyJson({{"items", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.searchActionsUnified(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, "next");
       },
       .url = "/me/actions/search/unified?limit=20&cursor=next",
       .result = {{"items", json::array()}}},
      {.name = "getAction",
       .method = "GET",
       .route = "/me/actions/A-1",
       .reply = replyJson({{"id", "A-1"}, {"type", "action"}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-1"); },
       .url = "/me/actions/A-1",
       .result = {{"id", "A-1"}, {"type", "action"}}},
      {.name = "getAction keeps a hostile id inside its one segment",
       .method = "GET",
       .route = "/me/actions/x/y?z+w",
       .reply = replyJson({{"id", "x"}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("x/y?z+w"); },
       .url = "/me/actions/x%2Fy%3Fz%2Bw",
       .result = {{"id", "x"}}},
      {.name = "getAction with an array answer gives an empty object",
       .method = "GET",
       .route = "/me/actions/A-2",
       .reply = replyJson(json::array({1, 2})),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getAction("A-2"); },
       .url = "/me/actions/A-2",
       .result = json::object()},
      {.name = "getEvent with an empty answer gives an empty object",
       .method = "GET",
       .route = "/me/events/E-1",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-1"); },
       .url = "/me/events/E-1",
       .result = json::object()},
      {.name = "getEvent with a text answer gives an empty object",
       .method = "GET",
       .route = "/me/events/E-2",
       .reply = replyRaw("not json", "text/plain"),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getEvent("E-2"); },
       .url = "/me/events/E-2",
       .result = json::object()},
      {.name = "getCategories passes the list on undecoded",
       .method = "GET",
       .route = "/me/categories",
       .reply = replyJson(json::array({"sales", 7})),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCategories(); },
       .url = "/me/categories",
       .result = json::array({"sales", 7})},
      {.name = "getCalendars keeps the objects only, in order",
       .method = "GET",
       .route = "/me/calendars",
       .reply = replyJson(json::array({"text", 3, calendar, {{"name", "Home"}}})),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getCalendars(); },
       .url = "/me/calendars",
       .result = json::array({calendar, {{"name", "Home"}}})},
      {.name = "createCalendar",
       .method = "POST",
       .route = "/me/calendars",
       .reply = replyJson(calendar, 201),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.createCalendar("Work"); },
       .url = "/me/calendars",
       .body = json{{"name", "Work"}},
       .result = calendar},
      {.name = "updateCalendar addresses the calendar by its encoded name",
       .method = "PATCH",
       .route = "/me/calendars/Team A/B",
       .reply = replyJson(calendar),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.updateCalendar("Team A/B", "#00ff00", false);
       },
       .url = "/me/calendars/Team%20A%2FB",
       .body = json{{"color", "#00ff00"}, {"visible", false}},
       .result = calendar},
      {.name = "updateCalendar with neither change sends an empty object",
       .method = "PATCH",
       .route = "/me/calendars/Work",
       .reply = replyJson(calendar),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.updateCalendar("Work"); },
       .url = "/me/calendars/Work",
       .body = json::object(),
       .result = calendar},
      {.name = "listGoogleCalendars",
       .method = "GET",
       .route = "/me/google/calendars",
       .reply = replyJson({{"calendars", json::array({{{"id", "g1"}}, "odd"})}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listGoogleCalendars(); },
       .url = "/me/google/calendars",
       .result = json::array({{{"id", "g1"}}, "odd"})},
      {.name = "listGoogleCalendars without the member",
       .method = "GET",
       .route = "/me/google/calendars",
       .reply = replyJson({{"other", 1}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listGoogleCalendars(); },
       .url = "/me/google/calendars",
       .result = json::array()},
      {.name = "listOutlookCalendars with a null member",
       .method = "GET",
       .route = "/me/outlook/calendars",
       .reply = replyJson({{"calendars", nullptr}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listOutlookCalendars(); },
       .url = "/me/outlook/calendars",
       .result = json::array()},
      {.name = "updateCalendarSync",
       .method = "PATCH",
       .route = "/me/google/calendars/primary@group.calendar",
       .reply = replyJson({{"ok", true}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.updateCalendarSync("primary@group.calendar", true);
         co_return nullptr;
       },
       .url = "/me/google/calendars/primary%40group.calendar",
       .body = json{{"sync_enabled", true}}},
      {.name = "updateOutlookCalendarSync",
       .method = "PATCH",
       .route = "/me/outlook/calendars/AAMk=",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.updateOutlookCalendarSync("AAMk=", false);
         co_return nullptr;
       },
       .url = "/me/outlook/calendars/AAMk%3D",
       .body = json{{"sync_enabled", false}}},
      {.name = "getReminders",
       .method = "GET",
       .route = "/me/reminders",
       .reply = replyJson({{"reminders", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getReminders(); },
       .url = "/me/reminders",
       .result = {{"reminders", json::array()}}},
      {.name = "getRemindersByEvent",
       .method = "GET",
       .route = "/me/reminders",
       .reply = replyJson({{"reminders", json::array({{{"id", "R-1"}}})}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E 1"); },
       .url = "/me/reminders?event_id=E%201",
       .result = json::array({{{"id", "R-1"}}})},
      {.name = "getRemindersByEvent with an empty answer",
       .method = "GET",
       .route = "/me/reminders",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E-2"); },
       .url = "/me/reminders?event_id=E-2",
       .result = json::array()},
      {.name = "getRemindersByEvent with a null answer",
       .method = "GET",
       .route = "/me/reminders",
       .reply = replyRaw("null"),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getRemindersByEvent("E-3"); },
       .url = "/me/reminders?event_id=E-3",
       .result = json::array()},
      {.name = "createReminder sends a local time as the same instant in UTC",
       .method = "POST",
       .route = "/me/reminders",
       .reply = replyJson({{"id", "R-2"}}, 201),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.createReminder("E-1", "Standup", berlinMorning());
       },
       .url = "/me/reminders",
       .body = json{{"meeting_name", "Standup"},
                    {"reminder_time", "2025-03-30T01:30:00.250Z"},
                    {"event_id", "E-1"}},
       .result = {{"id", "R-2"}}},
      {.name = "createReminder writes microseconds when the instant has them",
       .method = "POST",
       .route = "/me/reminders",
       .reply = replyJson({{"id", "R-3"}}, 201),
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.createReminder("E-1", "", berlinMorning() + std::chrono::microseconds(125));
       },
       .url = "/me/reminders",
       .body =
           json{{"meeting_name", ""}, {"reminder_time", "2025-03-30T01:30:00.250125Z"}, {"event_id", "E-1"}},
       .result = {{"id", "R-3"}}},
      {.name = "deleteReminder",
       .method = "DELETE",
       .route = "/me/reminders/R-1",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteReminder("R-1");
         co_return nullptr;
       },
       .url = "/me/reminders/R-1"},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(ActionsEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  const std::string notObject = "The answer is not a JSON object";
  const std::string notArray = "The answer is not a JSON array";
  EXPECT_EQ(messageIf<JsonTypeError>(
                failureOf("GET", "/me/reminders", replyJson(json::array()), api->getReminders())),
            notObject);
  EXPECT_EQ(messageIf<JsonTypeError>(failureOf(
                "GET", "/me/categories", replyJson({{"categories", json::array()}}), api->getCategories())),
            notArray);
  EXPECT_EQ(
      messageIf<JsonTypeError>(failureOf("GET", "/me/calendars", replyJson({{"a", 1}}), api->getCalendars())),
      notArray);
  EXPECT_EQ(
      messageIf<JsonTypeError>(failureOf("GET", "/me/google/calendars", replyJson({{"calendars", "primary"}}),
                                         api->listGoogleCalendars())),
      notArray);
  EXPECT_EQ(messageIf<JsonTypeError>(failureOf("GET", "/me/outlook/calendars", replyJson(json::array()),
                                               api->listOutlookCalendars())),
            notObject);
  // Only an empty answer is tolerated; a list of reminders where the object belongs is not.
  EXPECT_EQ(messageIf<JsonTypeError>(
                failureOf("GET", "/me/reminders", replyJson(json::array()), api->getRemindersByEvent("E-1"))),
            notObject);
}

}  // namespace
}  // namespace velmora::testing
