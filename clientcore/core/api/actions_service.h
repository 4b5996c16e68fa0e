#pragma once

// ActionsService: the REST calls through which the app reads and changes action items, events and
// categories. It holds the process-wide ApiClient and uses only its generic operations, so everything about
// these endpoints (paths, query keys, body keys, the statuses each accepts, the shapes of the answers) is
// here. The actions screen and its notifiers use it, the calendar's event sheet the event calls, the
// conversation screen the per-conversation list, the deletes and the status update.
//
//   std::shared_ptr<ActionsService> actions = ref.read(actionsServiceProvider);
//   const AllCategoriesResponse page = co_await actions->getAllCategorizedActions();
//
// A status outside 200-299 fails inside the ApiClient with its HttpError (after its refresh and retries).
// A status inside it that an operation does not accept throws ActionsServiceError with the operation's fixed
// English text. Every id and category name in a path is one percent-encoded segment. Answers are read as
// JSON objects (or lists); a text body that holds JSON is decoded first; a list read degrades to an empty
// result only for a body that is not JSON of the expected kind at all. Nothing is logged, retried or shown
// here: failures go to the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/actions/action_pages.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/models/actions/recurrence_config.h"
#include "engine/async/task.h"

namespace velmora {

class ActionsServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which occurrences of a recurring event a change or delete concerns, in this order.
enum class RecurrenceEditScope { thisEvent, thisAndFuture, all };
// "this", "this_and_future", "all".
std::string recurrenceScopeName(RecurrenceEditScope scope);

struct ActionUpdate {
  std::optional<std::string> actor;
  std::optional<std::string> category;
  bool clearDueDate = false;
  std::optional<std::string> content;
  std::optional<std::int64_t> dueDate;
  std::optional<std::string> status;
};

struct NewAction {
  std::string actor;
  std::optional<std::string> callSid;
  std::string category;
  std::string content;
  std::optional<std::int64_t> dueDate;
};

struct NewEvent {
  std::string title;
  std::string category;
  std::int64_t eventTime = 0;
  std::optional<std::int64_t> durationMinutes;
  std::optional<std::string> callSid;
  std::string actor;
  std::optional<std::string> description;
  std::optional<std::string> location;
  bool allDay = false;
  std::optional<std::string> conferenceLink;
  std::vector<EventAttendee> attendees;
  bool syncToExternal = false;
  // The rule, sent only when it repeats; `timezone` is the device's zone name.
  std::optional<RecurrenceConfig> recurrence;
  std::optional<std::string> timezone;
};

struct EventUpdate {
  std::string title;
  std::optional<std::string> category;
  std::int64_t eventTime = 0;
  std::optional<std::int64_t> durationMinutes;
  std::optional<std::string> actor;
  std::optional<RecurrenceEditScope> updateScope;
  std::optional<std::string> description;
  std::optional<std::string> location;
  bool allDay = false;
  std::optional<std::string> conferenceLink;
  std::optional<std::vector<EventAttendee>> attendees;
  bool syncToExternal = false;
};

class ActionsService {
 public:
  explicit ActionsService(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

  engine::Task<AllCategoriesResponse> getAllCategorizedActions(
      std::optional<std::string> cursor = std::nullopt);
  engine::Task<CategorizedActionsResponse> getCategorizedActionsAndEvents(
      std::optional<std::string> actor, std::optional<std::string> category);
  engine::Task<PagedActionsResponse> getActionsAndEvents(std::optional<std::string> actor,
                                                         std::optional<std::string> category,
                                                         std::optional<std::string> cursor);
  engine::Task<std::vector<ActionResponse>> getActionsByConversationId(std::string conversationId);

  engine::Task<ActionResponse> createAction(NewAction action);
  engine::Task<void> updateAction(std::string id, ActionUpdate update);
  engine::Task<void> deleteAction(std::string id);
  engine::Task<void> bulkDelete(std::vector<std::string> actionIds, std::vector<std::string> eventIds);
  // 206 (some of the items moved) counts as success.
  engine::Task<void> bulkUpdateCategory(std::vector<std::string> actionIds, std::string category,
                                        std::vector<std::string> eventIds);

  engine::Task<ActionResponse> createEvent(NewEvent event);
  engine::Task<void> updateEvent(std::string id, EventUpdate update);
  // The ids the service deleted: its "deleted_event_ids" texts, else `id` alone.
  engine::Task<std::vector<std::string>> deleteEvent(std::string id,
                                                     std::optional<RecurrenceEditScope> scope = std::nullopt);

  engine::Task<void> deleteCategory(std::string name);
  engine::Task<void> renameCategory(std::string oldName, std::string newName);

  // The bodies the operations send, for their tests and for the calendar's own view of them.
  static nlohmann::json actionBody(const NewAction& action);
  static nlohmann::json updateBody(const ActionUpdate& update);
  static nlohmann::json eventBody(const NewEvent& event);
  // The "recurrence_*" keys of a rule that repeats; none for one that does not.
  static nlohmann::json recurrenceFields(const RecurrenceConfig& rule);
  static nlohmann::json eventUpdateBody(const EventUpdate& update);

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace velmora
