/*
 * Turns the service's JSON for events, action items and calendars into checked values, and answers
 * the views' lookups on them. Helpers at the top add range checks to what the JSON reader yields,
 * so that times can be converted to the clock's ticks without overflow. A search result becomes an
 * item and its full record in one pass; a live record is read first and converted to an item
 * afterwards. Action due dates travel as UTC midnights but are shown as local midnights, and both
 * directions must keep to that. Month and calendar lookups match on text keys, so both sides must
 * build them with the same functions.
 */
#include "clientcore/features/calendar/records/calendar_records.h"

#include <glib.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::calendar {
namespace {

using engine::JsonDecodeError;
using engine::JsonReader;

// The instants a record may name: 1701 to 2199 (the clock counts nanoseconds, and holds only some 292 years
// either side of 1970, so anything further would overflow on the way to it).
constexpr std::int64_t kFirstSecond = -8488800000;  // 1701-01-01T00:00:00Z
constexpr std::int64_t kLastSecond = 7258118399;    // 2199-12-31T23:59:59Z
// The same bounds as years, for plain dates, which are checked before they are turned into an
// instant at all.
constexpr int kFirstYear = 1701;
constexpr int kLastYear = 2199;
// Ten years: longer is no event.
constexpr int kLongestMinutes = 10 * 366 * 24 * 60;

[[noreturn]] void outOfRange(const JsonReader& in, std::string_view key) {
  throw JsonDecodeError(in.path() + "." + std::string(key),
                        "expected a time between the years 1701 and 2199");
}

// The range is tested on the incoming value, before the cast to the clock's finer ticks that could
// overflow. Flooring matters before 1970: half a second before 1701 floors to -8488800001 and is
// refused, while truncation would give -8488800000 and let it pass.
TimePoint checkedInstant(const JsonReader& in, std::string_view key, utils::UtcInstant instant) {
  const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count();
  if (seconds < kFirstSecond || seconds > kLastSecond) outOfRange(in, key);
  return std::chrono::time_point_cast<TimePoint::duration>(instant);
}

// Drops fractions toward zero: 1.9 s gives 1 and -1.9 s gives -1.
std::int64_t secondsOf(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// Does no range check of its own: the seconds must already lie within what the clock can hold, as
// optionalSeconds ensures for values read from JSON.
TimePoint fromSeconds(std::int64_t seconds) { return TimePoint(std::chrono::seconds(seconds)); }

// An ISO 8601 date ("2025-03-10", local midnight) or date-time (without a zone: local time).
TimePoint parseDateOrDateTime(const JsonReader& in, std::string_view key, const std::string& text) {
  // Text of this shape is settled here: if its fields are wrong, the other parsers are not tried
  // and the error at the end is thrown. "2025-02-30" ends that way, since that February has 28
  // days.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    int y = 0, m = 0, d = 0;
    // The month is tested before daysInMonth is called, so that function sees only months 1 to 12.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && m >= 1 && m <= 12 && d >= 1 &&
        d <= i18n::daysInMonth(y, m)) {
      if (y < kFirstYear || y > kLastYear) outOfRange(in, key);
      return i18n::localMidnight({y, m, d});
    }
  } else if (const std::optional<utils::UtcInstant> instant = utils::parseUtcInstant(text)) {
    return checkedInstant(in, key, *instant);
  } else if (const std::optional<utils::UtcInstant> local = utils::parseDateTime(text)) {
    // Called for its exception alone; the returned instant is dropped because the fields have yet
    // to be placed in the user's zone.
    checkedInstant(in, key, *local);
    // Without a zone: a wall time in the user's zone, as the calendar reckons it (not the process's TZ).
    int y = 0, m = 0, d = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    // The %c takes the separator and counts as a field, so "2025-03-10 09:30" reads 6 fields and
    // leaves the seconds at 0, while a text with seconds reads 7. A fraction after the seconds is
    // not read.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &m, &d, &separator, &hour,
                                 &minute, &second);
    if (read >= 6 && (separator == 'T' || separator == ' '))
      return i18n::localInstant(y, m, d, hour, minute, second);
  }
  // Reached by malformed text from each branch above, including a date-time with some other
  // separator.
  throw JsonDecodeError(in.path() + "." + std::string(key), "expected an ISO 8601 date or date-time");
}

// The UTC calendar day of an ISO date or date-time, as local midnight.
TimePoint utcDayAsLocalMidnight(TimePoint instant) {
  // Takes the day's fields in UTC and reuses them in the local zone: 2025-03-10T23:30Z gives local
  // midnight of 10 March, even where the local clock already shows the 11th. Flooring keeps times
  // before 1970 on their own day; truncation would move noon of 1969-12-31 to 1970-01-01.
  const auto days = std::chrono::floor<std::chrono::days>(instant);
  const std::chrono::year_month_day ymd{days};
  return i18n::localMidnight({static_cast<int>(ymd.year()),
                              static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day()))});
}

// For values that mean a day rather than a moment. A ten-character date is taken as written, and a
// longer text is reduced to its UTC day, so the user's zone cannot shift the result to a
// neighbouring day.
TimePoint parseUtcDay(const JsonReader& in, std::string_view key, const std::string& text) {
  if (text.size() == 10) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && m >= 1 && m <= 12 && d >= 1 &&
        d <= i18n::daysInMonth(y, m)) {
      if (y < kFirstYear || y > kLastYear) outOfRange(in, key);
      return i18n::localMidnight({y, m, d});
    }
  } else if (const std::optional<utils::UtcInstant> instant = utils::parseDateTime(text)) {
    return utcDayAsLocalMidnight(checkedInstant(in, key, *instant));
  }
  throw JsonDecodeError(in.path() + "." + std::string(key), "expected an ISO 8601 date or date-time");
}

// Whole seconds, or an ISO 8601 date-time read as an instant.
std::optional<std::int64_t> optionalSeconds(const JsonReader& in, std::string_view key) {
  // Read untyped first, because the key may hold either a number or a text and the two take
  // different paths.
  const std::optional<nlohmann::json> value = in.optional<nlohmann::json>(key);
  if (!value) return std::nullopt;
  if (value->is_string()) {
    // A plain date therefore means local midnight here, and the range has been checked by the time
    // it returns.
    const TimePoint time = parseDateOrDateTime(in, key, value->get<std::string>());
    return secondsOf(time);
  }
  const std::optional<std::int64_t> seconds = in.optional<std::int64_t>(key);
  // Numbers skip the text parser and its checks, so the bounds are applied here; fromSource later
  // converts these seconds to clock ticks.
  if (seconds && (*seconds < kFirstSecond || *seconds > kLastSecond)) outOfRange(in, key);
  return seconds;
}

// Minutes, 0 to ten years.
std::optional<int> optionalDuration(const JsonReader& in) {
  const std::optional<int> minutes = in.optional<int>("duration_minutes");
  // The limit is 5,270,400 minutes. Added to a start in 2199 it ends around 2209, still well
  // inside the clock's range, so endDateTime cannot overflow for checked input.
  if (minutes && (*minutes < 0 || *minutes > kLongestMinutes))
    throw JsonDecodeError(in.path() + ".duration_minutes", "expected minutes from 0 to ten years");
  return minutes;
}

// An absent list gives no people, but a single entry that is not an object fails the whole record
// instead of being skipped. Both fields are optional, so an empty object still counts as one
// person. The response status is read and then dropped.
std::vector<EventPerson> readPeople(const JsonReader& in, std::string_view key) {
  std::vector<EventPerson> people;
  const std::optional<JsonReader> list = in.optional<JsonReader>(key);
  if (!list) return people;
  if (!list->isArray()) throw JsonDecodeError(list->path(), "expected an array");
  for (const JsonReader& one : list->elements()) {
    if (!one.isObject()) throw JsonDecodeError(one.path(), "expected an object");
    (void)one.optional<std::string>("response_status");
    people.push_back({one.optional<std::string>("name"), one.optional<std::string>("email")});
  }
  return people;
}

std::optional<EventPerson> readPerson(const JsonReader& in, std::string_view key) {
  const std::optional<JsonReader> one = in.optional<JsonReader>(key);
  if (!one) return std::nullopt;
  if (!one->isObject()) throw JsonDecodeError(one->path(), "expected an object");
  return EventPerson{one->optional<std::string>("name"), one->optional<std::string>("email")};
}

// Stands in for a missing creation time in search results, cut to microseconds for the formatter.
std::string nowText(TimePoint now) {
  return utils::formatUtcInstant(std::chrono::time_point_cast<std::chrono::microseconds>(now));
}

// One empty list that lives as long as the program, so itemsForDay can return a reference even for
// a day without items.
const std::vector<CalendarItem>& noItems() {
  static const std::vector<CalendarItem> none;
  return none;
}

}  // namespace

// An empty name is left out but an empty email is written as "", so a person with an empty name
// reads back with no name and compares unequal to the original.
nlohmann::json EventPerson::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  if (name && !name->empty()) out["name"] = *name;
  if (email) out["email"] = *email;
  return out;
}

CalendarSource CalendarSource::fromJson(const nlohmann::json& map, std::string_view defaultType) {
  const JsonReader in(map);
  if (!in.isObject()) throw JsonDecodeError("$", "expected an object");
  CalendarSource s;
  // With a default type the map's own "type" still wins; without one, a missing "type" is an
  // error.
  s.type = defaultType.empty() ? in.required<std::string>("type")
                               : in.optionalOr<std::string>("type", std::string(defaultType));
  s.id = in.required<std::string>({"id", "event_id", "action_item_id"});
  s.title = in.optionalOr<std::string>("title", "");
  s.category = in.optionalOr<std::string>("category", "");
  s.status = in.optional<std::string>("status");
  s.eventTime = optionalSeconds(in, "event_time");
  s.durationMinutes = optionalDuration(in);
  s.dueDate = optionalSeconds(in, "due_date");
  s.createdAt = in.optionalOr<std::string>("created_at", "");
  s.callSid = in.optionalOr<std::string>("call_sid", "");
  s.actor = in.optional<std::string>("actor");
  s.description = in.optional<std::string>("description");
  s.location = in.optional<std::string>("location");
  s.endTime = optionalSeconds(in, "end_time");
  s.allDay = in.optional<bool>("all_day");
  s.conferenceLink = in.optional<std::string>("conference_link");
  s.eventStatus = in.optional<std::string>("event_status");
  s.organizer = readPerson(in, "organizer");
  s.attendees = readPeople(in, "attendees");
  s.syncToExternal = in.optional<bool>("sync_to_external");
  s.totalTargets = in.optionalOr<int>("total_targets", 0);
  s.completedTargets = in.optionalOr<int>("completed_targets", 0);
  // Two spellings are accepted on reading; toJson writes "is_recurring".
  s.isRecurring = in.optionalOr<bool>({"is_recurring", "recurring"}, false);
  s.recurrenceType = in.optional<std::string>("recurrence_type");
  s.recurrenceMasterId = in.optional<std::string>("recurrence_master_id");
  s.recurrenceRule = in.optional<std::string>("recurrence");
  s.recurrenceDisplay = in.optional<std::string>("recurrence_display");
  return s;
}

// Plain fields are written even when empty or zero, optional ones only when set, so an absent
// value stays absent after a round trip.
nlohmann::json CalendarSource::toJson() const {
  nlohmann::json out{{"type", type},
                     {"id", id},
                     {"title", title},
                     {"category", category},
                     {"created_at", createdAt},
                     {"call_sid", callSid},
                     {"total_targets", totalTargets},
                     {"completed_targets", completedTargets},
                     {"is_recurring", isRecurring}};
  // Tests whether the optional holds a value, not the value itself: an all-day flag of false or an
  // empty text is still written.
  const auto put = [&out](const char* key, const auto& value) {
    if (value) out[key] = *value;
  };
  put("status", status);
  put("event_time", eventTime);
  put("duration_minutes", durationMinutes);
  put("due_date", dueDate);
  put("actor", actor);
  put("description", description);
  put("location", location);
  put("end_time", endTime);
  put("all_day", allDay);
  put("conference_link", conferenceLink);
  put("event_status", eventStatus);
  if (organizer) out["organizer"] = organizer->toJson();
  // Written even when there are no attendees, as an empty array, whereas a missing organizer
  // leaves its key out.
  nlohmann::json people = nlohmann::json::array();
  for (const EventPerson& one : attendees) people.push_back(one.toJson());
  out["attendees"] = std::move(people);
  put("sync_to_external", syncToExternal);
  put("recurrence_type", recurrenceType);
  put("recurrence_master_id", recurrenceMasterId);
  put("recurrence", recurrenceRule);
  put("recurrence_display", recurrenceDisplay);
  return out;
}

bool CalendarSource::belongsToSeries() const {
  // An empty text counts as unset, so a record with "" as its recurrence type is not taken for
  // part of a series.
  const auto set = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  return isRecurring || set(recurrenceType) || set(recurrenceMasterId) || set(recurrenceRule);
}

std::string normalizeCalendarName(std::string_view name) {
  if (name.empty()) return {};
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
  // Text that is not UTF-8 (never a JSON string) is kept as it is rather than cut at a guessed boundary.
  std::string whole;
  // Bytes that are not valid UTF-8 become replacement characters in the conversion, so a round
  // trip that differs from the input reveals them. Equality also means that byte lengths measured
  // on the converted text fit the original name.
  text.toUTF8String(whole);
  if (whole != name) return std::string(name);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Fallback of one UTF-16 unit, used when the break iterator cannot be created.
  int32_t end = 1;
  if (U_SUCCESS(status) && clusters) {
    clusters->setText(text);
    clusters->first();
    // The boundary after the first cluster, in UTF-16 units. An "e" followed by a combining accent
    // gives 2, so the accent stays with its letter.
    end = clusters->next();
    if (end == icu::BreakIterator::DONE) end = text.length();
  }
  icu::UnicodeString head(text, 0, end);
  std::string headBytes;
  head.toUTF8String(headBytes);
  std::string out;
  // The root locale makes the key independent of the user's language: "i" becomes "I" under
  // Turkish settings too. The result may be longer than the input, as "ß" becomes "SS".
  head.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  // The rest is cut from the original bytes by the length of the head before upper-casing, not
  // after. For "été" the head is 2 bytes, so "té" is appended to "É".
  out.append(name.substr(std::min(headBytes.size(), name.size())));
  return out;
}

std::string monthKeyOf(i18n::LocalDate date) {
  // Exactly enough for any two ints: 11 characters each, the dash and the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%d-%02d", date.year, date.month);
  return buffer;
}

// The month is that of the user's zone: 2025-03-31T23:30Z belongs to "2025-04" where local time is
// two hours ahead. Cache entries and lookups must agree on this.
std::string monthKeyOf(TimePoint time) { return monthKeyOf(i18n::localDateOf(time)); }

std::optional<TimePoint> CalendarItem::endDateTime() const {
  // No duration means no known end, while a duration of 0 gives an end equal to the start.
  if (!durationMinutes) return std::nullopt;
  return startTime + std::chrono::minutes(*durationMinutes);
}

bool CalendarItem::isOverdue(i18n::LocalDate today) const {
  // Compares days, not times, so an action due today is not yet overdue. One without a status
  // counts as not completed.
  return isAction() && !isCompleted() && i18n::localDateOf(startTime) < today;
}

std::string CalendarItem::calendarKey() const {
  // Normalized in the same way as Calendar::key, so an item in "work" finds the calendar "Work". A
  // missing and an empty category share the fallback key.
  if (category && !category->empty()) return normalizeCalendarName(*category);
  return std::string(kUncategorized);
}

std::optional<Argb> CalendarItem::indicatorColor(const std::map<std::string, Argb>& colorByKey) const {
  const auto found = colorByKey.find(calendarKey());
  if (found == colorByKey.end()) return std::nullopt;
  return found->second;
}

// Fills the item first and then copies its fields into the source, so the two agree. The source
// stays writable until the last step, where the item takes it as const.
CalendarItem CalendarItem::fromEventSearchResult(const nlohmann::json& map, TimePoint now) {
  const JsonReader in(map);
  auto source = std::make_shared<CalendarSource>();
  CalendarItem item;
  item.id = in.required<std::string>("event_id");
  item.kind = "event";
  item.title = in.optionalOr<std::string>("title", "");
  const std::optional<std::string> start = in.optional<std::string>("start_time");
  item.startTime = start ? parseDateOrDateTime(in, "start_time", *start) : now;
  item.durationMinutes = optionalDuration(in);
  item.allDay = in.optionalOr<bool>("all_day", false);
  item.location = in.optional<std::string>("location");
  item.conferenceLink = in.optional<std::string>("conference_link");
  item.eventStatus = in.optional<std::string>("event_status");
  source->attendees = readPeople(in, "attendees");
  item.attendeeCount = static_cast<int>(source->attendees.size());
  source->organizer = readPerson(in, "organizer");
  item.category = in.optional<std::string>("category");
  item.actor = in.optional<std::string>("actor");
  // Set even when the key is missing, which the dereference for the source's recurring flag relies
  // on.
  item.recurring = in.optionalOr<bool>("recurring", false);
  source->description = in.optional<std::string>("description");
  source->syncToExternal = in.optional<bool>("sync_to_external");
  source->createdAt = in.optionalOr<std::string>("created_at", nowText(now));
  source->callSid = in.optionalOr<std::string>("call_sid", "");
  source->recurrenceType = in.optional<std::string>("recurrence_type");
  source->recurrenceMasterId = in.optional<std::string>("recurrence_master_id");
  source->recurrenceRule = in.optional<std::string>("recurrence");
  source->recurrenceDisplay = in.optional<std::string>("recurrence_display");
  source->type = "event";
  source->id = item.id;
  source->title = item.title;
  // The source has no "missing" state for a category and stores "" instead; fromSource turns that
  // back into none.
  source->category = item.category.value_or("");
  source->eventTime = secondsOf(item.startTime);
  source->durationMinutes = item.durationMinutes;
  source->actor = item.actor;
  source->location = item.location;
  // Needs the event time set beforehand. The end is computed from the duration: a start of
  // 1741600800 and 90 minutes give 1741606200. Without a duration it stays empty.
  if (item.durationMinutes) source->endTime = *source->eventTime + std::int64_t{*item.durationMinutes} * 60;
  source->allDay = item.allDay;
  source->conferenceLink = item.conferenceLink;
  source->eventStatus = item.eventStatus;
  source->isRecurring = *item.recurring;
  item.source = std::move(source);
  return item;
}

CalendarItem CalendarItem::fromActionSearchResult(const nlohmann::json& map, TimePoint now) {
  const JsonReader in(map);
  auto source = std::make_shared<CalendarSource>();
  CalendarItem item;
  item.id = in.required<std::string>("action_item_id");
  item.kind = "action";
  item.title = in.optionalOr<std::string>("title", "");
  const std::optional<std::string> due = in.optional<std::string>("due_date");
  // Read as a day, not a moment, so the item starts at local midnight of the due day; without a
  // due date it starts at `now`.
  item.startTime = due ? parseUtcDay(in, "due_date", *due) : now;
  item.category = in.optional<std::string>("category");
  item.actor = in.optional<std::string>("actor");
  item.status = in.optional<std::string>("status");
  item.allDay = true;
  item.recurring = false;
  source->createdAt = in.optionalOr<std::string>("created_at", nowText(now));
  source->callSid = in.optionalOr<std::string>("call_sid", "");
  source->type = "action";
  source->id = item.id;
  source->title = item.title;
  source->category = item.category.value_or("");
  source->status = item.status;
  // As the live records and the actions feature write a due date: the day's fields read as UTC.
  const i18n::LocalDate day = i18n::localDateOf(item.startTime);
  // Local midnight itself must not be sent: east of Greenwich it falls on the previous UTC day.
  // Due on 10 March 2025 gives 1741564800, the UTC midnight of that day, which fromSource maps
  // back to local midnight of 10 March.
  source->dueDate =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::sys_days{std::chrono::year{day.year} / day.month / day.day}.time_since_epoch())
          .count();
  source->actor = item.actor;
  // Differs from the item's own flag, which is true; fromSource marks an item built from a due
  // date as all-day without reading this one.
  source->allDay = false;
  item.source = std::move(source);
  return item;
}

std::optional<CalendarItem> CalendarItem::fromSource(const CalendarSource& record) {
  CalendarItem item;
  // The event time counts for events alone. An event without one but with a due date takes the
  // next branch and becomes an all-day item that keeps its kind.
  if (record.type == "event" && record.eventTime) {
    item.startTime = fromSeconds(*record.eventTime);
    item.allDay = record.allDay;
  } else if (record.dueDate) {
    item.startTime = utcDayAsLocalMidnight(fromSeconds(*record.dueDate));
    item.allDay = true;
  } else {
    return std::nullopt;
  }
  item.id = record.id;
  item.kind = record.type;
  item.title = record.title;
  item.durationMinutes = record.durationMinutes;
  if (!record.category.empty()) item.category = record.category;
  item.actor = record.actor;
  item.status = record.status;
  item.recurring = record.isRecurring;
  item.location = record.location;
  item.conferenceLink = record.conferenceLink;
  item.eventStatus = record.eventStatus;
  item.attendeeCount = static_cast<int>(record.attendees.size());
  // Holds its own copy, so later edits to the caller's record do not reach the item.
  item.source = std::make_shared<const CalendarSource>(record);
  return item;
}

bool itemOrder(const CalendarItem& a, const CalendarItem& b) {
  // When exactly one of the two is all-day, the timed one comes first, so an event at 17:00
  // precedes an all-day item that starts at midnight. Equal starts compare as equivalent, as a
  // sort requires.
  if (a.isAllDay() != b.isAllDay()) return !a.isAllDay();
  return a.startTime < b.startTime;
}

Argb parseHexColor(const std::optional<std::string>& text) {
  if (!text || text->empty()) return kDefaultCalendarColor;
  std::string hex = *text;
  // The hash goes before the trimming, so blanks between it and the digits are removed as well.
  if (const std::size_t hash = hex.find('#'); hash != std::string::npos) hex.erase(hash, 1);
  hex = utils::trimmedCopy(hex);
  // "1E88E5" becomes "FF1E88E5", which is fully opaque.
  if (hex.size() == 6) hex = "FF" + hex;
  // Eight digits of four bits fill the 32-bit value exactly, so the shifts below cannot push a
  // digit out.
  if (hex.empty() || hex.size() > 8) return kDefaultCalendarColor;
  std::uint32_t value = 0;
  for (const char c : hex) {
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return kDefaultCalendarColor;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::string colorToHex(Argb color) {
  // Room for the hash, six digits and the terminator; the masks keep each channel to two digits.
  // As alpha is lost, 0x801E88E5 gives "#1E88E5", which reads back as 0xFF1E88E5.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", (color >> 16) & 0xFF, (color >> 8) & 0xFF,
                color & 0xFF);
  return buffer;
}

std::optional<std::string> meetingLinkToOpen(std::string_view link) {
  if (link.empty() || link.size() > 2048) return std::nullopt;
  for (const char c : link) {
    // Without the cast, bytes of non-ASCII characters would be negative where char is signed, and
    // would be refused as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  }
  std::string text(link);
  // A link typed without a scheme ("meet.example.com/abc") is taken as https. One that names a scheme keeps
  // it, and only https is opened (javascript:, mailto:, http: are not); "host:8443/room" names a port, not a
  // scheme.
  bool namesScheme = false;
  // The scheme comes back lower-cased and interned by GLib (never freed).
  if (const char* scheme = g_uri_peek_scheme(text.c_str())) {
    // For "host:8443/room" the supposed scheme is "host", so index 5 is '8' and the text is
    // treated as having no scheme. For "mailto:ann" index 7 is 'a', so the scheme stands and is
    // refused below. The index is at most the text's length, where a string yields '\0'.
    const char after = text[std::strlen(scheme) + 1];  // after "scheme:"; '\0' at the end of the text
    namesScheme = !g_ascii_isdigit(after);
  }
  if (!namesScheme) text = "https://" + text;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  // The host belongs to the parsed address, so it must be examined before the address is released.
  const char* host = g_uri_get_host(uri);
  const bool ok =
      g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && host && *host && !g_uri_get_userinfo(uri);
  g_uri_unref(uri);
  if (!ok) return std::nullopt;
  // Returns the checked text itself, not a form rebuilt from the parsed parts.
  return text;
}

bool isOpenableMeetingLink(std::string_view link) { return meetingLinkToOpen(link).has_value(); }

Calendar Calendar::fromJson(const nlohmann::json& map) {
  const JsonReader in(map);
  Calendar c;
  // No key is required: an empty object gives a visible calendar in the default colour with an
  // empty name and therefore an empty key.
  c.name = in.optionalOr<std::string>("name", "");
  c.color = parseHexColor(in.optional<std::string>("color"));
  c.visible = in.optionalOr<bool>("visible", true);
  c.sortOrder = in.optionalOr<int>("sort_order", 0);
  c.isDefault = in.optionalOr<bool>("is_default", false);
  c.googleCalendarId = in.optional<std::string>("google_calendar_id");
  c.outlookCalendarId = in.optional<std::string>("outlook_calendar_id");
  return c;
}

// The reference points into this month's data or to the shared empty list, so it must not be kept
// longer than the month data.
const std::vector<CalendarItem>& CalendarMonthData::itemsForDay(int day) const {
  const auto found = items.find(day);
  return found == items.end() ? noItems() : found->second;
}

// Null means that the month is not cached; the pointer is owned by the cache's shared data and
// must not outlive it.
const CalendarMonthData* CalendarState::monthDataFor(TimePoint date) const {
  const auto found = monthCache.find(monthKeyOf(date));
  return found == monthCache.end() ? nullptr : found->second.get();
}

std::vector<CalendarItem> CalendarState::itemsOn(i18n::LocalDate date) const {
  const auto found = monthCache.find(monthKeyOf(date));
  if (found == monthCache.end()) return {};
  // Returned as a copy, so the list stays valid after the state and its cache are gone.
  return found->second->itemsForDay(date.day);
}

std::vector<CalendarItem> CalendarState::selectedDayItems() const {
  return itemsOn(i18n::localDateOf(selectedDate));
}

std::set<std::string> CalendarsState::hiddenKeys() const {
  std::set<std::string> keys;
  for (const Calendar& c : calendars) {
    // If two calendars share a key, such as "work" and "Work", hiding either puts that key in the
    // set.
    if (!c.visible) keys.insert(c.key());
  }
  return keys;
}

std::map<std::string, Argb> CalendarsState::colorByKey() const {
  std::map<std::string, Argb> colors;
  // Assignment overwrites an earlier entry of the same key; an insert would keep the first colour
  // instead.
  for (const Calendar& c : calendars) colors[c.key()] = c.color;
  return colors;
}

}  // namespace velmora::calendar
