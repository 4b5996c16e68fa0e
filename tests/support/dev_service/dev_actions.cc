/*
 * Answers a FakeService's action, event, category and actor routes from one in-memory list of JSON
 * items. registerActionEndpoints fills an ActionStore with demo items, then hangs handlers on the
 * service that run only when the authorize callback returns true. The handlers read and change
 * that store directly, so a create, edit or delete shows up in the next request. The store is also
 * returned to the caller, which can pass it to fileLive to add items such as those liveItemEvents
 * builds. Demo dates are offsets from the `now` passed in, not from the system clock, so the same
 * input gives the same data.
 */
#include "tests/support/dev_service/dev_actions.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

namespace velmora::testing::dev_actions {

using nlohmann::json;

// State shared by the handlers, which reach it through a raw pointer. `items` mixes actions,
// events and jobs, told apart by their "type" key, and new entries go in at the front.
// `categories` is kept separately from the items, so code that writes an item's category must
// update it too, usually through noteCategory.
struct ActionStore {
  std::vector<json> items;
  std::vector<std::string> categories;
  // Fixed at registration. It decides which events are past and stamps created_at on posted
  // actions.
  std::int64_t now = 0;
  // Counts posted actions to build their ids. Deletes do not lower it, so an id is not handed out
  // twice.
  int created = 0;
};

namespace {

// Dividing by this and multiplying again drops the time of day. For 1000000 seconds, 1000000 /
// 86400 is 11, the day starts at 950400, and 17:00 on it is 1011600.
constexpr std::int64_t kDay = 86400;

// Writes UTC text of fixed width, so for four-digit years comparing two results as strings also
// compares them in time. The sort in demoItems depends on that.
std::string iso(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A floating due date: the UTC fields of `seconds` at 17:00, as the app writes the user's choice.
std::int64_t dueAt(std::int64_t seconds, int hour = 17) { return seconds / kDay * kDay + hour * 3600; }

// `created` is stored as ISO text, while `due` stays a number of seconds. call_sid is always
// written, as an empty string when the action came from no call.
json action(const std::string& id, const std::string& title, const std::string& category,
            const std::string& actor, std::int64_t created, std::optional<std::int64_t> due = std::nullopt,
            std::string status = "open", std::string callSid = "") {
  json item = {{"type", "action"}, {"id", id},       {"title", title},      {"category", category},
               {"status", status}, {"actor", actor}, {"call_sid", callSid}, {"created_at", iso(created)}};
  // Without a due date the key is left out rather than set to null. The update route returns an
  // item to this same shape by erasing the key.
  if (due) item["due_date"] = *due;
  return item;
}

// Start and end are numbers in seconds, and a 45 minute event ends 2700 seconds after its start.
// created_at is derived as three days before the start, so an event three days ahead counts as
// created now, and one further ahead has a created_at in the future.
json event(const std::string& id, const std::string& title, const std::string& category,
           const std::string& actor, std::int64_t start, std::int64_t minutes, std::string callSid = "") {
  return {{"type", "event"},
          {"id", id},
          {"title", title},
          {"category", category},
          {"actor", actor},
          {"call_sid", callSid},
          {"event_time", start},
          {"end_time", start + minutes * 60},
          {"duration_minutes", minutes},
          {"created_at", iso(start - 3 * kDay)}};
}

// The call of the receptionist's demo conversation and the conversation's id (dev_conversations).
constexpr const char* kReceptionistCall = "CA-demo-receptionist";
// Neither of these two ids carries the tag, unlike the item ids and the other call ids. The
// conversation route maps this one to the call above.
constexpr const char* kReceptionistConversation = "cv-demo-receptionist";

// Builds 17 items: nine actions, three single events, four stand-ups and one job. They cover the
// cases the routes tell apart, such as overdue and undated actions, completed ones, and past and
// future events. The tag ends every item id, so sets built with different tags do not share ids.
std::vector<json> demoItems(const std::string& tag, std::int64_t now) {
  const std::string call = "CA0101" + tag;
  const std::string dentistCall = "CA0102" + tag;
  std::vector<json> items = {
      action("ac-01-" + tag, "Send the Friday menu to Jonas", "Work", "+13125550123", now - 3600, dueAt(now),
             "open", call),
      action("ac-02-" + tag, "Confirm the deposit for the table", "Work", "+13125550123", now - 3500,
             dueAt(now + kDay), "open", call),
      action("ac-03-" + tag, "Book the plumber for the kitchen sink", "Home", "312-555-0199", now - 2 * kDay,
             dueAt(now - kDay)),
      action("ac-04-" + tag, "Renew the parking permit", "Personal errands", "Personal", now - 4 * kDay,
             dueAt(now + 5 * kDay)),
      action("ac-05-" + tag, "Email Priya the signed contract", "Work", "+13125550175", now - 5 * kDay,
             std::nullopt, "completed"),
      action("ac-06-" + tag, "Pick up the dry cleaning", "Uncategorized", "Personal", now - 6 * kDay),
      action("ac-07-" + tag, "Ask Sam about the London trip", "Follow-ups", "+442079460321", now - 7 * kDay,
             dueAt(now - 10 * kDay)),
      event("ev-01-" + tag, "Dentist check-up with Dr. Ortiz", "Health", "+12125550138", now + 2 * kDay, 45,
            dentistCall),
      event("ev-02-" + tag, "Lunch with Priya", "Work", "+13125550175", now - 2 * kDay, 60),
      // What the receptionist's demo call (dev_conversations) left: its booking and two follow-ups.
      event("ev-03-" + tag, "Haircut for Maya Patel with Jordan", "Work", "+13125550123", now + 3 * kDay, 45,
            kReceptionistCall),
      action("ac-08-" + tag, "Text Maya the studio's parking tips", "Follow-ups", "+13125550123", now - 900,
             dueAt(now), "open", kReceptionistCall),
      action("ac-09-" + tag, "Add Maya Patel to the client list", "Work", "+13125550123", now - 880,
             std::nullopt, "completed", kReceptionistCall),
  };
  // A weekly stand-up: the master and its next occurrences.
  const std::int64_t standUp = now / kDay * kDay + 9 * 3600 + kDay;
  // Occurrence 0 is the master, "st-00-" plus the tag, and 1 to 3 follow at seven day steps. The
  // id is made by putting one digit after "st-0", so the two-digit pattern holds for up to ten
  // occurrences.
  for (int i = 0; i < 4; ++i) {
    json instance = event(i == 0 ? "st-00-" + tag : "st-0" + std::to_string(i) + "-" + tag, "Team stand-up",
                          "Work", "Personal", standUp + i * 7 * kDay, 15);
    // This flag keeps an occurrence out of past_events whatever its start, and lets the event
    // delete route treat it as part of a series.
    instance["is_recurring"] = true;
    instance["recurrence_end"] = 0;
    instance["recurrence_display"] = "Weekly on Mon";
    instance["recurrence"] = "FREQ=WEEKLY;BYDAY=MO";
    // Only the later occurrences point to the master. The master has no such key, so the delete
    // route falls back to the item's own id to find its series.
    if (i > 0) {
      instance["recurrence_master_id"] = "st-00-" + tag;
      instance["recurrence_type"] = "materialized";
    }
    items.push_back(instance);
  }
  // The one item of type "job". The categorized and search routes skip that type, while the plain
  // action list returns it.
  items.push_back({{"type", "job"},
                   {"id", "jb-0102-" + tag},
                   {"title", "Call three caterers for quotes"},
                   {"category", "Work"},
                   {"status", "in_progress"},
                   {"call_sid", ""},
                   {"actor", "Personal"},
                   {"total_targets", 3},
                   {"completed_targets", 1},
                   {"created_at", iso(now - 1800)}});
  // Newest first, by comparing the ISO strings. Later stand-ups come out on top because their
  // created_at lies ahead of now. "ac-05" and "ev-02" both date from five days back, and std::sort
  // promises no order between such equals.
  std::sort(items.begin(), items.end(), [](const json& a, const json& b) {
    return a.at("created_at").get<std::string>() > b.at("created_at").get<std::string>();
  });
  return items;
}

// Returns the first value when a name repeats. A parameter sent with an empty value gives an empty
// string, not nullopt, so it still counts as present.
std::optional<std::string> queryValue(const RecordedRequest& request, const std::string& key) {
  for (const auto& [name, value] : request.query) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// A filter that is absent lets everything through, and two filters must both match exactly,
// including case. Type is not looked at, so callers that don't want jobs must drop them
// themselves.
bool matches(const json& item, const RecordedRequest& request) {
  const std::optional<std::string> category = queryValue(request, "category");
  const std::optional<std::string> actor = queryValue(request, "actor");
  if (category && item.value("category", "") != *category) return false;
  if (actor && item.value("actor", "") != *actor) return false;
  return true;
}

// Pages of 20 by an index cursor.
json page(const std::vector<json>& items, const RecordedRequest& request, const char* cursorKey) {
  // The cursor is a plain index into the filtered list, and it must begin with a number or stoul
  // throws. With 45 items, cursor "20" returns items 20 to 39 and the next cursor "40". Cursor
  // "40" returns the last five and no next cursor, and a start past the end gives an empty list.
  const std::size_t start = std::stoul(queryValue(request, "cursor").value_or("0"));
  json list = json::array();
  for (std::size_t i = start; i < std::min(items.size(), start + 20); ++i) list.push_back(items[i]);
  json body = {{"items", list}, {"has_more", start + 20 < items.size()}};
  if (start + 20 < items.size()) body[cursorKey] = std::to_string(start + 20);
  return body;
}

// The pointer goes into the vector itself, so writes through it change the store. Inserting into
// or erasing from `items` can invalidate it, so finish with it before doing either.
json* find(ActionStore& store, const std::string& id) {
  for (json& item : store.items) {
    if (item.value("id", "") == id) return &item;
  }
  return nullptr;
}

// Appends a category the first time it is seen and leaves known ones in place, so callers may call
// it after any write. "Uncategorized" is skipped here and gets into the list only through the
// initial list in registerActionEndpoints.
void noteCategory(ActionStore& store, const std::string& category) {
  if (category.empty() || category == "Uncategorized") return;
  if (std::find(store.categories.begin(), store.categories.end(), category) == store.categories.end())
    store.categories.push_back(category);
}

}  // namespace

// The action shares its call id with the first demo call of the same tag, so it shows up among
// that call's items. The event's created_at works out to now, as it starts three days ahead.
std::vector<dev_seed::LiveEvent> liveItemEvents(const std::string& tag, std::int64_t now) {
  return {
      {"action_created", action("ac-live-1-" + tag, "Call Harbor Street Bakery about the cake", "Follow-ups",
                                "+13125550186", now, dueAt(now + kDay), "open", "CA0101" + tag)},
      {"event_created", event("ev-live-1-" + tag, "Kitchen walkthrough with Northside Plumbing", "Home",
                              "312-555-0199", now + 3 * kDay, 30)},
  };
}

// Takes only the two creation events, and only when the data has created_at, which the search
// route reads without a fallback. Other events leave the store as it was.
void fileLive(ActionStore& store, const dev_seed::LiveEvent& event) {
  if (event.name != "action_created" && event.name != "event_created") return;
  if (!event.data.contains("created_at")) return;
  store.items.insert(store.items.begin(), event.data);
  noteCategory(store, event.data.value("category", ""));
}

// Handlers capture the store by raw pointer, so the caller must hold the returned shared_ptr for
// as long as the service can still run them.
std::shared_ptr<ActionStore> registerActionEndpoints(
    FakeService& service, const std::string& api, const std::string& tag, std::int64_t now,
    std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  auto store = std::make_shared<ActionStore>();
  store->now = now;
  store->items = demoItems(tag, now);
  // Lists every category demoItems uses. The seeded items do not pass through noteCategory, so a
  // new category there has to be added here as well.
  store->categories = {"Work", "Home", "Personal errands", "Follow-ups", "Health", "Uncategorized"};
  using R = const RecordedRequest&;
  // Wraps a handler so that it runs only after authorize returns true. On false nothing more is
  // written, and the reply stays as authorize left it.
  const auto guarded = [authorize](std::function<void(R, FakeReply&)> handler) {
    return [authorize, handler](R request, FakeReply& reply) {
      if (authorize(request, reply)) handler(request, reply);
    };
  };
  ActionStore* s = store.get();
  service.onGet(api + "/me/actions", guarded([s](R request, FakeReply& reply) {
                  std::vector<json> shown;
                  for (const json& item : s->items) {
                    if (matches(item, request)) shown.push_back(item);
                  }
                  // This route spells its cursor "nextCursor", where the categorized one uses
                  // "next_cursor". With has_more removed, a missing cursor is the only sign of the
                  // last page. The 17 demo items fit on one page, and four more would bring up a
                  // second.
                  json body = page(shown, request, "nextCursor");
                  body.erase("has_more");
                  reply.json(body);
                }));
  service.onGet(
      api + "/me/actions/categorized", guarded([s](R request, FakeReply& reply) {
        // The reply has two shapes. Without a filter it is one page of mixed items, and with a
        // category or actor it is four unpaged sections.
        if (!queryValue(request, "category") && !queryValue(request, "actor")) {
          std::vector<json> all = s->items;
          std::erase_if(all, [](const json& item) { return item.value("type", "") == "job"; });
          reply.json(page(all, request, "next_cursor"));
          return;
        }
        json sections = {{"future_events", json::array()},
                         {"past_events", json::array()},
                         {"pending_actions", json::array()},
                         {"completed_actions", json::array()}};
        for (const json& item : s->items) {
          if (!matches(item, request) || item.value("type", "") == "job") continue;
          if (item.value("type", "") == "event") {
            // An event starting exactly at now still counts as future, as does any recurring one.
            // The demo lunch two days back lands in past_events.
            const bool past =
                item.value("event_time", std::int64_t{0}) < s->now && !item.value("is_recurring", false);
            sections[past ? "past_events" : "future_events"].push_back(item);
          } else {
            // Any status other than "completed" counts as pending, including a missing one.
            sections[item.value("status", "") == "completed" ? "completed_actions" : "pending_actions"]
                .push_back(item);
          }
        }
        reply.json(sections);
      }));
  service.onGet(api + "/me/actions/search/unified", guarded([s](R request, FakeReply& reply) {
                  // A missing or empty q matches every item but jobs, since an empty string is
                  // found at position 0 of any title.
                  std::string q = queryValue(request, "q").value_or("");
                  std::transform(q.begin(), q.end(), q.begin(), ::tolower);
                  json hits = json::array();
                  for (const json& item : s->items) {
                    if (item.value("type", "") == "job") continue;
                    std::string title = item.value("title", "");
                    std::transform(title.begin(), title.end(), title.begin(), ::tolower);
                    if (title.find(q) == std::string::npos) continue;
                    // These five keys are read with operator[] on a const item, which requires
                    // them to exist, so every stored action and event must have them. The keys
                    // below are optional and checked first.
                    json hit = {{"id", item["id"]},
                                {"type", item["type"]},
                                {"title", item["title"]},
                                {"category", item["category"]},
                                {"created_at", item["created_at"]}};
                    if (item.contains("status")) hit["status"] = item["status"];
                    if (item.contains("actor")) hit["actor"] = item["actor"];
                    if (item.contains("event_time"))
                      hit["start_time"] = iso(item["event_time"].get<std::int64_t>());
                    hits.push_back(hit);
                  }
                  reply.json({{"items", hits}, {"total_hits", hits.size()}});
                }));
  service.onGet(api + "/me/conversations/:id/actions", guarded([s](R request, FakeReply& reply) {
                  json list = json::array();
                  // The items of a conversation are those of its call.
                  const std::string& id = request.params.at("id");
                  // Only the demo conversation's id is translated. Any other id is compared with
                  // call_sid as it stands, so a call id works here too. The demo id yields
                  // "ev-03", "ac-08" and "ac-09".
                  const std::string call = id == kReceptionistConversation ? kReceptionistCall : id;
                  for (const json& item : s->items) {
                    if (item.value("call_sid", "") == call) list.push_back(item);
                  }
                  reply.json(list);
                }));
  service.onPost(api + "/me/actions", guarded([s, tag](R request, FakeReply& reply) {
                   const json body = request.json();
                   // The counter goes up before use, so the first id is "ac-new-1-" plus the tag.
                   // The body's "content" becomes the title, and created_at is the store's fixed
                   // now, the same for every posted action.
                   json item = action("ac-new-" + std::to_string(++s->created) + "-" + tag,
                                      body.value("content", ""), body.value("category", "Uncategorized"),
                                      body.value("actor", "Personal"), s->now,
                                      body.contains("due_date")
                                          ? std::optional<std::int64_t>(body["due_date"].get<std::int64_t>())
                                          : std::nullopt,
                                      "open", body.value("call_sid", ""));
                   s->items.insert(s->items.begin(), item);
                   noteCategory(*s, item["category"]);
                   reply.json(item, 201);
                 }));
  service.onPut(api + "/me/actions/:id", guarded([s](R request, FakeReply& reply) {
                  json* item = find(*s, request.params.at("id"));
                  // The comma with void() turns this into a void return, so the reply and the
                  // early exit fit in one statement.
                  if (!item) return reply.json({{"error", "Not found"}}, 404), void();
                  const json body = request.json();
                  // A partial update: keys missing from the body keep their stored values.
                  for (const char* key : {"status", "category"}) {
                    if (body.contains(key)) (*item)[key] = body[key];
                  }
                  if (body.contains("content")) (*item)["title"] = body["content"];
                  if (body.contains("actor")) (*item)["actor"] = body["actor"];
                  if (body.contains("due_date")) (*item)["due_date"] = body["due_date"];
                  // Runs after the due_date copy, so clearing wins when a body sends both.
                  if (body.value("clear_due_date", false)) item->erase("due_date");
                  noteCategory(*s, item->value("category", ""));
                  reply.json({{"ok", true}});
                }));
  service.onDelete(
      api + "/me/actions/:id", guarded([s](R request, FakeReply& reply) {
        // Matches on id alone, whatever the type, and answers ok even when nothing matched.
        // Removing a stand-up this way takes just that occurrence.
        std::erase_if(s->items, [&](const json& i) { return i.value("id", "") == request.params.at("id"); });
        reply.json({{"ok", true}});
      }));
  service.onDelete(api + "/me/events/:id", guarded([s](R request, FakeReply& reply) {
                     const std::string id = request.params.at("id");
                     const std::string scope = queryValue(request, "delete_scope").value_or("this");
                     const json* item = find(*s, id);
                     // Master and start are copied out here because the erase below invalidates
                     // `item`. If the id is no longer stored, it stands in as the master id, so
                     // scope "all" can still reach the occurrences of a master deleted earlier.
                     const std::string master = item ? item->value("recurrence_master_id", id) : id;
                     const std::int64_t start = item ? item->value("event_time", std::int64_t{0}) : 0;
                     json deleted = json::array();
                     // The predicate also collects the removed ids for the reply. Deleting "st-02"
                     // with "this_and_future" takes it and "st-03", since "st-00" and "st-01"
                     // start earlier. "all" takes the four, and "this" only the one.
                     std::erase_if(s->items, [&](const json& i) {
                       const bool same = i.value("id", "") == id;
                       // Requiring is_recurring keeps a single event out of the series test, so it
                       // is removed only by its own id.
                       const bool series = i.value("recurrence_master_id", i.value("id", "")) == master &&
                                           i.value("is_recurring", false);
                       const bool gone = same || (scope == "all" && series) ||
                                         (scope == "this_and_future" && series &&
                                          i.value("event_time", std::int64_t{0}) >= start);
                       if (gone) deleted.push_back(i.value("id", ""));
                       return gone;
                     });
                     reply.json({{"deleted_event_ids", deleted}});
                   }));
  service.onPost(api + "/me/actions/bulk-delete", guarded([s](R request, FakeReply& reply) {
                   const json body = request.json();
                   // A set, so an id listed twice or under both keys counts once. The reply gives
                   // the number of distinct ids asked for, whether or not they were stored.
                   std::set<std::string> ids;
                   for (const char* key : {"action_ids", "event_ids"}) {
                     for (const json& id : body.value(key, json::array())) ids.insert(id.get<std::string>());
                   }
                   std::erase_if(s->items, [&](const json& i) { return ids.contains(i.value("id", "")); });
                   reply.json({{"deleted", ids.size()}});
                 }));
  service.onPost(api + "/me/actions/bulk-category", guarded([s](R request, FakeReply& reply) {
                   const json body = request.json();
                   const std::string category = body.value("category", "");
                   for (const char* key : {"action_ids", "event_ids"}) {
                     for (const json& id : body.value(key, json::array())) {
                       // Ids that are not found are skipped, and the reply is the same.
                       if (json* item = find(*s, id.get<std::string>())) (*item)["category"] = category;
                     }
                   }
                   noteCategory(*s, category);
                   reply.json({{"ok", true}});
                 }));
  service.onGet(api + "/me/categories", guarded([s](R, FakeReply& reply) { reply.json(s->categories); }));
  service.onPost(api + "/me/categories/rename", guarded([s](R request, FakeReply& reply) {
                   const json body = request.json();
                   const std::string from = body.value("old_category", ""),
                                     to = body.value("new_category", "");
                   // The name keeps its place in the list. The items are changed as well, because
                   // filters compare an item's own category and would otherwise still find them
                   // under the old name.
                   for (std::string& name : s->categories) {
                     if (name == from) name = to;
                   }
                   for (json& item : s->items) {
                     if (item.value("category", "") == from) item["category"] = to;
                   }
                   reply.json({{"ok", true}});
                 }));
  service.onDelete(api + "/me/categories/:name", guarded([s](R request, FakeReply& reply) {
                     const std::string name = request.params.at("name");
                     std::erase(s->categories, name);
                     // Items outlive their category: they move to "Uncategorized" instead of being
                     // deleted.
                     for (json& item : s->items) {
                       if (item.value("category", "") == name) item["category"] = "Uncategorized";
                     }
                     reply.json({{"ok", true}});
                   }));
  service.onGet(api + "/me/actors", guarded([s](R request, FakeReply& reply) {
                  const std::string kind = queryValue(request, "type").value_or("actions");
                  // The set removes repeats and sorts by character code, so actors starting with
                  // "+" come first, then digits, then "Personal". Any `type` other than "events"
                  // selects actions, and jobs are in neither group.
                  std::set<std::string> actors;
                  for (const json& item : s->items) {
                    const bool wanted = kind == "events" ? item.value("type", "") == "event"
                                                         : item.value("type", "") == "action";
                    if (wanted && item.contains("actor")) actors.insert(item["actor"].get<std::string>());
                  }
                  reply.json(json(std::vector<std::string>(actors.begin(), actors.end())));
                }));
  return store;
}

}  // namespace velmora::testing::dev_actions
