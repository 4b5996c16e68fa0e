/*
 * Loads service records by entity and id and reads them into ToolItems. loadToolItems starts one
 * loadToolItem per id; that one checks the id, and fetchToolItem then picks the request and the
 * reader for the entity. The readers start from base, which stores the raw record in the item, and
 * fill the title, date and other fields from it. An absent optional means there is nothing to
 * show, while a record that a reader cannot accept ends in an exception.
 */
#include "clientcore/core/views/state/tool_item.h"

#include <glib.h>

#include <limits>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/settle.h"
#include "engine/async/when_all.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {
namespace {

using nlohmann::json;
using Time = std::chrono::system_clock::time_point;

// An absent member, a null member and a value that is not an object all give nullptr, so callers
// treat null like absent. The pointer leads into `object` and is valid only while that stays
// unchanged.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(std::string(key));
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Takes over the record, so the readers must read from item.record afterwards and not from their
// moved-from parameter.
ToolItem base(std::string entity, std::string id, json record) {
  ToolItem item;
  item.entity = std::move(entity);
  item.id = std::move(id);
  item.record = std::move(record);
  return item;
}

// An action item or a calendar event: its title is required, its times and flag typed.
ToolItem actionOrEvent(std::string entity, std::string id, json record) {
  ToolItem item = base(std::move(entity), std::move(id), std::move(record));
  const json* title = member(item.record, "title");
  if (!title || !title->is_string()) throw JsonTypeError("a JSON string");
  item.title = title->get<std::string>();
  // Read from the item, as the entity parameter was moved into it above. The entity decides which
  // member holds the time.
  const bool event = item.entity == "event";
  if (const json* when = member(item.record, event ? "event_time" : "due_date")) {
    // An absent time leaves the date unset and a time of another type throws. An integer out of
    // range, such as 0, passes here and gives no date.
    if (!when->is_number_integer()) throw JsonTypeError("a JSON integer");
    item.date = toolItemUnixTime(*when);
  }
  // Only an event reads this flag; an action keeps the default of the item, whatever its record
  // says.
  if (event) {
    if (const json* allDay = member(item.record, "all_day")) {
      if (!allDay->is_boolean()) throw JsonTypeError("a JSON boolean");
      item.allDay = allDay->get<bool>();
    }
  }
  return item;
}

ToolItem contactItem(std::string id, json record) {
  ToolItem item = base("contact", std::move(id), std::move(record));
  ServerContact contact = ServerContact::fromJson(item.record);
  item.title = contact.displayName();
  // The first phone number wins over the first email address; with neither, the subtitle keeps its
  // default.
  if (!contact.phoneNumbers().empty()) {
    item.subtitle = contact.phoneNumbers().front().number();
  } else if (!contact.emails().empty()) {
    item.subtitle = contact.emails().front().address();
  }
  // Moved last, because the title and subtitle above are read from the contact.
  item.contact = std::move(contact);
  return item;
}

ToolItem conversationItem(std::string id, json record) {
  ToolItem item = base("conversation", std::move(id), std::move(record));
  const json* title = member(item.record, "Title");
  // Unlike an action's or event's title, a missing title or one of another type does not fail the
  // load; it becomes empty. The member names here begin with a capital letter.
  item.title = title && title->is_string() ? utils::trimmedCopy(title->get<std::string>()) : std::string();
  if (const json* created = member(item.record, "CreatedAt"); created && created->is_string()) {
    // A text that does not parse as a date leaves the date unset.
    if (auto instant = utils::parseDateTime(created->get<std::string>()))
      item.date = std::chrono::time_point_cast<Time::duration>(*instant);
  }
  return item;
}

// A job through the job reader (a member it cannot read fails the load, naming the member): its objective,
// else its first recipient's name or number; its creation time.
ToolItem jobItem(std::string id, json record) {
  ToolItem item = base("job", std::move(id), std::move(record));
  const JobResponse job = JobResponse::fromJson(engine::JsonReader(item.record));
  std::string title = utils::trimmedCopy(job.objective());
  // Tested after trimming, so an objective of spaces alone also falls back to the recipient.
  // Without recipients the title stays empty.
  if (title.empty() && !job.targets.empty()) {
    const JobTarget& first = job.targets.front();
    title = first.name ? *first.name : first.phone;
  }
  item.title = std::move(title);
  item.date = std::chrono::time_point_cast<Time::duration>(job.createdAt);
  return item;
}

// A call task template through the template reader (a member it cannot read fails the load): its name.
ToolItem templateItem(std::string id, json record) {
  ToolItem item = base("job_template", std::move(id), std::move(record));
  const JobTemplate jobTemplate = JobTemplate::fromJson(engine::JsonReader(item.record));
  // A template without a name is accepted and gets an empty title.
  item.title = jobTemplate.name.value_or("");
  return item;
}

// The record of one item, read into a ToolItem; nothing for an entity that is not one of them.
engine::Task<std::optional<ToolItem>> fetchToolItem(std::shared_ptr<ApiClient> api, std::string entity,
                                                    std::string id) {
  // Each branch moves the id only after its request has finished, so the request can still use it.
  // The api pointer is a parameter by value, which keeps the client alive across the wait.
  if (entity == "event") {
    engine::Task<json> request = api->getEvent(id);
    json record = co_await std::move(request);
    co_return actionOrEvent(std::move(entity), std::move(id), std::move(record));
  }
  if (entity == "action") {
    engine::Task<json> request = api->getAction(id);
    json record = co_await std::move(request);
    co_return actionOrEvent(std::move(entity), std::move(id), std::move(record));
  }
  if (entity == "contact") {
    engine::Task<json> request = api->getContact(id);
    json record = co_await std::move(request);
    co_return contactItem(std::move(id), std::move(record));
  }
  if (entity == "conversation") {
    engine::Task<json> request = api->getConversation(id);
    json record = co_await std::move(request);
    co_return conversationItem(std::move(id), std::move(record));
  }
  if (entity == "job") {
    engine::Task<json> request = api->getJob(id);
    json record = co_await std::move(request);
    co_return jobItem(std::move(id), std::move(record));
  }
  if (entity == "job_template") {
    engine::Task<json> request = api->getJobTemplate(id);
    json record = co_await std::move(request);
    co_return templateItem(std::move(id), std::move(record));
  }
  // No request is made for an unknown entity, and callers cannot tell this result from an item
  // that is gone.
  co_return std::nullopt;
}

}  // namespace

// Reads a record that is already at hand by the same rules as a loaded one, so a wrong title, time
// or flag throws here too.
ToolItem eventOrActionItem(std::string entity, std::string id, json record) {
  return actionOrEvent(std::move(entity), std::move(id), std::move(record));
}

// Parses the raw record again, so changes made to the item's other fields do not show in the
// result.
ActionResponse actionOfToolItem(const ToolItem& item) {
  return ActionResponse::fromJson(engine::JsonReader(item.record));
}

// Goes through JSON, so the item carries a record that actionOfToolItem can read back.
ToolItem toolItemOfAction(const ActionResponse& item) {
  return actionOrEvent(item.isEvent() ? "event" : "action", item.id, item.toJson());
}

bool isToolItemId(std::string_view id) {
  // The size is in bytes, and only ASCII characters pass below. "evt_1:a" is accepted; "..", "a/b"
  // and an empty id are not.
  if (id.empty() || id.size() > 128 || id.front() == '.') return false;
  for (char c : id) {
    if (!(g_ascii_isalnum(c) || c == '_' || c == ':' || c == '~' || c == '-' || c == '.')) return false;
  }
  return true;
}

// Gives no date for zero, negative numbers, fractions and values that are not numbers, so callers
// need no range check of their own.
std::optional<Time> toolItemUnixTime(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // An unsigned value above the signed range would turn negative in the conversion. It is held at
  // the largest signed value instead, which the upper bound below then refuses.
  const std::int64_t seconds = value.is_number_unsigned() && value.get<std::uint64_t>() > kLargest
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : value.get<std::int64_t>();
  // Beyond the year 9999 there is no date to show.
  if (seconds <= 0 || seconds > 253402300799) return std::nullopt;
  return Time(std::chrono::seconds(seconds));
}

engine::Task<std::optional<ToolItem>> loadToolItem(std::shared_ptr<ApiClient> api, std::string entity,
                                                   std::string id) {
  // Checked before the fetch is created, so no request goes out for such an id.
  if (!isToolItemId(id)) throw FormatError("Invalid tool item id");
  // Settling turns a thrown error into an outcome whose HTTP status can be examined.
  engine::JobOutcome<std::optional<ToolItem>> fetched =
      co_await engine::settle(fetchToolItem(std::move(api), std::move(entity), std::move(id)));
  // An item the service no longer has is no failure: it is shown as gone.
  if (fetched.failed() && engine::http::hasHttpStatus(fetched.error(), 404)) co_return std::nullopt;
  // Hands on the item, or throws any failure other than the 404 handled above.
  co_return fetched.take();
}

engine::Task<std::vector<std::optional<ToolItem>>> loadToolItems(std::shared_ptr<ApiClient> api,
                                                                 std::string entity,
                                                                 std::vector<std::string> ids) {
  // Settled one by one, so that every load of the list runs to its end before a failure is thrown.
  std::vector<engine::Task<engine::JobOutcome<std::optional<ToolItem>>>> loads;
  loads.reserve(ids.size());
  // The api, entity and id are copied for each load, since the next round needs the first two
  // again.
  for (const std::string& id : ids) loads.push_back(engine::settle(loadToolItem(api, entity, id)));
  std::vector<engine::JobOutcome<std::optional<ToolItem>>> outcomes =
      co_await engine::whenAll(std::move(loads));
  std::vector<std::optional<ToolItem>> items;
  items.reserve(outcomes.size());
  // A failed outcome throws here, so one failure gives up the whole list. An item that is gone is
  // no failure and keeps its place as an empty optional.
  for (engine::JobOutcome<std::optional<ToolItem>>& outcome : outcomes) items.push_back(outcome.take());
  co_return items;
}

}  // namespace velmora
