/*
 * Turns the calendar's operations into HTTP requests and the answers into records. A request
 * builds its path, query or JSON body, lets ApiClient send it, suspends until the response and
 * then decodes or drops it. The coroutines take their arguments by value, so the client's
 * shared_ptr and the texts live in the coroutine's frame across the suspension. Both month
 * searches share one helper and differ in path, day filter names and kind of item. Creating and
 * updating an event build their bodies from the same draft under different rules for empty fields.
 */
#include "clientcore/features/calendar/api/calendar_requests.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "engine/http/uri_encoding.h"
#include "engine/json/bounded_parse.h"
#include "engine/json/json_reader.h"

namespace velmora::calendar {
namespace {

// Starts from an explicit array because a default JSON value is null: with no attendees
// updateBody() sends [], which clears the list.
nlohmann::json people(const std::vector<EventPerson>& attendees) {
  nlohmann::json list = nlohmann::json::array();
  for (const EventPerson& one : attendees) list.push_back(one.toJson());
  return list;
}

// A value other than google gets the Outlook path, so a further provider would need a case of its
// own here.
std::string externalCalendarsPath(ExternalCalendars provider) {
  return provider == ExternalCalendars::google ? "/me/google/calendars" : "/me/outlook/calendars";
}

// An empty id would leave a path that names no event, so it is refused before a request is made.
// The encoding keeps an id within one segment: a/b becomes a%2Fb.
std::string eventPath(const std::string& id) {
  if (id.empty()) throw std::invalid_argument("an event id is required");
  return "/me/events/" + engine::http::encodePathSegment(id);
}

// CalendarSearch holds its days as plain strings, which convert to an optional that has a value,
// so the test for empty text is what leaves an unset day out.
void addFilled(engine::http::QueryParameters& query, const char* name,
               const std::optional<std::string>& value) {
  if (value && !value->empty()) query.emplace_back(name, *value);
}

// The filters under the search's names for its days, then the fixed page size, then the cursor.
engine::http::QueryParameters searchQuery(const CalendarSearch& search, const char* fromName,
                                          const char* toName) {
  engine::http::QueryParameters query;
  addFilled(query, "category", search.category);
  addFilled(query, fromName, search.from);
  addFilled(query, toName, search.to);
  query.emplace_back("limit", "200");
  addFilled(query, "cursor", search.cursor);
  return query;
}

engine::Task<CalendarSearchPage> searchPage(std::shared_ptr<ApiClient> api, std::string path,
                                            engine::http::QueryParameters query,
                                            CalendarSearchPage::Kind kind, TimePoint now) {
  engine::Task<engine::http::HttpResponse> request = api->get(std::move(path), std::move(query));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return CalendarSearchPage::fromJson(ApiClient::object(response), kind, now);
}

}  // namespace

CalendarSearchPage CalendarSearchPage::fromJson(const nlohmann::json& answer, Kind kind, TimePoint now) {
  const engine::JsonReader in(answer);
  if (!in.isObject()) throw engine::JsonDecodeError("$", "expected an object");
  CalendarSearchPage page;
  if (const std::optional<engine::JsonReader> items = in.optional<engine::JsonReader>("items")) {
    if (!items->isArray()) throw engine::JsonDecodeError(items->path(), "expected an array");
    // Counted before the loop skips anything: 200 elements, 3 of them no objects, give received
    // 200 and 197 items. By items.size() this full page would look like a short one.
    page.received = items->raw().size();
    for (const nlohmann::json& one : items->raw()) {
      if (!one.is_object()) continue;
      page.items.push_back(kind == Kind::events ? CalendarItem::fromEventSearchResult(one, now)
                                                : CalendarItem::fromActionSearchResult(one, now));
    }
  }
  page.nextCursor = in.optional<std::string>("next_cursor");
  return page;
}

// This is no coroutine: the query is built at the call, and searchPage()'s task then holds it. The
// same goes for searchActions().
engine::Task<CalendarSearchPage> searchEvents(std::shared_ptr<ApiClient> api, CalendarSearch search,
                                              TimePoint now) {
  return searchPage(std::move(api), "/me/events/search", searchQuery(search, "date_from", "date_to"),
                    CalendarSearchPage::Kind::events, now);
}

engine::Task<CalendarSearchPage> searchActions(std::shared_ptr<ApiClient> api, CalendarSearch search,
                                               TimePoint now) {
  return searchPage(std::move(api), "/me/actions/search", searchQuery(search, "due_date_from", "due_date_to"),
                    CalendarSearchPage::Kind::actions, now);
}

engine::Task<Calendar> createCalendar(std::shared_ptr<ApiClient> api, std::string name) {
  nlohmann::json body = nlohmann::json::object();
  body["name"] = std::move(name);
  engine::Task<engine::http::HttpResponse> request = api->post("/me/calendars", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return Calendar::fromJson(ApiClient::object(response));
}

engine::Task<void> updateCalendar(std::shared_ptr<ApiClient> api, std::string name,
                                  std::optional<std::string> color, std::optional<bool> visible) {
  nlohmann::json body = nlohmann::json::object();
  // A field without a value is left out, not sent as null. The test for visible asks whether there
  // is a value, so false is sent and hides nothing by omission.
  if (color) body["color"] = std::move(*color);
  if (visible) body["visible"] = *visible;
  engine::Task<engine::http::HttpResponse> request =
      api->send("PATCH", "/me/calendars/" + ApiClient::segment(name), std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

nlohmann::json EventDraft::createBody() const {
  // The entries are pairs that start with a string, which makes nlohmann's initializer list an
  // object; one entry of another shape would turn the whole value into an array.
  nlohmann::json body{{"title", title},
                      {"category", category.empty() ? std::string(kUncategorized) : category},
                      {"event_time", eventTime},
                      {"actor", actor.value_or("Personal")},
                      {"sync_to_external", syncToExternal}};
  // An all-day event is sent without a length even if the draft still holds one: 30 minutes with
  // allDay set gives all_day and no duration_minutes.
  if (durationMinutes && !allDay) body["duration_minutes"] = *durationMinutes;
  if (callSid) body["call_sid"] = *callSid;
  if (!description.empty()) body["description"] = description;
  if (!location.empty()) body["location"] = location;
  if (!conferenceLink.empty()) body["conference_link"] = conferenceLink;
  if (allDay) body["all_day"] = true;
  if (!attendees.empty()) body["attendees"] = people(attendees);
  // Merges the rule's keys into the body and overwrites a key of the same name. The fields have to
  // be a JSON object, since update() throws for another type.
  body.update(ActionsService::recurrenceFields(recurrence));
  if (timezone && !timezone->empty()) body["timezone"] = *timezone;
  return body;
}

// An unset actor is left out here, where createBody() fills in Personal, so an update does not
// reassign the event. An empty category is sent as it stands. The call id, repeat rule and time
// zone are not part of an update.
nlohmann::json EventDraft::updateBody(const std::optional<std::string>& scope) const {
  nlohmann::json body{{"title", title},
                      {"event_time", eventTime},
                      {"all_day", allDay},
                      {"sync_to_external", syncToExternal},
                      {"category", category},
                      {"description", description},
                      {"location", location},
                      {"conference_link", conferenceLink},
                      {"attendees", people(attendees)}};
  if (durationMinutes && !allDay) body["duration_minutes"] = *durationMinutes;
  if (actor) body["actor"] = *actor;
  if (scope) body["update_scope"] = *scope;
  return body;
}

// recurrence and timezone keep their defaults, so a draft made here does not carry the stored
// event's repeat rule. updateBody() sends neither.
EventDraft EventDraft::of(const CalendarSource& event) {
  EventDraft draft;
  draft.title = event.title;
  draft.category = event.category;
  // A record without a start gives 0, the first second of 1970, and both bodies send it as it
  // stands, so a caller needs to set a real time first.
  draft.eventTime = event.eventTime.value_or(0);
  draft.durationMinutes = event.durationMinutes;
  draft.allDay = event.allDay.value_or(false);
  draft.actor = event.actor;
  draft.description = event.description.value_or("");
  draft.location = event.location.value_or("");
  draft.conferenceLink = event.conferenceLink.value_or("");
  draft.attendees = event.attendees;
  draft.syncToExternal = event.syncToExternal.value_or(true);
  // An empty id stays unset, so createBody() leaves call_sid out instead of sending an empty text.
  if (!event.callSid.empty()) draft.callSid = event.callSid;
  return draft;
}

engine::Task<CalendarSource> createCalendarEvent(std::shared_ptr<ApiClient> api, EventDraft draft) {
  engine::Task<engine::http::HttpResponse> request = api->post("/me/events", draft.createBody());
  const engine::http::HttpResponse response = co_await std::move(request);
  // A copy, because it may be replaced by the JSON held in its own text. ApiClient::object would
  // refuse such a text answer before it could be unpacked, so the object test comes after that
  // step.
  nlohmann::json body = response.json();
  // An answer that came as text holding JSON is read with the same nesting bound as any answer.
  if (body.is_string())
    body = engine::parseJsonWithin(body.get_ref<const std::string&>(), engine::http::kMaxJsonDepth).value;
  if (!body.is_object()) throw std::runtime_error("Failed to create event");
  co_return CalendarSource::fromJson(body, "event");
}

engine::Task<void> updateCalendarEvent(std::shared_ptr<ApiClient> api, std::string id, EventDraft draft,
                                       std::optional<std::string> scope) {
  // The answer's body is dropped, so a caller that wants the event as stored has to load it again.
  engine::Task<engine::http::HttpResponse> request = api->put(eventPath(id), draft.updateBody(scope));
  co_await std::move(request);
}

engine::Task<std::vector<std::string>> deleteCalendarEvent(std::shared_ptr<ApiClient> api, std::string id,
                                                           std::optional<std::string> scope) {
  engine::http::QueryParameters query;
  if (scope) query.emplace_back("delete_scope", *scope);
  engine::Task<engine::http::HttpResponse> request = api->del(eventPath(id), std::move(query));
  const engine::http::HttpResponse response = co_await std::move(request);
  std::vector<std::string> ids;
  const nlohmann::json& body = response.json();
  if (body.is_object()) {
    const auto found = body.find("deleted_event_ids");
    // An array is taken as the full answer even when it is empty, and elements that are no texts
    // are skipped: ["a", 7, "b"] gives a and b.
    if (found != body.end() && found->is_array()) {
      for (const nlohmann::json& one : *found) {
        if (one.is_string()) ids.push_back(one.get<std::string>());
      }
      co_return ids;
    }
  }
  // Reached when the answer is no object or holds no such array; the requested id then stands for
  // the deletion.
  ids.push_back(id);
  co_return ids;
}

engine::Task<void> updateActionStatus(std::shared_ptr<ApiClient> api, std::string id, std::string status) {
  // Without this test an empty id would send the PUT to a path that names no action.
  if (id.empty()) throw std::invalid_argument("an action id is required");
  engine::Task<engine::http::HttpResponse> request =
      api->put("/me/actions/" + engine::http::encodePathSegment(id), nlohmann::json{{"status", status}});
  co_await std::move(request);
}

engine::Task<std::vector<Reminder>> getReminders(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->get("/me/reminders");
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return parseReminderList(ApiClient::object(response));
}

// Uses the path of getReminders(), narrowed by a query parameter, so the id is not encoded as a
// path segment here.
engine::Task<std::vector<EventReminder>> getEventReminders(std::shared_ptr<ApiClient> api,
                                                           std::string eventId) {
  engine::http::QueryParameters query;
  query.emplace_back("event_id", std::move(eventId));
  engine::Task<engine::http::HttpResponse> request = api->get("/me/reminders", std::move(query));
  const engine::http::HttpResponse response = co_await std::move(request);
  std::vector<EventReminder> reminders;
  // Has to come before memberList(), which fails for an answer that is no object, while an empty
  // or null one just means no reminders.
  if (isEmptyAnswer(response)) co_return reminders;
  for (const nlohmann::json& one : ApiClient::memberList(response, "reminders"))
    reminders.push_back(EventReminder::fromJson(one));
  co_return reminders;
}

engine::Task<void> createReminder(std::shared_ptr<ApiClient> api, std::string eventId,
                                  std::string meetingName,
                                  std::chrono::system_clock::time_point reminderTime) {
  nlohmann::json body = nlohmann::json::object();
  body["meeting_name"] = std::move(meetingName);
  body["reminder_time"] = wireTimestamp(reminderTime);
  body["event_id"] = std::move(eventId);
  engine::Task<engine::http::HttpResponse> request = api->post("/me/reminders", std::move(body));
  // The answer is checked for its shape and then dropped, so a caller that wants to delete the new
  // reminder has to load the list to learn its id.
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteReminder(std::shared_ptr<ApiClient> api, std::string reminderId) {
  engine::Task<engine::http::HttpResponse> request =
      api->del("/me/reminders/" + ApiClient::segment(reminderId));
  co_await std::move(request);
}

engine::Task<std::vector<ExternalCalendar>> listExternalCalendars(std::shared_ptr<ApiClient> api,
                                                                  ExternalCalendars provider) {
  engine::Task<engine::http::HttpResponse> request = api->get(externalCalendarsPath(provider));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return readExternalCalendars(ApiClient::memberList(response, "calendars"), provider);
}

// Calendars are addressed below their provider's path, so id and provider have to belong together:
// for Outlook the request goes to /me/outlook/calendars/ followed by the encoded id.
engine::Task<void> setExternalCalendarSync(std::shared_ptr<ApiClient> api, ExternalCalendars provider,
                                           std::string id, bool on) {
  nlohmann::json body = nlohmann::json::object();
  body["sync_enabled"] = on;
  engine::Task<engine::http::HttpResponse> request =
      api->send("PATCH", externalCalendarsPath(provider) + "/" + ApiClient::segment(id), std::move(body));
  co_await std::move(request);
}

}  // namespace velmora::calendar
