// Reads the input as the service's call reminders, one answer per line: each line as the upcoming list, and
// each of its reminders (or the line itself, when it is no list) as a reminder of that list and as one the
// event sheet lists, measured against the event's start.
//
// Properties: the list and a reminder of it fail only with the JSON reader's decode error, an event sheet's
// reminder never; a list that reads holds one reminder per element, sorted by reminder time, and its groups
// hold every one of them; a reminder of the event sheet has an id only when the answer's is a text, and is
// never a negative number of minutes before the event.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;
namespace calendar = velmora::calendar;

namespace {

void readReminder(const json& value, calendar::ReminderClock::time_point start) {
  try {
    (void)calendar::Reminder::fromJson(value);
  } catch (const velmora::engine::JsonDecodeError&) {
  }
  const calendar::EventReminder listed = calendar::EventReminder::fromJson(value);
  require(listed.id.has_value() ==
              (value.is_object() && value.contains("reminder_id") && value.at("reminder_id").is_string()),
          "an event's reminder has the answer's id");
  require(calendar::minutesBeforeEvent(start, listed) >= 0, "a reminder is never after its event");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const calendar::ReminderClock::time_point start{std::chrono::seconds(1'700'000'000)};
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;
    const bool listed =
        value->is_object() && value->contains("reminders") && value->at("reminders").is_array();
    try {
      const std::vector<calendar::Reminder> reminders = calendar::parseReminderList(*value);
      require(reminders.size() <= (listed ? value->at("reminders").size() : 0),
              "at most one reminder per element of the list");
      for (std::size_t i = 1; i < reminders.size(); ++i)
        require(reminders[i - 1].reminderTime <= reminders[i].reminderTime, "the list is by reminder time");
      std::size_t grouped = 0;
      for (const calendar::ReminderGroup& group : calendar::groupUpcomingReminders(reminders))
        grouped += group.reminders.size();
      require(grouped == reminders.size(), "every reminder is in a group");
    } catch (const velmora::engine::JsonDecodeError&) {
    }
    if (listed) {
      for (const json& one : value->at("reminders")) readReminder(one, start);
    } else {
      readReminder(*value, start);
    }
  }
  return 0;
}
