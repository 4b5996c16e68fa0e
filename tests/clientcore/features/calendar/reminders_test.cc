// Call reminders: the wording of reminder times, the record and its list, the grouping by meeting, the
// dialog's rules, and the coalesced sends of the default offsets against the fake service.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "clientcore/features/calendar/state/reminder_offsets_notifier.h"
#include "clientcore/features/calendar/state/reminder_writes_notifier.h"
#include "clientcore/features/calendar/state/reminders_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/l10n/icu_test_support.h"
#include "tests/support/log_capture.h"

namespace velmora::calendar {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The static pointer owns the texts, which are looked up once, so the returned reference holds for
// the whole test run.
const AppLocalizations& english() {
  static std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

// Built from sys_days, the result is a UTC instant that does not depend on the time zone of the
// machine or of a ScopedTimeZone.
Clock::time_point utc(int y, unsigned m, unsigned d, int hour, int minute = 0) {
  return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours(hour) +
         std::chrono::minutes(minute);
}

// The defaults describe a reminder 30 minutes before a 10:00 UTC meeting. Passing nullptr for the
// meeting or the minutes keeps the key with a JSON null; it does not leave the key out.
json reminder(const std::string& id, const std::string& name, const std::string& when,
              json meeting = "2025-03-10T10:00:00Z", json minutes = 30) {
  return {{"reminder_id", id},     {"meeting_name", name},      {"meeting_time", std::move(meeting)},
          {"reminder_time", when}, {"minutes_before", minutes}, {"status", "scheduled"}};
}

TEST(ReminderWording, OffsetsReadAsMinutesHoursDaysAndWeeks) {
  const AppLocalizations& t = english();
  struct Case {
    std::int64_t minutes;
    const char* sheet;   // hours at most
    const char* screen;  // with days and weeks
    const char* quick;
  };
  // Each wording drops a different remainder. 3000 minutes are 50 hours, or 2 days and 2 hours:
  // the sheet says 50 hr, the screen says 2 days and drops the 2 hours. 10079 is one minute short
  // of a week, so the screen stays at 6 days, while the quick wording drops the 59 minutes and
  // says 167 hr. Below one day the screen wording still shows minutes, as 90 does, and a negative
  // offset reads as 0.
  for (const Case& c : {
           Case{-5, "0 min before", "0 min before", "0 min before"},
           Case{0, "0 min before", "0 min before", "0 min before"},
           Case{1, "1 min before", "1 min before", "1 min before"},
           Case{59, "59 min before", "59 min before", "59 min before"},
           Case{60, "1 hr before", "1 hr before", "1 hr before"},
           Case{90, "1 hr 30 min before", "1 hr 30 min before", "1 hr before"},
           Case{120, "2 hr before", "2 hr before", "2 hr before"},
           Case{1439, "23 hr 59 min before", "23 hr 59 min before", "23 hr before"},
           Case{1440, "24 hr before", "1 day before", "24 hr before"},
           Case{2880, "48 hr before", "2 days before", "48 hr before"},
           Case{3000, "50 hr before", "2 days before", "50 hr before"},
           Case{10079, "167 hr 59 min before", "6 days before", "167 hr before"},
           Case{10080, "168 hr before", "1 week before", "168 hr before"},
           Case{30240, "504 hr before", "3 weeks before", "504 hr before"},
       }) {
    EXPECT_EQ(formatReminderOffset(t, c.minutes), c.sheet) << c.minutes;
    EXPECT_EQ(formatReminderOffset(t, c.minutes, ReminderWording::withDays), c.screen) << c.minutes;
    EXPECT_EQ(formatQuickReminderOffset(t, c.minutes), c.quick) << c.minutes;
  }
  // Comparing the worded list checks the values and their order together, and that no two choices
  // read alike on the screen.
  std::vector<std::string> choices;
  for (const std::int64_t m : defaultReminderChoices())
    choices.push_back(formatReminderOffset(t, m, ReminderWording::withDays));
  EXPECT_EQ(choices,
            (std::vector<std::string>{"1 min before", "5 min before", "10 min before", "15 min before",
                                      "30 min before", "1 hr before", "2 hr before", "4 hr before",
                                      "1 day before", "2 days before", "1 week before"}));
  std::vector<std::string> quick;
  for (const std::int64_t m : quickReminderOffsets()) quick.push_back(formatQuickReminderOffset(t, m));
  EXPECT_EQ(quick, (std::vector<std::string>{"5 min before", "10 min before", "15 min before",
                                             "30 min before", "1 hr before", "2 hr before"}));
}

TEST(ReminderWording, AnAbsoluteReminderReadsByItsClockTime) {
  // The clock wording uses the user's zone, so the zone is fixed here. Berlin is one hour ahead of
  // UTC on this date, which turns 08:05Z into 09:05.
  i18n::test::ScopedTimeZone zone{"Europe/Berlin"};
  const AppLocalizations& t = english();
  const i18n::FormatScope scope{.use24h = true};
  Reminder offset = Reminder::fromJson(reminder("r1", "Standup", "2025-03-10T09:30:00Z"));
  // Without minutes_before the reminder is not an offset, and its label falls back to the
  // reminder's own clock time.
  Reminder absolute = Reminder::fromJson(reminder("r2", "Standup", "2025-03-10T08:05:00Z", nullptr, nullptr));
  EXPECT_EQ(reminderLabel(t, scope, offset), "30 min before");
  EXPECT_EQ(reminderLabel(t, scope, absolute), "At 09:05");
  EXPECT_EQ(reminderRemovalMessage(t, scope, offset),
            "The reminder 30 min before “Standup” will be removed.");
  EXPECT_EQ(reminderRemovalMessage(t, scope, absolute), "The 09:05 reminder for “Standup” will be removed.");
}

TEST(ReminderRecords, TheListIsSortedAndOneBadEntryCostsThatEntryOnly) {
  i18n::test::ScopedTimeZone zone{"Europe/Berlin"};
  // The second entry is the earlier one: 09:00+01:00 is 08:00 UTC, ahead of 11:00 UTC, so the
  // parser has to sort by instant and swap them. Its meeting time "soon" is unreadable, yet the
  // entry stays, because only the reminder's own time is required.
  const json good = json::array({reminder("late", "B", "2025-03-10T11:00:00Z"),
                                 reminder("early", "A", "2025-03-10T09:00:00+01:00", "soon", nullptr)});
  const std::vector<Reminder> list = parseReminderList({{"reminders", good}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].reminderId, "early");
  EXPECT_FALSE(list[0].meetingTime);  // not a date-time: read as none
  EXPECT_FALSE(list[0].isOffset());
  EXPECT_EQ(list[0].reminderTime, utc(2025, 3, 10, 8));
  EXPECT_EQ(list[1].minutesBefore, 30);
  EXPECT_EQ(list[1].meetingTime, utc(2025, 3, 10, 10));
  // A time without a zone is a wall time in the user's zone.
  EXPECT_EQ(Reminder::fromJson(reminder("z", "Z", "2025-03-10T09:00:00Z", "2025-03-10T10:00:00")).meetingTime,
            utc(2025, 3, 10, 9));
  // A null list and a missing key both mean no reminders, in contrast to a value of the wrong
  // type, which throws further down.
  EXPECT_TRUE(parseReminderList({{"reminders", nullptr}}).empty());
  EXPECT_TRUE(parseReminderList(json::object()).empty());

  struct Bad {
    const char* name;
    json body;
  };
  // Builds a list of one good entry and one copy with a single field changed. A discarded JSON
  // value is the signal to erase the key, which leaves null free to be used as a real value.
  const auto with = [&](const char* key, json value) {
    json one = reminder("x", "A", "2025-03-10T09:00:00Z");
    if (value.is_discarded()) {
      one.erase(key);
    } else {
      one[key] = std::move(value);
    }
    return json{{"reminders", json::array({good[0], one})}};
  };
  // A wrong outer shape fails the whole read, since there is no entry to give up in its place.
  for (const Bad& c :
       {Bad{"not a map", json::array()}, Bad{"reminders not a list", {{"reminders", "none"}}}}) {
    EXPECT_THROW(parseReminderList(c.body), engine::JsonDecodeError) << c.name;
  }
  // Here the list itself is sound, so only the broken entry goes and "late" remains. Year 5387 is
  // a well-formed date, but it lies beyond the range of a 64-bit nanosecond clock, which ends in
  // 2262; it has to be refused, not wrapped round to another date.
  for (const Bad& c : {
           Bad{"an entry not a map", {{"reminders", json::array({good[0], 7})}}},
           Bad{"time not a date-time", with("reminder_time", "tomorrow")},
           Bad{"time past what the clock holds", with("reminder_time", "5387-04-01T00:00:00Z")},
           Bad{"time missing", with("reminder_time", json(json::value_t::discarded))},
           Bad{"id a number", with("reminder_id", 12)},
           Bad{"name missing", with("meeting_name", json(json::value_t::discarded))},
           Bad{"status missing", with("status", json(json::value_t::discarded))},
           Bad{"minutes a text", with("minutes_before", "30")},
           Bad{"meeting time a number", with("meeting_time", 5)},
       }) {
    const std::vector<Reminder> kept = parseReminderList(c.body);
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_EQ(kept[0].reminderId, "late") << c.name;
  }
}

TEST(ReminderRecords, UpcomingRemindersGroupByMeetingInFirstOrder) {
  const std::vector<Reminder> list = parseReminderList(
      {{"reminders", json::array({
                         reminder("1", "Standup", "2025-03-10T08:00:00Z"),
                         reminder("2", "Review", "2025-03-10T08:30:00Z", "2025-03-10T12:00:00Z"),
                         reminder("3", "Standup", "2025-03-10T09:00:00Z"),
                         reminder("4", "Standup", "2025-03-11T09:00:00Z", "2025-03-11T10:00:00Z"),
                         reminder("5", "Call", "2025-03-12T09:00:00Z", nullptr),
                         reminder("6", "Call", "2025-03-13T09:00:00Z", "not a time"),
                     })}});
  // A group is keyed by meeting name and meeting time together. Reminder 3 joins 1 although 2
  // stands between them, and 4 opens a second Standup group because its meeting is a day later. 5
  // has a null meeting time and 6 an unreadable one; both count as no time, so they share a group.
  const std::vector<ReminderGroup> groups = groupUpcomingReminders(list);
  std::vector<std::string> shape;
  // Each group becomes one string: the name, then @ if it has a meeting time or ? if not, then its
  // reminder ids in order. "Standup@:13" is the timed Standup group with reminders 1 and 3.
  for (const ReminderGroup& group : groups) {
    std::string ids;
    for (const Reminder& one : group.reminders) ids += one.reminderId;
    shape.push_back(group.meetingName + (group.meetingTime ? "@" : "?") + ":" + ids);
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"Standup@:13", "Review@:2", "Standup@:4", "Call?:56"}));
}

TEST(ReminderRules, TogglingAnOffsetKeepsValuesWithoutAChip) {
  using L = std::vector<std::int64_t>;
  // The result comes back in ascending order even from an unsorted list: {45, 10} with 60 added
  // gives {10, 45, 60}. 45 is in neither list of offered choices, and it stays until it is toggled
  // itself.
  EXPECT_EQ(toggledReminderOffsets({}, 30), (L{30}));
  EXPECT_EQ(toggledReminderOffsets({30}, 5), (L{5, 30}));
  EXPECT_EQ(toggledReminderOffsets({5, 30}, 30), (L{5}));
  EXPECT_EQ(toggledReminderOffsets({45, 10}, 60), (L{10, 45, 60}));
  EXPECT_EQ(toggledReminderOffsets({45, 10}, 45), (L{10}));
}

TEST(ReminderRules, MinutesBeforeAnEventCountWholeMinutesAndNeverLessThanZero) {
  testing::LogCapture logs;
  const Clock::time_point start = utc(2025, 3, 10, 10);
  struct Case {
    json reminder;
    std::int64_t minutes;
  };
  // Part minutes are cut off: 09:58:30 is 90 seconds before the start and counts as 1. A reminder
  // after the start gives 0, not a negative number. The 1678 row spans about 347 years, while a
  // signed 64-bit count of nanoseconds holds about 292, so the difference cannot be taken in
  // nanoseconds.
  for (const Case& c : {
           Case{{{"reminder_time", "2025-03-10T08:30:00Z"}}, 90},
           Case{{{"reminder_time", "2025-03-10T09:00:00Z"}}, 60},
           Case{{{"reminder_time", "2025-03-10T09:58:30Z"}}, 1},
           Case{{{"reminder_time", "2025-03-10T10:30:00Z"}}, 0},
           // Further back than the clock's nanoseconds reach from the event.
           Case{{{"reminder_time", "1678-01-01T00:00:00Z"}}, 182602680},
           Case{{{"reminder_id", "no time"}}, 0},
           Case{{{"reminder_time", nullptr}}, 0},
       }) {
    EXPECT_EQ(minutesBeforeEvent(start, EventReminder::fromJson(c.reminder)), c.minutes) << c.reminder.dump();
  }
  // An unreadable time also gives 0, but it is logged. The missing and null times in the loop are
  // not, so the count for the whole test is exactly one.
  EXPECT_EQ(minutesBeforeEvent(start, EventReminder::fromJson({{"reminder_time", "half past nine"}})), 0);
  EXPECT_EQ(logs.count("Failed to parse reminder time"), 1);
}

// The event sheet lists what the upcoming list would refuse: an entry shows without an id or a time.
TEST(ReminderRules, AnEventsReminderReadsLenientlyAndLogsOnlyAnUnreadableTime) {
  testing::LogCapture logs;
  struct Case {
    const char* name;
    json entry;
    std::optional<std::string> id;
    std::optional<Clock::time_point> time;
    int logged;
  };
  // An absent or null time is a normal state and logs nothing; a time that is present but unusable
  // logs once, be it the wrong text, a number or a date out of range. Either way the id survives.
  // 10:30+02:00 and 08:30Z are the same instant, so both rows expect the same time.
  const Case cases[] = {
      {"whole",
       {{"reminder_id", "r1"}, {"reminder_time", "2025-03-10T08:30:00Z"}},
       "r1",
       utc(2025, 3, 10, 8, 30),
       0},
      {"an offset time",
       {{"reminder_id", "r2"}, {"reminder_time", "2025-03-10T10:30:00+02:00"}},
       "r2",
       utc(2025, 3, 10, 8, 30),
       0},
      {"an empty id is an id",
       {{"reminder_id", ""}, {"reminder_time", "2025-03-10T08:30:00Z"}},
       "",
       utc(2025, 3, 10, 8, 30),
       0},
      {"an id that is no text",
       {{"reminder_id", 7}, {"reminder_time", "2025-03-10T08:30:00Z"}},
       std::nullopt,
       utc(2025, 3, 10, 8, 30),
       0},
      {"no id", {{"reminder_time", "2025-03-10T08:30:00Z"}}, std::nullopt, utc(2025, 3, 10, 8, 30), 0},
      {"no time", {{"reminder_id", "r3"}}, "r3", std::nullopt, 0},
      {"a null time", {{"reminder_id", "r4"}, {"reminder_time", nullptr}}, "r4", std::nullopt, 0},
      {"a time that is no date-time",
       {{"reminder_id", "r5"}, {"reminder_time", "soon"}},
       "r5",
       std::nullopt,
       1},
      {"a time past what the clock holds",
       {{"reminder_id", "r8"}, {"reminder_time", "2263-01-01T00:00:00Z"}},
       "r8",
       std::nullopt,
       1},
      {"a time that is no text",
       {{"reminder_id", "r6"}, {"reminder_time", 1741595400}},
       "r6",
       std::nullopt,
       1},
      {"no object", "r7", std::nullopt, std::nullopt, 0},
      {"null", nullptr, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture spans all the cases, so each one is judged by how much the count grows during
    // its own read.
    const int before = logs.count("Failed to parse reminder time");
    const EventReminder read = EventReminder::fromJson(c.entry);
    EXPECT_EQ(read.id, c.id);
    EXPECT_EQ(read.reminderTime, c.time);
    EXPECT_EQ(logs.count("Failed to parse reminder time") - before, c.logged);
  }
}

TEST(ReminderRules, TheDialogOffersWhatStillLiesAheadAndRefusesThePast) {
  const Clock::time_point now = utc(2025, 3, 10, 9, 40);
  const Clock::time_point meeting = now + 20min;
  std::vector<std::int64_t> open;
  // The meeting is at 10:00 and it is 09:40. Offsets of 5, 10 and 15 fall at 09:55, 09:50 and
  // 09:45, still ahead; 30 would fall at 09:30 and is not offered.
  for (const std::int64_t m : quickReminderOffsets()) {
    if (quickReminderAvailable(meeting, m, now)) open.push_back(m);
  }
  EXPECT_EQ(open, (std::vector<std::int64_t>{5, 10, 15}));
  for (const std::int64_t m : quickReminderOffsets())
    EXPECT_FALSE(quickReminderAvailable(now - 1min, m, now));

  // A fresh choice has neither an offset nor a custom time, and that is reported as noTime, apart
  // from a time that has passed.
  ReminderChoice choice;
  EXPECT_FALSE(choice.reminderTime(meeting));
  EXPECT_EQ(checkReminderTime(choice.reminderTime(meeting), now), ReminderCheck::noTime);
  // The quick and the custom choice exclude each other: choosing one clears the other. A quick
  // offset counts back from the meeting, so 15 gives 09:45, five minutes from now, while a custom
  // time is taken as it is.
  choice.chooseQuick(15);
  EXPECT_EQ(choice.reminderTime(meeting), now + 5min);
  choice.chooseCustom(now + 2min);
  EXPECT_FALSE(choice.quickOffset);
  EXPECT_EQ(choice.reminderTime(meeting), now + 2min);
  choice.chooseQuick(10);
  EXPECT_FALSE(choice.customTime);
  EXPECT_FALSE(choice.customSelected);
  EXPECT_EQ(choice.reminderTime(meeting), now + 10min);
  // The dialog stayed open and the chosen time passed: refused, and a time of exactly now passes.
  EXPECT_EQ(checkReminderTime(choice.reminderTime(meeting), now + 11min), ReminderCheck::inThePast);
  EXPECT_EQ(checkReminderTime(choice.reminderTime(meeting), now + 10min), ReminderCheck::ok);
}

// The default offsets and the list against the fake service, through the real REST client.
class ReminderStateTest : public testing::ApiClientTest {
 protected:
  // The handlers are in place before the profile is first watched, and the constructor waits for
  // that load, so each test starts with a profile that current() can return.
  ReminderStateTest() {
    signIn();
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      ++profileLoads;
      reply.json(profile);
    });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // The body is kept before the refusal is decided, so refused sends are counted as well. An
      // accepted one is merged into the stored profile, where an array replaces the old one as a
      // whole, and the next GET returns the result.
      sentBodies.push_back(request.json());
      if (refuse) return void(reply.json({{"detail", "down"}}, 500));
      profile.merge_patch(request.json());
      reply.json(profile);
    });
    watching_ = wired.container.listen(
        profileProvider, [](const auto&, const engine::AsyncValue<BasicProfile>&) {}, true);
    runUntilDone(wired.container.future(profileProvider));
  }

  // A copy of the profile as the screen holds it.
  const BasicProfile* current() {
    // The pointer leads into this member copy, so it holds until the next call of current()
    // overwrites it. It is null while the profile has no value.
    shownProfile_ = wired.container.read(profileProvider);
    return shownProfile_.valueOrNull();
  }

  // The reminders screen: it watches the offsets and awaits its taps under its own lifetime.
  struct Screen {
    // Members go in reverse order: on closing, the token ends first, with the coroutines spawned
    // under it, and the watch on the offsets after it.
    engine::Subscription watching;
    engine::AliveToken alive;
  };
  std::unique_ptr<Screen> openScreen() {
    auto screen = std::make_unique<Screen>();
    screen->watching =
        wired.container.listen(reminderOffsetsProvider, [](const auto&, const ReminderOffsetsState&) {});
    return screen;
  }
  ReminderOffsetsNotifier& offsets() { return wired.container.read(reminderOffsetsProvider.notifier()); }
  ReminderOffsetsState offsetsState() { return wired.container.read(reminderOffsetsProvider); }
  // The tap belongs to the screen's token. Once the screen has gone, the code after the await does
  // not run, so failures holds only errors that an open screen was told about.
  void tap(Screen& screen, std::int64_t minutes) {
    engine::spawn(
        [](ReminderStateTest* self, std::int64_t m) -> engine::Task<void> {
          // The profile is passed along because it supplies the list to toggle when no choice is
          // pending.
          engine::Task<void> sending = self->offsets().toggle(m, self->current());
          // settle turns a refusal into an outcome, so the error can be stored for the test
          // instead of leaving the spawned coroutine.
          const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
          if (sent.failed()) self->failures.push_back(sent.error());
        }(this, minutes),
        screen.alive, "tap");
  }

  std::vector<std::exception_ptr> failures;
  // The profile starts without reminder_minutes_before, so the first tap toggles an empty list.
  json profile{{"user_id", "u1"}, {"call_reminder_enabled", true}};
  std::vector<json> sentBodies;
  bool refuse = false;
  int profileLoads = 0;

 private:
  engine::Subscription watching_;
  engine::AsyncValue<BasicProfile> shownProfile_ = engine::AsyncValue<BasicProfile>::loading();
};

TEST_F(ReminderStateTest, ThreeQuickTapsSendTwoRequestsTheLastWithAllThree) {
  const std::unique_ptr<Screen> screen = openScreen();
  tap(*screen, 30);
  // The choice shows before the main loop has run, so it comes from the pending list and not from
  // an answer.
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{30}));
  // The first request is in flight: these two only ask for one more send.
  tap(*screen, 5);
  tap(*screen, 1440);
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{5, 30, 1440}));
  // pending is cleared only after the second send. That send carries the whole list and not the
  // single taps, which is why two requests are enough for three taps.
  runMainLoopUntil([&] { return !offsetsState().pending; });
  ASSERT_EQ(sentBodies.size(), 2u);
  EXPECT_EQ(sentBodies[0], (json{{"reminder_minutes_before", {30}}}));
  EXPECT_EQ(sentBodies[1], (json{{"reminder_minutes_before", {5, 30, 1440}}}));
  // The fresh profile shows the confirmed list.
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{5, 30, 1440}));
  EXPECT_FALSE(offsetsState().sending);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ReminderStateTest, ARefusedSendFallsBackToTheProfileAndIsReported) {
  // The fixture has already loaded a profile, so the new list needs an invalidate and a second
  // load. It is out of order on purpose for the checks: a toggled list comes back sorted, so {45,
  // 10} can only be the profile's own.
  profile["reminder_minutes_before"] = {45, 10};
  wired.container.invalidate(profileProvider);
  runUntilDone(wired.container.future(profileProvider));
  const std::unique_ptr<Screen> screen = openScreen();
  refuse = true;
  tap(*screen, 60);
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{10, 45, 60}));
  tap(*screen, 5);  // in flight with the refused request: dropped with it
  runMainLoopUntil([&] { return !failures.empty(); });
  EXPECT_EQ(failures.size(), 1u) << "one refusal, told once";
  ASSERT_EQ(sentBodies.size(), 1u);
  EXPECT_EQ(sentBodies[0], (json{{"reminder_minutes_before", {10, 45, 60}}}));
  EXPECT_FALSE(offsetsState().pending);
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{45, 10}));  // as the profile keeps it
  // The next tap starts from the profile's list again.
  refuse = false;
  // Neither 60 nor 5 may come back here. The list is built from the profile's {45, 10} plus 1 and
  // sent as {1, 10, 45}.
  tap(*screen, 1);
  // With both flags down no send is left that could add another body before the last one is read.
  runMainLoopUntil([&] { return !offsetsState().pending && !offsetsState().sending; });
  EXPECT_EQ(sentBodies.back(), (json{{"reminder_minutes_before", {1, 10, 45}}}));
}

TEST_F(ReminderStateTest, AChoiceTappedWhileASendIsInFlightIsSentWhenTheScreenGoes) {
  std::unique_ptr<Screen> screen = openScreen();
  tap(*screen, 15);
  tap(*screen, 30);
  // Counted before the screen goes, so that the wait below ends only on a load that comes later.
  const int loads = profileLoads;
  // The main loop has not run since the taps, so no answer has been handled yet. The choice of 30
  // is still waiting when both the watch and the token end, and the notifier has to send it with
  // no screen left.
  screen.reset();
  // The request in flight is answered, the later choice goes after it, and the profile is fetched again.
  runMainLoopUntil([&] { return profileLoads > loads; });
  // The load is counted when the service gets the request; draining the loop lets the answer reach
  // the provider before the state is read.
  testing::drainMainLoop();
  ASSERT_EQ(sentBodies.size(), 2u);
  EXPECT_EQ(sentBodies.back(), (json{{"reminder_minutes_before", {15, 30}}}))
      << "the last request holds the latest choice";
  EXPECT_EQ(current()->reminderMinutesBefore, (std::vector<std::int64_t>{15, 30}));
  // The screen opened again shows what was stored, from a notifier that starts from nothing.
  const std::unique_ptr<Screen> again = openScreen();
  // Nothing is pending, so the list in the next check can come only from the profile.
  EXPECT_FALSE(offsetsState().pending);
  EXPECT_EQ(offsetsState().shown(current()), (std::vector<std::int64_t>{15, 30}));
}

TEST_F(ReminderStateTest, TheSwitchIsSentAndTheProfileFetchedAgain) {
  const int loads = profileLoads;
  // The body holds just the one key, and the merge leaves the rest of the profile as it was. The
  // count taken before the write shows that a new load took place and the old value was not simply
  // reused.
  runUntilDone(wired.container.read(reminderWritesProvider.notifier()).setReminderCalls(false));
  runUntilDone(wired.container.future(profileProvider));
  EXPECT_EQ(sentBodies.back(), (json{{"call_reminder_enabled", false}}));
  EXPECT_GT(profileLoads, loads);
  EXPECT_FALSE(current()->callReminderEnabled);
}

TEST_F(ReminderStateTest, TheListLoadsSortedLeavesOutABadEntryAndFailsOnABadAnswer) {
  json body{{"reminders", json::array({reminder("b", "B", "2025-03-10T11:00:00Z"),
                                       reminder("a", "A", "2025-03-10T09:00:00Z")})}};
  // The handler refers to body itself, so each change below is served by the next load after an
  // invalidate.
  service.onGet("/api/v1/me/reminders",
                [&body](const RecordedRequest&, FakeReply& reply) { reply.json(body); });
  engine::Subscription watching = wired.container.listen(
      remindersProvider, [](const auto&, const auto&) {}, true);
  const std::vector<Reminder> list = runUntilDone(wired.container.future(remindersProvider));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].reminderId, "a");
  body["reminders"].push_back(reminder("c", "C", "soon"));
  wired.container.invalidate(remindersProvider);
  EXPECT_EQ(runUntilDone(wired.container.future(remindersProvider)).size(), 2u)
      << "the bad entry is left out";
  body["reminders"] = "none";
  wired.container.invalidate(remindersProvider);
  // This load is meant to fail, so the test waits on the provider's state instead of awaiting a
  // value. A list of the wrong type must end as an error and not as an empty list.
  runMainLoopUntil([&] { return !wired.container.read(remindersProvider).isLoading(); });
  EXPECT_TRUE(wired.container.read(remindersProvider).hasError());
}

// Each write the screen awaits still reloads what it changed when the screen went before the answer.
TEST_F(ReminderStateTest, AWriteWhoseScreenWentBeforeTheAnswerStillReloads) {
  int reminderLoads = 0;
  service.onGet("/api/v1/me/reminders", [&](const RecordedRequest&, FakeReply& reply) {
    ++reminderLoads;
    reply.json({{"reminders", json::array({reminder("r1", "R", "2025-03-10T09:00:00Z")})}});
  });
  int removals = 0;
  service.onDelete("/api/v1/me/reminders/:id", [&](const RecordedRequest&, FakeReply& reply) {
    ++removals;
    // The delay leaves the write unanswered while the screen is closed.
    reply.delay(std::chrono::milliseconds(300));
    reply.json(json::object());
  });
  // The fixture's handler for this path answers at once; this one does the same work with a delay,
  // so that the screen can go first.
  service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
    sentBodies.push_back(request.json());
    profile.merge_patch(request.json());
    reply.delay(std::chrono::milliseconds(300));
    reply.json(profile);
  });
  // The list stays watched by another screen (the calendar's), which sees the reload.
  engine::Subscription list = wired.container.listen(
      remindersProvider, [](const auto&, const auto&) {}, true);
  // The first load is finished before any case takes its count, so it cannot pass for the reload.
  runUntilDone(wired.container.future(remindersProvider));
  using Write = std::function<engine::Task<void>(ReminderWritesNotifier&)>;
  struct Case {
    const char* name;
    Write run;
    // A reference, so that each case watches its live counter; before, below, is a copy of its
    // value.
    const int& loads;
  };
  const Case cases[] = {
      {"the removal", [](auto& w) { return w.remove("r1"); }, reminderLoads},
      {"the reminder calls switch", [](auto& w) { return w.setReminderCalls(false); }, profileLoads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = c.loads;
    // One write is a POST and the other a DELETE. The sum of both counts lets the same wait serve
    // either case.
    const std::size_t sent = sentBodies.size() + static_cast<std::size_t>(removals);
    bool resumed = false;
    {
      std::unique_ptr<Screen> screen = openScreen();
      // The function is passed by value and so lives in the coroutine's frame. A capture would go
      // with the temporary lambda while the write is still suspended.
      engine::spawn(
          [](Write run, ReminderWritesNotifier& writes, bool& done) -> engine::Task<void> {
            engine::Task<void> writing = run(writes);
            co_await std::move(writing);
            done = true;
          }(c.run, wired.container.read(reminderWritesProvider.notifier()), resumed),
          screen->alive, "write");
      // The screen may close only after the service has the request; otherwise the case could end
      // before there was a write to answer.
      ASSERT_TRUE(
          runMainLoopUntil([&] { return sentBodies.size() + static_cast<std::size_t>(removals) > sent; }));
    }
    // The block has closed the screen, so the awaiting coroutine is gone and resumed stays false.
    // The reload must therefore be started by the notifier's own work once the delayed answer
    // comes.
    EXPECT_TRUE(runMainLoopUntil([&] { return c.loads > before; })) << "what it changed loads again";
    EXPECT_FALSE(resumed);
  }
}

}  // namespace
}  // namespace velmora::calendar
