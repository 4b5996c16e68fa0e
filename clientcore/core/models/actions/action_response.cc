/*
 * Turns JSON records into ActionResponse values and back, and answers the date questions the lists
 * ask about them. fromJson() keeps times as the epoch seconds of the wire, apart from the creation
 * time, which it parses; the others are converted later, on each call. Event times go through
 * fromEpochSeconds() alone, while due dates pass through dueDateDateTime(), on which the today,
 * overdue and week tests rest. No method here changes an existing record, and the day tests depend
 * on the "now" passed in and on the local time zone.
 */
#include "clientcore/core/models/actions/action_response.h"

#include <algorithm>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/date_format_helpers.h"

namespace velmora {

namespace {

template <typename T>
void putOptional(nlohmann::json& out, const char* key, const std::optional<T>& value) {
  // An absent value writes no key at all rather than a null.
  if (value) out[key] = *value;
}

std::optional<std::string> optionalText(const engine::JsonReader& in, std::string_view key) {
  return in.optional<std::string>(key);
}

}  // namespace

EventAttendee EventAttendee::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  EventAttendee attendee{optionalText(in, "name"), optionalText(in, "email")};
  (void)in.optional<std::string>("response_status");
  return attendee;
}

nlohmann::json EventAttendee::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  // A name that is present but empty does not survive a round trip: it comes back absent.
  if (name && !name->empty()) out["name"] = *name;
  if (email) out["email"] = *email;
  return out;
}

EventOrganizer EventOrganizer::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  return {optionalText(in, "name"), optionalText(in, "email")};
}

ActionResponse ActionResponse::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  ActionResponse item;
  item.type = in.required<std::string>("type");
  item.id = in.required<std::string>("id");
  item.title = in.required<std::string>("title");
  item.category = in.required<std::string>("category");
  item.status = optionalText(in, "status");
  item.eventTime = in.optional<std::int64_t>("event_time");
  item.durationMinutes = in.optional<std::int64_t>("duration_minutes");
  item.dueDate = in.optional<std::int64_t>("due_date");
  const std::string created = in.required<std::string>("created_at");
  const std::optional<utils::UtcInstant> createdAt = utils::parseDateTime(created);
  // parseDateTime() reports bad text by an empty result, so the failure is raised here, with the
  // record's path in the message to locate it within a larger answer.
  if (!createdAt) throw FormatError(in.path() + ".created_at: not a date-time");
  item.createdAt = *createdAt;
  item.callSid = in.optionalOr<std::string>("call_sid", "");
  item.actor = optionalText(in, "actor");
  // The capitalised key is only a fallback: a value under "actor" wins. toJson() writes just the
  // lower-case key, whichever one was read.
  if (!item.actor) item.actor = optionalText(in, "Actor");
  item.description = optionalText(in, "description");
  item.location = optionalText(in, "location");
  item.endTime = in.optional<std::int64_t>("end_time");
  item.allDay = in.optionalOr<bool>("all_day", false);
  item.conferenceLink = optionalText(in, "conference_link");
  item.eventStatus = optionalText(in, "event_status");
  item.organizer = in.optional<EventOrganizer>("organizer");
  item.attendees = in.optionalOr<std::vector<EventAttendee>>("attendees", {});
  item.syncToExternal = in.optional<bool>("sync_to_external");
  item.targetPhone = optionalText(in, "target_phone");
  item.totalTargets = in.optionalOr<std::int64_t>("total_targets", 0);
  item.completedTargets = in.optionalOr<std::int64_t>("completed_targets", 0);
  item.isRecurring = in.optionalOr<bool>("is_recurring", false);
  item.recurrenceType = optionalText(in, "recurrence_type");
  item.recurrenceMasterId = optionalText(in, "recurrence_master_id");
  item.recurrence = optionalText(in, "recurrence");
  item.recurrenceDisplay = optionalText(in, "recurrence_display");
  item.recurrenceEnd = in.optional<std::int64_t>("recurrence_end");
  return item;
}

nlohmann::json ActionResponse::toJson() const {
  // These members have no absent state in the struct, so they are written even at their defaults,
  // such as an empty call_sid or a total_targets of 0.
  nlohmann::json out = {{"type", type},
                        {"id", id},
                        {"title", title},
                        {"category", category},
                        {"created_at", utils::formatUtcInstant(createdAt)},
                        {"call_sid", callSid},
                        {"all_day", allDay},
                        {"total_targets", totalTargets},
                        {"completed_targets", completedTargets},
                        {"is_recurring", isRecurring}};
  putOptional(out, "status", status);
  putOptional(out, "event_time", eventTime);
  putOptional(out, "duration_minutes", durationMinutes);
  putOptional(out, "due_date", dueDate);
  putOptional(out, "actor", actor);
  putOptional(out, "description", description);
  putOptional(out, "location", location);
  putOptional(out, "end_time", endTime);
  putOptional(out, "conference_link", conferenceLink);
  putOptional(out, "event_status", eventStatus);
  // An organizer with neither name nor email is still written, as an empty object, so that reading
  // it back gives an organizer again instead of none.
  if (organizer) {
    nlohmann::json who = nlohmann::json::object();
    putOptional(who, "name", organizer->name);
    putOptional(who, "email", organizer->email);
    out["organizer"] = who;
  }
  if (!attendees.empty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const EventAttendee& attendee : attendees) list.push_back(attendee.toJson());
    out["attendees"] = list;
  }
  putOptional(out, "sync_to_external", syncToExternal);
  putOptional(out, "target_phone", targetPhone);
  putOptional(out, "recurrence_type", recurrenceType);
  putOptional(out, "recurrence_master_id", recurrenceMasterId);
  putOptional(out, "recurrence", recurrence);
  putOptional(out, "recurrence_display", recurrenceDisplay);
  putOptional(out, "recurrence_end", recurrenceEnd);
  return out;
}

ActionResponse ActionResponse::copyWith(std::optional<std::string> newCategory,
                                        std::optional<std::string> newStatus) const {
  // The arguments are this function's own copies, so they can be moved from. Since an absent
  // argument means "keep", a status can be replaced by an empty text but not removed.
  ActionResponse copy = *this;
  if (newCategory) copy.category = std::move(*newCategory);
  if (newStatus) copy.status = std::move(*newStatus);
  return copy;
}

std::int64_t epochSeconds(ActionTime time) {
  // duration_cast cuts toward zero: 1.9 s after the epoch gives 1, and 1.9 s before it gives -1,
  // not -2.
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

ActionTime fromEpochSeconds(std::int64_t seconds) {
  // Within what the clock's nanoseconds hold (the years 1678 to 2261), two days in from either end so that
  // day arithmetic on the result (its calendar day, its local time) stays inside too: a wilder value from the
  // service is held there instead of overflowing.
  constexpr std::int64_t kMargin = 2 * 86'400;
  constexpr std::int64_t kFirst =
      std::chrono::duration_cast<std::chrono::seconds>(ActionTime::duration::min()).count() + kMargin;
  constexpr std::int64_t kLast =
      std::chrono::duration_cast<std::chrono::seconds>(ActionTime::duration::max()).count() - kMargin;
  // The clamp has to work on the seconds, before the conversion to the clock's finer unit
  // multiplies them. For example 1,709,893,800,000 is above kLast (9,223,372,036 - 172,800 =
  // 9,223,199,236) and becomes kLast.
  return ActionTime(std::chrono::seconds(std::clamp(seconds, kFirst, kLast)));
}

std::optional<ActionTime> ActionResponse::eventDateTime() const {
  if (!eventTime) return std::nullopt;
  return fromEpochSeconds(*eventTime);
}

std::optional<ActionTime> ActionResponse::dueDateDateTime() const {
  if (!dueDate) return std::nullopt;
  // The UTC fields are taken over as local ones, without any shift. 1,709,893,800 reads as 8 March
  // 2024, 10:30 in UTC and becomes 10:30 on 8 March in whatever zone the user is in; treating it
  // as an instant would move it to another hour or even another date.
  i18n::CivilDateTime fields = i18n::utcFields(fromEpochSeconds(*dueDate));
  fields.second = 0;
  return i18n::localTime(fields);
}

bool ActionResponse::isDueToday(ActionTime now) const {
  const std::optional<ActionTime> due = dueDateDateTime();
  // Completed items count here too, unlike in isOverdue(). Only dates are compared, so an item due
  // at 08:00 is still due today at 20:00.
  return due && i18n::localDaysBetween(now, *due) == 0;
}

bool ActionResponse::isOverdue(ActionTime now) const {
  if (isCompleted()) return false;
  const std::optional<ActionTime> due = dueDateDateTime();
  // The count runs from now to the due date and is negative for past dates: due on the 7th, with
  // today the 8th, gives -1.
  return due && i18n::localDaysBetween(now, *due) < 0;
}

bool ActionResponse::isDueThisWeek(ActionTime now) const {
  const std::optional<ActionTime> due = dueDateDateTime();
  if (!due) return false;
  const std::int32_t days = i18n::localDaysBetween(now, *due);
  // With today the 8th, the 8th to the 14th give 0 to 6 and pass, the 15th gives 7 and fails. An
  // earlier date is negative and fails as well.
  return days >= 0 && days < 7;
}

bool ActionResponse::passesDueDate(DueDateFilter filter, ActionTime now) const {
  switch (filter) {
    case DueDateFilter::overdue:
      return isOverdue(now);
    case DueDateFilter::dueToday:
      return isDueToday(now);
    case DueDateFilter::dueThisWeek:
      return isDueThisWeek(now);
    case DueDateFilter::hasDueDate:
      // Only presence is tested, so a stored due date of 0 counts as having one, and completed
      // items are included.
      return dueDate.has_value();
    case DueDateFilter::noDueDate:
      return !dueDate.has_value();
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when a newly added filter is not handled.
  return false;
}

bool ActionResponse::isSeriesActive(ActionTime now) const {
  if (!isRecurring) return false;
  // An end of 0 is taken as no end, like a missing one, and not as a date in 1970.
  if (!recurrenceEnd || *recurrenceEnd == 0) return true;
  // Both sides are whole seconds, so a series ending at 1,000 is still active at 1,000.9 and no
  // longer at 1,001.
  return *recurrenceEnd >= epochSeconds(now);
}

RecurrenceDeleteContext RecurrenceDeleteContext::of(const ActionResponse& event, bool fromHeader) {
  // The title is copied, so the context can outlive the event it was made from.
  return {fromHeader, event.title, event.eventDateTime()};
}

std::string RecurrenceDeleteContext::formattedDateTime(bool use24h, const std::string& localeTag) const {
  if (!eventDateTime) return "";
  return i18n::formatShortDateTimeWithWeekday(*eventDateTime, use24h, localeTag);
}

}  // namespace velmora
