// Reads the input as the calendar reads the service: an events search result (line 1), an actions search
// result (line 2), a live record of an event or action item (line 3), a user calendar (line 4), and texts as
// a calendar colour (line 5) and a calendar name (line 6). The items that read are laid out in a time grid.
//
// Properties: the readers either read or fail with a type error, nothing else; an item keeps its id and kind
// in its source, and a live record that places an item places it with its own id; a colour written back
// reads to the same red, green and blue, opaque; a calendar name's key is its own key (normalising twice
// changes nothing more) and keeps the text after its first character; every block of the layout lies
// within the width it was given and is at least the minimum height.

#include "clientcore/features/calendar/records/calendar_records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/calendar/state/timeline_layout.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::calendar::Calendar;
using velmora::calendar::CalendarItem;
using velmora::calendar::CalendarSource;
using velmora::engine::JsonDecodeError;
using velmora::fuzz::require;

namespace {

const velmora::calendar::TimePoint kNow{std::chrono::seconds(1741770000)};

void readItem(const std::string& text, bool event, std::vector<CalendarItem>& items) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body || !body->is_object()) return;
  try {
    CalendarItem item = event ? CalendarItem::fromEventSearchResult(*body, kNow)
                              : CalendarItem::fromActionSearchResult(*body, kNow);
    require(item.source && item.source->id == item.id && item.source->type == item.kind,
            "an item keeps its id and kind in its source");
    items.push_back(std::move(item));
  } catch (const JsonDecodeError&) {
  }
}

void readLive(const std::string& text, std::vector<CalendarItem>& items) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const CalendarSource record = CalendarSource::fromJson(*body);
    if (std::optional<CalendarItem> item = CalendarItem::fromSource(record)) {
      require(item->id == record.id && item->source->id == record.id, "a live item keeps its record's id");
      items.push_back(std::move(*item));
    }
  } catch (const JsonDecodeError&) {
  }
}

void readCalendar(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body || !body->is_object()) return;
  try {
    const Calendar calendar = Calendar::fromJson(*body);
    require(velmora::calendar::normalizeCalendarName(calendar.key()) == calendar.key(),
            "a key is its own key");
  } catch (const JsonDecodeError&) {
  }
}

void readColour(const std::string& text) {
  const velmora::calendar::Argb color = velmora::calendar::parseHexColor(text);
  const std::string hex = velmora::calendar::colorToHex(color);
  require(hex.size() == 7 && hex[0] == '#', "a colour is written as #RRGGBB");
  require(velmora::calendar::parseHexColor(hex) == (color | 0xFF000000u),
          "a written colour reads back opaque");
}

void readName(const std::string& text) {
  const std::string key = velmora::calendar::normalizeCalendarName(text);
  require(velmora::calendar::normalizeCalendarName(key) == key, "normalising twice changes nothing more");
  require(text.empty() == key.empty(), "only the empty name has the empty key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(6);
  std::vector<CalendarItem> items;
  readItem(fields[0], true, items);
  readItem(fields[1], false, items);
  readLive(fields[2], items);
  readCalendar(fields[3]);
  readColour(fields[4]);
  readName(fields[5]);
  for (const velmora::calendar::TimelineBlock& block :
       velmora::calendar::layoutTimelineBlocks(items, 50, 18, 1, 100)) {
    require(block.index < items.size(), "a block names an item given");
    require(block.start >= 1 && block.start + block.width <= 101, "a block lies within its width");
    require(block.height >= 18, "a block is at least the minimum height");
  }
  return 0;
}
