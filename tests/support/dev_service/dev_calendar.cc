/*
 * Serves a calendar that remembers changes: events, action items, reminder calls, calendars and
 * two external calendar lists. registerCalendarEndpoints() seeds one State and shares it with its
 * handlers, so what one request changes the next one reads. Seed dates are mostly laid around the
 * moment of registration. Event starts are kept as local wall time without a zone, while reminder
 * times are UTC, and the helpers at the top convert between the two. Lists of events and actions
 * go through page(), which filters first and then cuts pages.
 */
#include "tests/support/dev_service/dev_calendar.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing::dev_calendar {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// Small enough that the 29 seeded events need six pages when no filter is given (cursors 5, 10,
// 15, 20, 25), while the four actions fit on one.
constexpr std::size_t kPageSize = 5;

// Local wall time (the service's clock and the app's zone are the same machine's) as ISO 8601 without a
// zone; the day is counted from today and rolls over months as the C library does.
std::string localTime(int dayOffset, int hour, int minute = 0) {
  std::time_t now = std::time(nullptr);
  // Copied at once, since localtime() returns a pointer to storage that later calls overwrite.
  std::tm day = *std::localtime(&now);
  day.tm_mday += dayOffset;
  day.tm_hour = hour;
  day.tm_min = minute;
  day.tm_sec = 0;
  // Lets mktime() work out daylight saving for the target day. Keeping today's flag would shift
  // the hour by one for a day on the other side of a change.
  day.tm_isdst = -1;
  // Called for its side effect: it normalises the fields in place, so January 30 plus 3, which is
  // day 33 of January, prints as February 2.
  std::mktime(&day);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &day);
  return buffer;
}

// A date of this year as ISO 8601 local time.
std::string onDate(int year, int month, int day, int hour, int minute = 0) {
  // Room for five ints at their widest (11 characters each), so that no value can cut the text short.
  char buffer[64];
  // Nothing is normalised here, unlike in localTime(), so the caller must pass a day that exists
  // in the month.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
  return buffer;
}

// Returns the first value under that name. An absent parameter and an empty one look the same, and
// the callers take both as "no filter".
std::string query(R request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return {};
}

// An instant as the service writes it: UTC with a "Z".
std::string utcTime(std::time_t when) {
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&when));
  return buffer;
}

// The instant of a local wall time written by localTime().
std::time_t instantOfLocal(const std::string& text) {
  // Expects exactly the layout localTime() writes. The fields then move to what std::tm counts
  // from: for "2025-03-04T14:00:00" the year becomes 125 and the month 2. With tm_isdst at -1,
  // mktime() reads the result as local time and picks the daylight saving itself.
  std::tm day{};
  std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &day.tm_year, &day.tm_mon, &day.tm_mday, &day.tm_hour,
              &day.tm_min, &day.tm_sec);
  day.tm_year -= 1900;
  day.tm_mon -= 1;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

// The handlers hold this through shared_ptr copies, so it lives as long as any of them. Vector
// order is creation order and is also the order in which lists are answered; nothing sorts by
// date.
struct State {
  std::vector<json> events;
  std::vector<json> reminders;
  // Only ever counts up, so a deleted reminder's id is not given out again. The seed uses rem-1 to
  // rem-6, and the first posted reminder is rem-7.
  int remindersCreated = 0;
  std::vector<json> actions;
  std::vector<json> calendars;
  json google = json::array();
  json outlook = json::array();
  // Numbers posted events alone: the first is "ev-new-1", whatever the seed holds.
  int created = 0;

  // Gives a pointer into `events`, or null for an unknown id. Adding or erasing events can
  // invalidate it, so use it before changing the vector.
  json* event(const std::string& id) {
    for (json& one : events) {
      if (one.value("event_id", "") == id) return &one;
    }
    return nullptr;
  }
};

// Fills in the keys the seeded events have in common; location, description, attendees and
// recurrence keys are added by the caller where wanted, so readers must treat those as optional.
json event(std::string id, std::string title, std::string start, int minutes, std::string category) {
  return {{"event_id", std::move(id)},
          {"title", std::move(title)},
          {"start_time", std::move(start)},
          {"duration_minutes", minutes},
          {"category", std::move(category)},
          {"all_day", false},
          {"actor", "Personal"},
          {"sync_to_external", false},
          {"created_at", "2025-01-02T09:00:00Z"}};
}

// Builds the starting state. Events have to be in place before the reminders, because remind()
// looks up each event's title and start and quietly skips an id it can't find.
std::shared_ptr<State> seed() {
  auto s = std::make_shared<State>();
  s->calendars = {
      {{"name", "Work"}, {"color", "#1E88E5"}, {"visible", true}, {"sort_order", 0}, {"is_default", true}},
      {{"name", "Personal"}, {"color", "#43A047"}, {"visible", true}, {"sort_order", 1}},
      {{"name", "Family"}, {"color", "#FB8C00"}, {"visible", true}, {"sort_order", 2}},
      {{"name", "Birthdays"}, {"color", "#8E24AA"}, {"visible", false}, {"sort_order", 3}}};
  json standup = event("ev-standup", "Team standup", localTime(0, 9, 30), 15, "Work");
  standup["conference_link"] = "https://meet.example.com/standup";
  standup["attendees"] = json::array({{{"name", "Maya Patel"}, {"email", "maya@example.com"}},
                                      {{"name", "Leo Martins"}, {"email", "leo@example.com"}}});
  s->events.push_back(standup);
  // Runs from 14:00 to 15:30 today, so the 14:30 to 15:00 call below lies wholly inside it and the
  // day has two overlapping events.
  json review = event("ev-review", "Quarterly review", localTime(0, 14), 90, "Work");
  review["location"] = "Room 4B";
  review["description"] = "Numbers for the quarter and the hiring plan.";
  review["attendees"] = json::array({{{"name", "Ana Ruiz"}, {"email", "ana@example.com"}}});
  s->events.push_back(review);
  // Events with a caller: the event form names the saved contact behind the number.
  json dentist = event("ev-overlap", "Call with the dentist", localTime(0, 14, 30), 30, "Personal");
  dentist["actor"] = "+12125550138";
  s->events.push_back(dentist);
  json lunch = event("ev-lunch", "Lunch with Sam", localTime(1, 12, 30), 60, "Personal");
  lunch["actor"] = "+442079460321";
  lunch["location"] = "Café Lumen";
  s->events.push_back(lunch);
  // An all-day event is marked by its flag: the start is midnight and the duration 0, so its
  // length can't be read from the minutes.
  json trip = event("ev-trip", "Family trip", localTime(3, 0), 0, "Family");
  trip["all_day"] = true;
  s->events.push_back(trip);
  s->events.push_back(event("ev-dentist", "Dentist appointment", localTime(-2, 10), 45, "Personal"));
  s->events.push_back(event("ev-planning", "Planning session", localTime(-9, 15), 60, "Work"));
  s->events.push_back(event("ev-recital", "Piano recital", localTime(12, 18), 120, "Family"));
  // 34 days ahead is past the end of the current month whatever today's date is, just as the 31
  // days back of the check-up fall before its start.
  s->events.push_back(event("ev-offsite", "Team offsite", localTime(34, 9), 480, "Work"));
  s->events.push_back(event("ev-checkup", "Annual check-up", localTime(-31, 8, 30), 30, "Personal"));
  s->events.push_back(event("ev-conference", "Product conference", localTime(65, 9), 240, "Work"));
  // A weekly series: the master and its occurrences over ten weeks, the third one edited on its own.
  for (int week = -3; week < 7; ++week) {
    json one = event("ev-yoga-" + std::to_string(week + 3), "Yoga class", localTime(week * 7 + 2, 18), 60,
                     "Personal");
    one["recurring"] = true;
    one["recurrence_master_id"] = "ev-yoga";
    one["recurrence_type"] = week == 1 ? "exception" : "materialized";
    one["recurrence_display"] = "Weekly";
    if (week == 1) one["start_time"] = localTime(week * 7 + 2, 19);
    s->events.push_back(one);
  }
  // The weeks of this year's daylight-saving changes (Europe's last Sundays of March and October, the
  // United States' second Sunday of March and first of November): an event on each side of the change.
  std::time_t now = std::time(nullptr);
  const int year = std::localtime(&now)->tm_year + 1900;
  for (const auto& [month, day] : {std::pair{3, 8}, std::pair{3, 28}, std::pair{10, 25}, std::pair{11, 1}}) {
    const std::string tag = std::to_string(month) + "-" + std::to_string(day);
    s->events.push_back(event("ev-dst-a-" + tag, "Early flight", onDate(year, month, day, 7), 60, "Work"));
    // The latest day used in March is 28 + 2 = 30, and the other dates stay within their months as
    // well, which onDate() relies on.
    s->events.push_back(
        event("ev-dst-b-" + tag, "Call with Lisbon", onDate(year, month, day + 2, 16), 45, "Work"));
  }
  const auto action = [](std::string id, std::string title, int offset, std::string status,
                         std::string category) {
    std::time_t now = std::time(nullptr);
    // Whole days of 86400 seconds are exact here because the date is then taken in UTC, which has
    // no daylight saving. The due time is always noon UTC, so an offset of -1 gives yesterday's
    // UTC date at 12:00.
    now += static_cast<std::time_t>(offset) * 86400;
    std::tm day = *std::gmtime(&now);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT12:00:00Z", &day);
    return json{
        {"action_item_id", std::move(id)},     {"title", std::move(title)},       {"due_date", buffer},
        {"status", std::move(status)},         {"category", std::move(category)}, {"actor", "Personal"},
        {"created_at", "2025-01-02T09:00:00Z"}};
  };
  s->actions = {action("act-invoice", "Send the invoice to Lumen", 0, "open", "Work"),
                action("act-callback", "Call back Maya about the lease", -1, "open", "Personal"),
                action("act-gift", "Order a birthday gift", 2, "completed", "Family"),
                action("act-forms", "Sign the school forms", 5, "open", "Family")};
  // Reminder calls: the account's default of 15 minutes on the coming meetings, two on the review, and one
  // at a chosen time.
  const auto remind = [&s](const std::string& eventId, std::optional<int> minutes, int atOffsetMinutes = 0) {
    const json* one = s->event(eventId);
    if (!one) return;
    const std::string meeting = one->value("start_time", "");
    const std::time_t start = instantOfLocal(meeting);
    json reminder{{"reminder_id", "rem-" + std::to_string(++s->remindersCreated)},
                  {"event_id", eventId},
                  {"meeting_name", one->value("title", "")},
                  {"meeting_time", meeting},
                  {"reminder_time", utcTime(start - 60 * (minutes ? *minutes : atOffsetMinutes))},
                  {"minutes_before", minutes ? json(*minutes) : json(nullptr)},
                  {"status", "scheduled"}};
    s->reminders.push_back(std::move(reminder));
  };
  remind("ev-review", 15);
  remind("ev-review", 60);
  remind("ev-lunch", 15);
  remind("ev-lunch", std::nullopt, 150);
  remind("ev-recital", 1440);
  remind("ev-offsite", 15);
  // The two providers name a calendar by different keys, "summary" here and "name" for Outlook.
  // The read-only entry has "can_sync" false and no "sync_enabled" key at all.
  s->google = json::array(
      {{{"id", "g-velmora"}, {"summary", "Velmora"}, {"sync_enabled", true}, {"is_velmora_calendar", true}},
       {{"id", "g-primary"}, {"summary", "maya@example.com"}, {"sync_enabled", true}},
       {{"id", "g-holidays"}, {"summary", "Holidays"}, {"sync_enabled", false}},
       {{"id", "g-readonly"}, {"summary", "Shared (read only)"}, {"can_sync", false}}});
  s->outlook = json::array({{{"id", "o-work"}, {"name", "Work (Outlook)"}, {"sync_enabled", true}},
                            {{"id", "o-shared"}, {"name", "Shared team calendar"}, {"sync_enabled", false}}});
  return s;
}

// One page of `all` whose key `field` lies within [from, to] (by its first ten characters, a date).
json page(const std::vector<json>& all, const std::string& field, R request, const std::string& fromKey,
          const std::string& toKey) {
  // Dates in year-month-day form sort as text in date order, so plain string comparison is enough.
  // Both ends are inclusive as long as the bounds are ten-character dates too: a bound with a time
  // after it compares greater than the bare date, so as a lower bound it would leave out its own
  // day.
  const std::string from = query(request, fromKey);
  const std::string to = query(request, toKey);
  const std::string category = query(request, "category");
  std::vector<json> hits;
  for (const json& one : all) {
    const std::string day = one.value(field, "").substr(0, 10);
    if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    if (!category.empty() && one.value("category", "") != category) continue;
    hits.push_back(one);
  }
  std::size_t start = 0;
  // The cursor is an offset into the filtered hits, so it must be one handed out by an earlier
  // page and sent with the same filters. std::stoul throws on text that doesn't begin with a
  // number.
  if (const std::string cursor = query(request, "cursor"); !cursor.empty()) start = std::stoul(cursor);
  json items = json::array();
  for (std::size_t i = start; i < hits.size() && i < start + kPageSize; ++i) items.push_back(hits[i]);
  json body{{"items", items}, {"next_cursor", nullptr}};
  // Set only when hits remain: with 29 hits, start 20 gives "25", and start 25 leaves the null
  // that ends the paging.
  if (start + kPageSize < hits.size()) body["next_cursor"] = std::to_string(start + kPageSize);
  return body;
}

// The event as the service answers for one event (with "type" and "id").
json record(const json& one) {
  // Works on a copy, so the two extra keys don't get into the stored event or the search results.
  json out = one;
  out["type"] = "event";
  out["id"] = one.value("event_id", "");
  return out;
}

}  // namespace

void registerCalendarEndpoints(FakeService& service, const std::string& api,
                               std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  std::shared_ptr<State> s = seed();
  auto allowed = std::move(authorize);
  // One event; registered first, since the last matching pattern wins and "/me/events/search" is no id.
  service.onGet(api + "/me/events/:id", [s, allowed](R request, FakeReply& reply) {
    // When `allowed` returns false the reply stays as `allowed` left it; the handlers below keep
    // to the same rule, and none touches the state before this check.
    if (!allowed(request, reply)) return;
    const std::string id = request.params.at("id");
    // The series master is built on request, since the store holds just its occurrences. That
    // keeps it out of the search results, while an occurrence's "recurrence_master_id" can still
    // be fetched.
    if (id == "ev-yoga") {
      json master = event("ev-yoga", "Yoga class", "2025-01-07T18:00:00", 60, "Personal");
      master["recurring"] = true;
      master["recurrence"] = "FREQ=WEEKLY";
      master["recurrence_display"] = "Weekly";
      return void(reply.json(record(master)));
    }
    if (const json* one = s->event(id)) return void(reply.json(record(*one)));
    reply.json({{"detail", "Event not found"}}, 404);
  });
  service.onGet(api + "/me/events/search", [s, allowed](R request, FakeReply& reply) {
    if (allowed(request, reply)) reply.json(page(s->events, "start_time", request, "date_from", "date_to"));
  });
  service.onGet(api + "/me/actions/search", [s, allowed](R request, FakeReply& reply) {
    if (allowed(request, reply))
      reply.json(page(s->actions, "due_date", request, "due_date_from", "due_date_to"));
  });
  service.onPost(api + "/me/events", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const json body = request.json();
    // is_object() has to come first, because value() throws on anything but an object.
    if (!body.is_object() || body.value("title", "").empty())
      return void(reply.json({{"detail", "A title is required"}}, 422));
    // The whole body is kept, unknown keys included; the id, start and creation time are then
    // overwritten, so the client can't choose them.
    json one = body;
    one["event_id"] = "ev-new-" + std::to_string(++s->created);
    const std::time_t start = body.value("event_time", std::int64_t{0});
    char buffer[32];
    // Turns the epoch seconds into the same local layout the seeded events have, which page()
    // needs for its date comparison. Without "event_time" the start is the epoch itself.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", std::localtime(&start));
    one["start_time"] = buffer;
    one["created_at"] = "2025-01-02T09:00:00Z";
    s->events.push_back(one);
    reply.json(record(one), 201);
  });
  service.onPut(api + "/me/events/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    json* one = s->event(request.params.at("id"));
    if (!one) return void(reply.json({{"detail", "Event not found"}}, 404));
    const json body = request.json();
    // Only these keys are copied; others, such as "event_id" or "actor", are ignored. A key that
    // is missing from the body keeps its stored value, so a partial update works.
    for (const char* key : {"title", "category", "duration_minutes", "description", "location",
                            "conference_link", "attendees", "all_day", "sync_to_external"}) {
      if (body.contains(key)) (*one)[key] = body[key];
    }
    // The start is handled apart because it arrives as epoch seconds but is stored as local text.
    // A value that is not an integer leaves the start as it was.
    if (body.contains("event_time") && body["event_time"].is_number_integer()) {
      const std::time_t start = body["event_time"].get<std::int64_t>();
      char buffer[32];
      std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", std::localtime(&start));
      (*one)["start_time"] = buffer;
    }
    reply.json({{"status", "updated"}});
  });
  service.onDelete(api + "/me/events/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const std::string id = request.params.at("id");
    json deleted = json::array();
    std::erase_if(s->events, [&](const json& one) {
      // Deleting "ev-yoga" with scope "all" matches the master id of the ten occurrences and
      // removes them together. Deleting "ev-yoga-4" removes that one alone, even with scope "all",
      // because the id given is compared with master ids. The id is noted inside the predicate
      // since the event is gone afterwards; with no match the list is empty, not a 404.
      const bool hit = one.value("event_id", "") == id || (query(request, "delete_scope") == "all" &&
                                                           one.value("recurrence_master_id", "") == id);
      if (hit) deleted.push_back(one.value("event_id", ""));
      return hit;
    });
    reply.json({{"deleted_event_ids", deleted}});
  });
  service.onPut(api + "/me/actions/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    for (json& one : s->actions) {
      if (one.value("action_item_id", "") != request.params.at("id")) continue;
      const json body = request.json();
      // The status is the one key taken from the body; the reply is the whole item after the
      // change.
      if (body.contains("status")) one["status"] = body["status"];
      return void(reply.json(one));
    }
    reply.json({{"detail", "Action not found"}}, 404);
  });
  service.onGet(api + "/me/reminders", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const std::string eventId = query(request, "event_id");
    json list = json::array();
    for (const json& one : s->reminders) {
      // Without an "event_id" parameter the reminders of all events are listed.
      if (eventId.empty() || one.value("event_id", "") == eventId) list.push_back(one);
    }
    reply.json({{"reminders", list}});
  });
  service.onPost(api + "/me/reminders", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const json body = request.json();
    // The null default makes a missing "reminder_time" fail the string test like any other wrong
    // type, without value() throwing.
    if (!body.is_object() || !body.value("reminder_time", json()).is_string())
      return void(reply.json({{"detail", "A reminder time is required"}}, 422));
    const std::string eventId = body.value("event_id", "");
    const json* event = s->event(eventId);
    json one{{"reminder_id", "rem-" + std::to_string(++s->remindersCreated)},
             {"event_id", eventId},
             {"meeting_name", body.value("meeting_name", "")},
             {"meeting_time", event ? json(event->value("start_time", "")) : json(nullptr)},
             {"reminder_time", body["reminder_time"]},
             {"minutes_before", nullptr},
             {"status", "scheduled"}};
    s->reminders.push_back(one);
    reply.json(one, 201);
  });
  service.onDelete(api + "/me/reminders/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const std::string id = request.params.at("id");
    // std::erase_if returns how many were removed, so zero means the id was unknown.
    if (!std::erase_if(s->reminders, [&](const json& one) { return one.value("reminder_id", "") == id; }))
      return void(reply.json({{"detail", "Reminder not found"}}, 404));
    reply.json({{"status", "deleted"}});
  });
  service.onGet(api + "/me/calendars", [s, allowed](R request, FakeReply& reply) {
    // Answers a bare array, whereas the Google and Outlook lists below are wrapped in an object
    // under "calendars".
    if (allowed(request, reply)) reply.json(s->calendars);
  });
  service.onPost(api + "/me/calendars", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const std::string name = request.json().value("name", "");
    if (name.empty()) return void(reply.json({{"detail", "A name is required"}}, 422));
    // The new calendar goes last: the four seeded ones have orders 0 to 3, so the first one added
    // gets 4. That holds because no handler here removes calendars.
    json one{{"name", name},
             {"color", "#546E7A"},
             {"visible", true},
             {"sort_order", static_cast<int>(s->calendars.size())}};
    s->calendars.push_back(one);
    reply.json(one, 201);
  });
  service.onPatch(api + "/me/calendars/:name", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    for (json& one : s->calendars) {
      // The name serves as the id in the path, and only colour and visibility can be changed, so
      // it stays stable.
      if (one.value("name", "") != request.params.at("name")) continue;
      const json body = request.json();
      if (body.contains("color")) one["color"] = body["color"];
      if (body.contains("visible")) one["visible"] = body["visible"];
      return void(reply.json(one));
    }
    reply.json({{"detail", "Calendar not found"}}, 404);
  });
  // A pointer to member selects the provider's list, so one loop registers the same two handlers
  // for both. The list is read from the shared state at each request, which is how a GET shows an
  // earlier PATCH.
  for (const auto& [path, list] : {std::pair{"/me/google/calendars", &State::google},
                                   std::pair{"/me/outlook/calendars", &State::outlook}}) {
    const std::string base = api + path;
    const auto member = list;
    service.onGet(base, [s, allowed, member](R request, FakeReply& reply) {
      if (allowed(request, reply)) reply.json({{"calendars", (*s).*member}});
    });
    service.onPatch(base + "/:id", [s, allowed, member](R request, FakeReply& reply) {
      if (!allowed(request, reply)) return;
      for (json& one : (*s).*member) {
        // A body without "sync_enabled" turns syncing off. An unknown id changes nothing and still
        // gets the empty object as its answer.
        if (one.value("id", "") == request.params.at("id"))
          one["sync_enabled"] = request.json().value("sync_enabled", false);
      }
      reply.json(json::object());
    });
  }
}

}  // namespace velmora::testing::dev_calendar
