/*
 * Builds query parameters and JSON bodies for actions, events and categories, sends them through
 * api_ and turns the answers into models. Every request method follows the same order: send, wait,
 * let accept compare the status with the codes that count as success, and only then look at the
 * body. Page and list reads treat an answer without usable JSON as empty, while the two create
 * methods fail on it, because they must return the new item. JSON that arrives wrapped in a text
 * body is unwrapped first, and there a wrong kind of value is an error.
 */
#include "clientcore/core/api/actions_service.h"

#include <cstdio>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/http/http_response.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;
using nlohmann::json;

namespace {

// Kept as text because query values are strings; both the filtered and the unfiltered page
// requests send it.
constexpr const char* kLimit = "20";

// With an empty id, deleteAction would address "/me/actions/", which names no single action. The
// throw happens while the path is being put together, so nothing is sent.
std::string segment(const std::string& id) {
  if (id.empty()) throw ArgumentError("id", "An empty id names no item", "");
  return http::encodePathSegment(id);
}

// A missing value leaves the parameter out altogether, whereas an empty string that was given is
// still added with an empty value.
void addWhenGiven(http::QueryParameters& query, const char* name, const std::optional<std::string>& value) {
  if (value) query.emplace_back(name, *value);
}

// The JSON an answer carries: a JSON body as it is, a JSON text inside a text body decoded (depth-bounded as
// every body is); nothing when there is no JSON at all.
std::optional<json> answerJson(const http::HttpResponse& response) {
  if (!response.isJson()) return std::nullopt;
  const json& body = response.json();
  if (!body.is_string()) return body;
  // Unwraps one level only: if the decoded text is itself a JSON string, that string is returned
  // as the value and the callers judge its kind.
  const http::ResponseData decoded = http::decodeJsonOrText(body.get<std::string>());
  if (const json* inner = std::get_if<json>(&decoded)) return *inner;
  return std::nullopt;
}

// An object answer: an object body, or a text holding one; a text holding another kind fails with a type
// error; nothing for any other body.
std::optional<json> objectAnswer(const http::HttpResponse& response) {
  std::optional<json> value = answerJson(response);
  if (!value) return std::nullopt;
  if (!value->is_object()) {
    // The raw body tells the two cases apart: a text body reached this point because it decoded to
    // JSON of the wrong kind, while a direct array or number counts as no answer. Calling json()
    // is valid here, since answerJson gives a value only when isJson held.
    if (response.json().is_string()) throw JsonTypeError("a JSON object");
    return std::nullopt;
  }
  return value;
}

// Compares with an exact list, so another 2xx code such as 204 fails unless the caller names it.
// The failure text is the whole content of the error; neither the status nor the body is added to
// it.
void accept(const http::HttpResponse& response, std::initializer_list<int> statuses, const char* failure) {
  for (const int status : statuses) {
    if (response.statusCode == status) return;
  }
  throw ActionsServiceError(failure);
}

// A page of actions: an object body is read off the main loop, an object inside a text body as before.
template <typename Page>
engine::Task<Page> readActionsPage(http::HttpResponse response) {
  // The response is moved away in this branch alone, and the branch returns, so the code below can
  // still read it. An object in a text body fails the is_object test and takes the lower path.
  if (response.isJson() && response.json().is_object()) {
    engine::Task<Page> reading = readPageAnswer(std::move(response), PageShape::object, [](const json& body) {
      return engine::JsonReader(body).get<Page>();
    });
    co_return co_await std::move(reading);
  }
  const std::optional<json> body = objectAnswer(response);
  // A direct array, or a body that is not JSON, ends as a default-built page and not as an error.
  if (!body) co_return Page{};
  co_return engine::JsonReader(*body).get<Page>();
}

// Starting from json::array() makes an empty list go out as [] and not as null, which a plain json
// value would be.
json ids(const std::vector<std::string>& list) {
  json array = json::array();
  for (const std::string& id : list) array.push_back(id);
  return array;
}

json attendeeList(const std::vector<EventAttendee>& attendees) {
  json array = json::array();
  for (const EventAttendee& attendee : attendees) array.push_back(attendee.toJson());
  return array;
}

// The day is the local calendar day of the time, and the time of day is dropped. The ninth of
// March 2025 gives "2025-03-09": 10 characters and the terminator, which fit the 16 bytes, and
// snprintf would cut a longer text instead of writing past the end.
std::string dateText(ActionTime time) {
  const i18n::CivilDateTime fields = i18n::localFields(time);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
  return text;
}

// The limit is always present; the three filters appear only when given. With just a category the
// query holds "category" and "limit".
http::QueryParameters pageQuery(const std::optional<std::string>& actor,
                                const std::optional<std::string>& category,
                                const std::optional<std::string>& cursor) {
  http::QueryParameters query;
  addWhenGiven(query, "category", category);
  addWhenGiven(query, "actor", actor);
  addWhenGiven(query, "cursor", cursor);
  query.emplace_back("limit", kLimit);
  return query;
}

}  // namespace

std::string recurrenceScopeName(RecurrenceEditScope scope) {
  switch (scope) {
    case RecurrenceEditScope::thisEvent:
      return "this";
    case RecurrenceEditScope::thisAndFuture:
      return "this_and_future";
    case RecurrenceEditScope::all:
      return "all";
  }
  // Reached only by a value outside the enumeration; it falls back to the narrowest scope, so that
  // such a value does not touch the other events of a series.
  return "this";
}

// Asks the same path as getCategorizedActionsAndEvents but without actor or category, and reads
// the answer as another page type. The cursor continues an earlier page; without one the query
// holds just the limit.
engine::Task<AllCategoriesResponse> ActionsService::getAllCategorizedActions(
    std::optional<std::string> cursor) {
  http::QueryParameters query{{"limit", kLimit}};
  addWhenGiven(query, "cursor", cursor);
  engine::Task<http::HttpResponse> request = api_->get("/me/actions/categorized", std::move(query));
  http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to load all categorized actions");
  engine::Task<AllCategoriesResponse> reading = readActionsPage<AllCategoriesResponse>(std::move(response));
  co_return co_await std::move(reading);
}

// Takes no cursor, so it asks for the first page of the filtered list each time; pageQuery gets
// nullopt in the cursor's place.
engine::Task<CategorizedActionsResponse> ActionsService::getCategorizedActionsAndEvents(
    std::optional<std::string> actor, std::optional<std::string> category) {
  engine::Task<http::HttpResponse> request =
      api_->get("/me/actions/categorized", pageQuery(actor, category, std::nullopt));
  http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to load categorized actions");
  engine::Task<CategorizedActionsResponse> reading =
      readActionsPage<CategorizedActionsResponse>(std::move(response));
  co_return co_await std::move(reading);
}

engine::Task<PagedActionsResponse> ActionsService::getActionsAndEvents(std::optional<std::string> actor,
                                                                       std::optional<std::string> category,
                                                                       std::optional<std::string> cursor) {
  engine::Task<http::HttpResponse> request = api_->get("/me/actions", pageQuery(actor, category, cursor));
  http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to load actions");
  engine::Task<PagedActionsResponse> reading = readActionsPage<PagedActionsResponse>(std::move(response));
  co_return co_await std::move(reading);
}

// Expects a bare array, not a page object, and so does its own shape check in place of
// objectAnswer. No JSON and a direct non-array both give an empty list; a text body that decodes
// to something other than an array throws JsonTypeError.
engine::Task<std::vector<ActionResponse>> ActionsService::getActionsByConversationId(
    std::string conversationId) {
  engine::Task<http::HttpResponse> request =
      api_->get("/me/conversations/" + segment(conversationId) + "/actions");
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to load conversation actions");
  const std::optional<json> body = answerJson(response);
  if (!body) co_return std::vector<ActionResponse>{};
  if (!body->is_array()) {
    if (response.json().is_string()) throw JsonTypeError("a JSON array");
    co_return std::vector<ActionResponse>{};
  }
  co_return readActionItems(engine::JsonReader(*body), "conversation actions");
}

// Content, category and actor are always sent, even when empty; the call id and due date appear
// only when set.
json ActionsService::actionBody(const NewAction& action) {
  json body = {{"content", action.content}, {"category", action.category}, {"actor", action.actor}};
  if (action.callSid) body["call_sid"] = *action.callSid;
  if (action.dueDate) body["due_date"] = *action.dueDate;
  return body;
}

// Only the set members enter the body, so an absent key means no change was asked for. With just a
// status set, the body is that one member; with nothing set it is {} and not null, thanks to
// json::object().
json ActionsService::updateBody(const ActionUpdate& update) {
  json body = json::object();
  if (update.status) body["status"] = *update.status;
  if (update.category) body["category"] = *update.category;
  if (update.content) body["content"] = *update.content;
  if (update.actor) body["actor"] = *update.actor;
  if (update.dueDate) body["due_date"] = *update.dueDate;
  // An unset dueDate is simply left out of the body, so it cannot express removal; this separate
  // flag does.
  if (update.clearDueDate) body["clear_due_date"] = true;
  return body;
}

// Gives flat members that eventBody merges into the event itself. A rule with frequency none gives
// an empty object, so merging it adds nothing and the event goes out as a single one.
json ActionsService::recurrenceFields(const RecurrenceConfig& rule) {
  json body = json::object();
  if (rule.frequency == RecurrenceFrequency::none) return body;
  body["recurrence_frequency"] = recurrenceFrequencyName(rule.frequency);
  // An interval of 1 or less is left out, while 2, for every second period, is sent as 2.
  if (rule.interval > 1) body["recurrence_interval"] = rule.interval;
  if (!rule.byDay.empty()) {
    json days = json::array();
    for (const int day : rule.byDay) {
      // A day number without a weekday code is dropped, so that no empty code gets into the list.
      if (!weekdayCode(day).empty()) days.push_back(weekdayCode(day));
    }
    body["recurrence_by_day"] = days;
  }
  if (rule.byMonthDay) body["recurrence_by_monthday"] = *rule.byMonthDay;
  if (rule.count) body["recurrence_count"] = *rule.count;
  // The end is sent as a date without a time, taken from the local day of the given moment.
  if (rule.until) body["recurrence_until"] = dateText(*rule.until);
  return body;
}

// Five members are always present. An empty description, location or conference link counts as not
// given, since a new event has no earlier value to clear; eventUpdateBody treats the same fields
// differently.
json ActionsService::eventBody(const NewEvent& event) {
  json body = {{"title", event.title},
               {"category", event.category},
               {"event_time", event.eventTime},
               {"actor", event.actor},
               {"sync_to_external", event.syncToExternal}};
  if (event.durationMinutes) body["duration_minutes"] = *event.durationMinutes;
  if (event.callSid) body["call_sid"] = *event.callSid;
  if (event.description && !event.description->empty()) body["description"] = *event.description;
  if (event.location && !event.location->empty()) body["location"] = *event.location;
  if (event.allDay) body["all_day"] = true;
  if (event.conferenceLink && !event.conferenceLink->empty()) body["conference_link"] = *event.conferenceLink;
  if (!event.attendees.empty()) body["attendees"] = attendeeList(event.attendees);
  // update() copies the recurrence members to the top level of the body, beside "title" and
  // "event_time", and does not nest them under a key of their own.
  if (event.recurrence) body.update(recurrenceFields(*event.recurrence));
  if (event.timezone) body["timezone"] = *event.timezone;
  return body;
}

// Title, time, all-day and sync settings go out with every update, so the caller must fill them
// with the event's current values even when it changes something else. The remaining members are
// sent only when set.
json ActionsService::eventUpdateBody(const EventUpdate& update) {
  json body = {{"title", update.title},
               {"event_time", update.eventTime},
               {"all_day", update.allDay},
               {"sync_to_external", update.syncToExternal}};
  if (update.category) body["category"] = *update.category;
  if (update.durationMinutes) body["duration_minutes"] = *update.durationMinutes;
  if (update.actor) body["actor"] = *update.actor;
  if (update.updateScope) body["update_scope"] = recurrenceScopeName(*update.updateScope);
  // Tested for presence alone: an empty text or an empty attendee list is sent as such, so a
  // caller can blank a field, while nullopt leaves it out.
  if (update.description) body["description"] = *update.description;
  if (update.location) body["location"] = *update.location;
  if (update.conferenceLink) body["conference_link"] = *update.conferenceLink;
  if (update.attendees) body["attendees"] = attendeeList(*update.attendees);
  return body;
}

engine::Task<ActionResponse> ActionsService::createAction(NewAction action) {
  engine::Task<http::HttpResponse> request = api_->post("/me/actions", actionBody(action));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200, 201}, "Failed to create action");
  const std::optional<json> body = objectAnswer(response);
  // A success status without a JSON object has no item to return, so it fails with the same text
  // as a refused request. Callers cannot tell from this error whether the action was stored.
  if (!body) throw ActionsServiceError("Failed to create action");
  co_return engine::JsonReader(*body).get<ActionResponse>();
}

engine::Task<void> ActionsService::updateAction(std::string id, ActionUpdate update) {
  engine::Task<http::HttpResponse> request = api_->put("/me/actions/" + segment(id), updateBody(update));
  const http::HttpResponse response = co_await std::move(request);
  // The status alone decides; the answer's body is not read, so a caller that needs the stored
  // state has to load it again.
  accept(response, {200}, "Failed to update action");
}

engine::Task<void> ActionsService::deleteAction(std::string id) {
  engine::Task<http::HttpResponse> request = api_->del("/me/actions/" + segment(id));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to delete action");
}

engine::Task<void> ActionsService::bulkDelete(std::vector<std::string> actionIds,
                                              std::vector<std::string> eventIds) {
  // Both keys are always sent, so deleting actions alone carries "event_ids" as an empty array.
  json body = {{"action_ids", ids(actionIds)}, {"event_ids", ids(eventIds)}};
  engine::Task<http::HttpResponse> request = api_->post("/me/actions/bulk-delete", std::move(body));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to bulk delete items");
}

engine::Task<void> ActionsService::bulkUpdateCategory(std::vector<std::string> actionIds,
                                                      std::string category,
                                                      std::vector<std::string> eventIds) {
  json body = {{"action_ids", ids(actionIds)}, {"event_ids", ids(eventIds)}, {"category", category}};
  engine::Task<http::HttpResponse> request = api_->post("/me/actions/bulk-category", std::move(body));
  const http::HttpResponse response = co_await std::move(request);
  // A 206 counts as success like a 200, and as the body is not read, the caller is not told which
  // of the two came back.
  accept(response, {200, 206}, "Failed to bulk update category");
}

// Follows createAction, including the failure when no object comes back, and returns the event as
// an ActionResponse, the type shared by actions and events.
engine::Task<ActionResponse> ActionsService::createEvent(NewEvent event) {
  engine::Task<http::HttpResponse> request = api_->post("/me/events", eventBody(event));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200, 201}, "Failed to create event");
  const std::optional<json> body = objectAnswer(response);
  if (!body) throw ActionsServiceError("Failed to create event");
  co_return engine::JsonReader(*body).get<ActionResponse>();
}

engine::Task<void> ActionsService::updateEvent(std::string id, EventUpdate update) {
  engine::Task<http::HttpResponse> request = api_->put("/me/events/" + segment(id), eventUpdateBody(update));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to update event");
}

// Returns the ids that are gone, because deleting with a scope can remove more than the event
// named by id. Without a scope the "delete_scope" parameter is left out.
engine::Task<std::vector<std::string>> ActionsService::deleteEvent(std::string id,
                                                                   std::optional<RecurrenceEditScope> scope) {
  http::QueryParameters query;
  if (scope) query.emplace_back("delete_scope", recurrenceScopeName(*scope));
  engine::Task<http::HttpResponse> request = api_->del("/me/events/" + segment(id), std::move(query));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to delete event");
  const std::optional<json> body = answerJson(response);
  if (body && body->is_object()) {
    const auto found = body->find("deleted_event_ids");
    if (found != body->end() && found->is_array()) {
      std::vector<std::string> deleted;
      for (const json& element : *found) {
        // Elements that are not text are skipped: ["e1", 7, "e2"] gives e1 and e2. An empty array
        // is taken at its word and gives an empty list, not the fallback below.
        if (element.is_string()) deleted.push_back(element.get<std::string>());
      }
      co_return deleted;
    }
  }
  // Without a usable list the deleted event is taken to be the requested one. The path was built
  // from a copy, so id still holds its value here.
  co_return std::vector<std::string>{id};
}

// Categories are addressed by name, so the name passes through segment like an id: an empty one
// throws before sending, and the rest is encoded for the path.
engine::Task<void> ActionsService::deleteCategory(std::string name) {
  engine::Task<http::HttpResponse> request = api_->del("/me/categories/" + segment(name));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to delete category");
}

engine::Task<void> ActionsService::renameCategory(std::string oldName, std::string newName) {
  // Both names travel in the JSON body and not in the path, so they are sent as written, without
  // path encoding.
  json body = {{"old_category", oldName}, {"new_category", newName}};
  engine::Task<http::HttpResponse> request = api_->post("/me/categories/rename", std::move(body));
  const http::HttpResponse response = co_await std::move(request);
  accept(response, {200}, "Failed to rename category");
}

}  // namespace velmora
