/*
 * Listens to the live action, calendar and job events and carries them into the feed and the
 * categorised lists. A payload is parsed into an ActionResponse and applied to whichever of the
 * two lists the container holds at that moment; deletions go by id. Action and calendar events
 * then let an active search run again. An unreadable record is logged and skipped, except that an
 * unreadable job makes both lists refresh.
 */
#include "clientcore/features/actions/state/actions_live_events.h"

#include <exception>
#include <string>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"

namespace velmora::actions {

namespace {

constexpr std::string_view kLog = "LiveEvents";

// How apply treats an item: `add` calls addItem, `upsert` calls upsertItem, and `sync` tries
// updateItem first and adds the item only if that returns false.
enum class Change { add, upsert, sync };

// The record of an event's payload, or none (logged) when it cannot be read.
std::optional<ActionResponse> readRecord(const nlohmann::json& payload, const char* failure,
                                         bool remote = false) {
  // fromJson reports a bad record by throwing. Catching it here, per record, lets the remaining
  // entries of a sync batch still be applied.
  try {
    return ActionResponse::fromJson(engine::JsonReader(payload));
  } catch (const std::exception& error) {
    devLog(failure, kLog, {.level = LogLevel::error, .sendRemote = remote, .error = error.what()});
    return std::nullopt;
  }
}

// The two lists are decided separately: a synced item that the feed has but the categorised lists
// lack is updated in the first and added to the second. A list whose provider is not held is
// passed over.
void apply(engine::ProviderContainer& container, const ActionResponse& item, Change change) {
  if (container.holds(actionsFeedProvider)) {
    ActionsFeedNotifier& feed = container.read(actionsFeedProvider.notifier());
    if (change == Change::add) {
      feed.addItem(item);
    } else if (change == Change::upsert) {
      feed.upsertItem(item);
    } else if (!feed.updateItem(item)) {
      feed.addItem(item);
    }
  }
  if (container.holds(categorizedActionsProvider)) {
    CategorizedActionsNotifier& lists = container.read(categorizedActionsProvider.notifier());
    if (change == Change::add) {
      lists.addItem(item);
    } else if (change == Change::upsert) {
      lists.upsertItem(item);
    } else if (!lists.updateItem(item)) {
      lists.addItem(item);
    }
  }
}

void remove(engine::ProviderContainer& container, const std::vector<std::string>& ids) {
  if (container.holds(actionsFeedProvider)) container.read(actionsFeedProvider.notifier()).removeItems(ids);
  if (container.holds(categorizedActionsProvider))
    container.read(categorizedActionsProvider.notifier()).removeItems(ids);
}

void refreshBoth(engine::ProviderContainer& container) {
  // Coalesced by each list: a burst of such events costs each list two refreshes.
  if (container.holds(actionsFeedProvider)) container.read(actionsFeedProvider.notifier()).requestRefresh();
  if (container.holds(categorizedActionsProvider))
    container.read(categorizedActionsProvider.notifier()).requestRefresh();
}

// After every live item change: an active search runs again, so that its hits follow; coalesced by the
// search, so that a burst of changes costs two searches.
void afterChange(engine::ProviderContainer& container) {
  if (!container.holds(actionsSearchProvider)) return;
  container.read(actionsSearchProvider.notifier()).searchAgain();
}

// `failure` and `applied` are the log messages for the two results. The search runs again even
// when the record could not be read, since the event still tells of a change on the service.
void changed(engine::ProviderContainer& container, const nlohmann::json& payload, Change change,
             const char* failure, const char* applied) {
  if (const std::optional<ActionResponse> item = readRecord(payload, failure)) {
    apply(container, *item, change);
    devInfo(applied, kLog, {{"id", item->id}});
  }
  afterChange(container);
}

void synced(engine::ProviderContainer& container, const live::ItemsSynced& event) {
  for (const auto& [key, failure] : {std::pair{"actions", "SSE: Error parsing items_sync action"},
                                     std::pair{"events", "SSE: Error parsing items_sync event"}}) {
    // The tests run left to right, so at() is reached only for an object that has the key and
    // cannot throw for a missing one. The pointer refers into event.body and is used only within
    // this call.
    const nlohmann::json* list =
        event.body.is_object() && event.body.contains(key) ? &event.body.at(key) : nullptr;
    if (!list || !list->is_array()) continue;
    for (const nlohmann::json& entry : *list) {
      if (const std::optional<ActionResponse> item = readRecord(entry, failure, true)) {
        apply(container, *item, Change::sync);
      }
    }
  }
  // Looks at whether entries were sent, not whether they could be read: one unreadable entry is
  // enough to make this true.
  const bool listed = [&] {
    for (const char* key : {"actions", "events"}) {
      if (event.body.is_object() && event.body.contains(key) && event.body.at(key).is_array() &&
          !event.body.at(key).empty())
        return true;
    }
    return false;
  }();
  // A sync may carry counts without the items. With actionCount 4 and no entries, only a refresh
  // can bring the changes in; with both counts 0 there is nothing to fetch.
  if (!listed && (event.actionCount > 0 || event.eventCount > 0)) refreshBoth(container);
  afterChange(container);
}

}  // namespace

// Rewrites a job payload, whose keys may come in either of two spellings, into the record form
// that ActionResponse::fromJson reads, so jobs need no parser of their own. It can throw; the job
// listener catches that.
ActionResponse jobRecordOf(const nlohmann::json& payload) {
  const engine::JsonReader in(payload);
  // A missing text field becomes an empty string, so the keys set from it are present in the
  // record either way.
  const auto text = [&](engine::JsonReader::Names names) { return in.optionalOr<std::string>(names, ""); };
  nlohmann::json record = {{"type", "job"},
                           {"id", text({"job_id", "JobId"})},
                           {"title", text({"objective", "Objective"})},
                           {"category", text({"category", "Category"})},
                           {"status", text({"status", "Status"})},
                           {"call_sid", ""}};
  const std::optional<std::string> created = in.optional<std::string>({"created_at", "CreatedAt"});
  // Without a creation time the job is dated at the moment of arrival. The cast fixes the
  // precision at microseconds, as the system clock's own tick differs between platforms.
  record["created_at"] =
      created ? *created
              : utils::formatUtcInstant(std::chrono::time_point_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now()));
  // The actor and the phone number are set only when present, so that their absence stays
  // distinguishable from an empty text.
  if (const std::optional<std::string> actor = in.optional<std::string>({"actor", "Actor"}))
    record["actor"] = *actor;
  if (const std::optional<std::string> phone = in.optional<std::string>({"target_phone", "TargetPhone"}))
    record["target_phone"] = *phone;
  return ActionResponse::fromJson(engine::JsonReader(record));
}

// The listeners keep a plain pointer to the container, so it must outlive the returned
// subscriptions.
std::vector<engine::Subscription> applyLiveItemEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  std::vector<engine::Subscription> subscriptions;
  // An event holds one alternative, so at most one branch runs; an alternative not named here is
  // ignored.
  subscriptions.push_back(live::actionEvents.listen(container, [c](const live::ActionEvent& event) {
    if (const auto* created = std::get_if<live::ActionCreated>(&event)) {
      changed(*c, created->body, Change::add, "SSE: Error parsing action item",
              "SSE: Added action item to providers");
    } else if (const auto* updated = std::get_if<live::ActionUpdated>(&event)) {
      changed(*c, updated->body, Change::upsert, "SSE: Error parsing action item",
              "SSE: Upserted action item in providers");
    } else if (const auto* deleted = std::get_if<live::ActionDeleted>(&event)) {
      remove(*c, {deleted->itemId});
      afterChange(*c);
    } else if (const auto* sync = std::get_if<live::ItemsSynced>(&event)) {
      synced(*c, *sync);
    }
  }));
  subscriptions.push_back(live::calendarEvents.listen(container, [c](const live::CalendarEvent& event) {
    if (const auto* created = std::get_if<live::CalendarEventCreated>(&event)) {
      changed(*c, created->body, Change::add, "SSE: Error parsing calendar event",
              "SSE: Added calendar event to providers");
    } else if (const auto* updated = std::get_if<live::CalendarEventUpdated>(&event)) {
      changed(*c, updated->body, Change::upsert, "SSE: Error parsing calendar event",
              "SSE: Upserted calendar event in providers");
    } else if (const auto* deleted = std::get_if<live::CalendarEventDeleted>(&event)) {
      remove(*c, {deleted->itemId});
      afterChange(*c);
    } else if (const auto* batch = std::get_if<live::CalendarEventsDeleted>(&event)) {
      // The whole batch is removed in one call and followed by one search request, not one per id.
      remove(*c, batch->eventIds);
      afterChange(*c);
    }
  }));
  subscriptions.push_back(
      live::jobEvents.on<live::JobStatusChanged>(container, [c](const live::JobStatusChanged& e) {
        // The try covers applying as well as parsing. Since a failure may leave the job missing or
        // outdated in a list, both lists are asked to refresh.
        try {
          const ActionResponse job = jobRecordOf(e.body);
          // An upsert, because a status change may concern a job that the lists do not hold yet.
          apply(*c, job, Change::upsert);
          devInfo("SSE: Upserted job in providers", kLog, {{"id", job.id}});
        } catch (const std::exception& error) {
          devLog("SSE: Error parsing job status", kLog, {.level = LogLevel::error, .error = error.what()});
          refreshBoth(*c);
        }
      }));
  return subscriptions;
}

}  // namespace velmora::actions
