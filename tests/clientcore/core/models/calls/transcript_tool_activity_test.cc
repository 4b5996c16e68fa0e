/*
 * Checks how tool activities are read from JSON, kept up to date from live events and placed among
 * the turns of a transcript. Single activities go through fromJson, whose finished flag tells
 * saved data from live events and so decides whether the phase counts. merge folds live events
 * into a list without touching its input, listFromConversation reads the saved activities with
 * older web searches as a fallback, and buildTranscriptTimeline mixes activities with turns. The
 * tests share no state; order matters inside the merge tests, where the result of one merge is the
 * input of later ones.
 */
#include "clientcore/core/models/calls/transcript_tool_activity.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// the type and not in that of the tests. The turn order is printed apart from the JSON because
// fromJson takes it as an argument.
void PrintTo(const TranscriptToolActivity& activity, std::ostream* out) {
  *out << activity.toJson().dump() << " after " << activity.afterTurnOrder();
}
}  // namespace velmora

namespace velmora::testing {
namespace {

// The text must make an activity, because the optional is dereferenced unchecked; texts that
// should give none call fromJson directly. The defaults read the text as a saved activity, placed
// after turn -1.
TranscriptToolActivity activityOf(const std::string& text, bool finished = true, std::int64_t after = -1) {
  return *TranscriptToolActivity::fromJson(parseJson(text), finished, after);
}

// Keeps the order of the list, so comparing the ids checks both which activities are there and how
// they are sorted.
std::vector<std::string> idsOf(const std::vector<TranscriptToolActivity>& activities) {
  std::vector<std::string> ids;
  for (const auto& activity : activities) ids.push_back(activity.id());
  return ids;
}

// Small defects cost only the part they touch: the fractions of 1500.7 and 820.9 are cut off, the
// empty and the numeric item id are left out, and the blanks around the account and the source
// title are trimmed.
TEST(TranscriptToolActivity, readsAnActivityTolerantly) {
  const TranscriptToolActivity full =
      activityOf(R"({"id": "a1", "kind": "connected_tool", "tool": "notion.search",
    "visibility": "system", "opens": "found", "phase": "finished", "outcome": "ok", "entity": "contact",
    "offset_ms": 1500.7, "started_at": "2025-03-01T10:00:01Z", "duration_ms": 820.9, "count": 3,
    "item_ids": ["i1", "", 7, "i2"], "found_ids": ["f1"], "account": "  Team Notion  ",
    "sources": [{"title": " Docs ", "url": "https://docs.example.com/a", "date": "2024-02-29"}]})");
  EXPECT_EQ(full.id(), "a1");
  EXPECT_EQ(full.kind(), "connected_tool");
  EXPECT_EQ(full.tool(), "notion.search");
  EXPECT_TRUE(full.system());
  EXPECT_EQ(full.opens(), ToolActivityOpens::found);
  EXPECT_EQ(full.outcome(), ToolActivityOutcome::ok);
  EXPECT_EQ(full.entity(), "contact");
  EXPECT_EQ(full.offsetMs(), 1500);
  EXPECT_EQ(full.startedAt(), utils::parseUtcInstant("2025-03-01T10:00:01Z"));
  EXPECT_EQ(full.durationMs(), 820);
  EXPECT_EQ(full.count(), 3);
  EXPECT_EQ(full.itemIds(), (std::vector<std::string>{"i1", "i2"}));
  // openIds follows the opens member: with "found" it returns found_ids and leaves item_ids aside.
  EXPECT_EQ(full.openIds(), (std::vector<std::string>{"f1"}));
  EXPECT_EQ(full.account(), "Team Notion");
  ASSERT_EQ(full.sources().size(), 1u);
  EXPECT_EQ(full.sources()[0].title(), "Docs");
  EXPECT_EQ(full.sources()[0].date(), std::chrono::year(2024) / 2 / 29);
  EXPECT_EQ(full.afterTurnOrder(), -1);

  // The id is the one member an activity cannot do without. The outcome is ok and not running
  // because activityOf reads the text as finished.
  const TranscriptToolActivity bare = activityOf(R"({"id": "a2"})");
  EXPECT_EQ(bare.kind(), "");
  EXPECT_FALSE(bare.system());
  EXPECT_EQ(bare.opens(), ToolActivityOpens::none);
  EXPECT_EQ(bare.outcome(), ToolActivityOutcome::ok);
  EXPECT_EQ(bare.offsetMs(), 0);
  EXPECT_EQ(bare.startedAt(), std::nullopt);
  EXPECT_EQ(bare.durationMs(), std::nullopt);
  EXPECT_TRUE(bare.sources().empty());
}

// An id that is missing, empty, null or a number gives no activity and raises no error, and the
// same holds for JSON that is no object. A visibility text must be known and is compared by exact
// case, so "SYSTEM" is refused as "hidden" is.
TEST(TranscriptToolActivity, givesNoActivityWithoutAnIdOrWithAnUnknownVisibility) {
  for (const char* text :
       {R"({"kind": "web_search"})", R"({"id": ""})", R"({"id": 7})", R"({"id": null})",
        R"({"id": "a", "visibility": "hidden"})", R"({"id": "a", "visibility": "SYSTEM"})", "[]", R"("a")"}) {
    EXPECT_EQ(TranscriptToolActivity::fromJson(parseJson(text)), std::nullopt) << text;
  }
  // Null counts as if the member were absent, so the activity is kept and is not a system one.
  EXPECT_FALSE(activityOf(R"({"id": "a", "visibility": null})").system());
  EXPECT_FALSE(activityOf(R"({"id": "a", "visibility": "shown"})").system());
}

// A wrong type in one of these text members makes fromJson throw, unlike a wrong type in the id,
// which only gives no activity. Callers of fromJson have to expect both results, while merge turns
// the exception into an unchanged list.
TEST(TranscriptToolActivity, aTextMemberOfAnotherTypeBreaksTheReading) {
  for (const char* text : {R"({"id": "a", "visibility": 1})", R"({"id": "a", "kind": 5})",
                           R"({"id": "a", "tool": {}})", R"({"id": "a", "entity": true})",
                           R"({"id": "a", "started_at": 1700000000})", R"({"id": "a", "account": ["x"]})"}) {
    EXPECT_EQ(formatErrorOf([&] { (void)TranscriptToolActivity::fromJson(parseJson(text)); }), "<type error>")
        << text;
    // A live event of that shape costs that event only: the list stays as it was, and nothing is thrown into
    // the listener of the event stream.
    const ToolActivityList held =
        TranscriptToolActivity::merge(emptyToolActivityList(), parseJson(R"({"id": "b"})"), 1);
    // merged starts out null, so the comparison with held proves that merge returned the list it
    // was given and did not leave the variable unset.
    ToolActivityList merged;
    EXPECT_NO_THROW(merged = TranscriptToolActivity::merge(held, parseJson(text), 2)) << text;
    EXPECT_EQ(merged, held) << text;
  }
  // Other members only fall back to their defaults.
  const TranscriptToolActivity lenient = activityOf(
      R"({"id": "a", "opens": 3, "outcome": 4, "offset_ms": "12", "duration_ms": "5", "count": "3",
          "item_ids": "i1", "sources": {"url": "https://a.example"}})");
  EXPECT_EQ(lenient.opens(), ToolActivityOpens::none);
  EXPECT_EQ(lenient.outcome(), ToolActivityOutcome::ok);
  // The text "12" is not converted to a number, so the offset is 0 and not 12; duration and count,
  // which may be absent, become empty instead.
  EXPECT_EQ(lenient.offsetMs(), 0);
  EXPECT_EQ(lenient.durationMs(), std::nullopt);
  EXPECT_EQ(lenient.count(), std::nullopt);
  EXPECT_TRUE(lenient.itemIds().empty());
  EXPECT_TRUE(lenient.sources().empty());
}

// The finished flag outranks the phase: with true, a "running" phase is ignored. With false, the
// activity runs until its phase says "finished", so a missing phase means running and an outcome
// sent early is not used. An outcome the reader does not know, here "timeout", becomes ok.
TEST(TranscriptToolActivity, readsThePhaseAndTheOutcome) {
  struct Case {
    const char* json;
    bool finished;
    ToolActivityOutcome outcome;
  };
  const Case cases[] = {
      {R"({"id": "a", "phase": "running"})", true, ToolActivityOutcome::ok},  // saved activities are finished
      {R"({"id": "a", "phase": "running", "outcome": "failed"})", false, ToolActivityOutcome::running},
      {R"({"id": "a", "outcome": "empty"})", false, ToolActivityOutcome::running},
      {R"({"id": "a", "phase": "finished", "outcome": "empty"})", false, ToolActivityOutcome::empty},
      {R"({"id": "a", "phase": "finished", "outcome": "failed"})", false, ToolActivityOutcome::failed},
      {R"({"id": "a", "phase": "finished", "outcome": "timeout"})", false, ToolActivityOutcome::ok},
      {R"({"id": "a", "phase": "finished"})", false, ToolActivityOutcome::ok},
      {R"({"id": "a", "outcome": "failed"})", true, ToolActivityOutcome::failed},
  };
  for (const Case& c : cases) EXPECT_EQ(activityOf(c.json, c.finished).outcome(), c.outcome) << c.json;
}

// Ids come back only when three things hold together: opens is "item" or "found", the entity is
// one the app can show, and the outcome is ok or empty. An empty outcome still opens its item, a
// failed one does not, and a missing entity counts as one that cannot be shown.
TEST(TranscriptToolActivity, opensOnlyFinishedItemsOfTheEntitiesTheAppShows) {
  struct Case {
    const char* json;
    std::vector<std::string> ids;
  };
  const std::vector<std::string> items{"i1"};
  const std::vector<std::string> found{"f1"};
  const Case cases[] = {
      {R"({"id": "a", "opens": "item", "entity": "job", "outcome": "empty", "item_ids": ["i1"]})", items},
      {R"({"id": "a", "opens": "item", "entity": "job_template", "item_ids": ["i1"]})", items},
      {R"({"id": "a", "opens": "found", "entity": "event", "item_ids": ["i1"], "found_ids": ["f1"]})", found},
      {R"({"id": "a", "opens": "item", "entity": "calendar", "item_ids": ["i1"]})", {}},
      {R"({"id": "a", "opens": "item", "item_ids": ["i1"]})", {}},
      {R"({"id": "a", "opens": "item", "entity": "job", "outcome": "failed", "item_ids": ["i1"]})", {}},
      {R"({"id": "a", "opens": "links", "entity": "job", "item_ids": ["i1"]})", {}},
      {R"({"id": "a", "opens": "none", "entity": "job", "item_ids": ["i1"]})", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(activityOf(c.json).openIds(), c.ids) << c.json;
  // The same text would open i1 if it were saved. Read as live it has no phase, so it is still
  // running and opens nothing.
  EXPECT_TRUE(activityOf(R"({"id": "a", "opens": "item", "entity": "job", "item_ids": ["i1"]})", false)
                  .openIds()
                  .empty());
}

// offset_ms is used when it is a number; a text there is passed over and the offset member is
// read, so "1500" beside "0:07" gives 7000. If neither can be read, the offset is 0.
TEST(TranscriptToolActivity, readsOffsetsInMillisecondsOrMinutesAndSeconds) {
  struct Case {
    const char* json;
    std::int64_t offset;
  };
  // Fractions are cut towards zero, so -1.5 becomes -1. Numbers beyond the 64-bit signed range,
  // such as 1e300, are held at its maximum, since converting them directly would be undefined or
  // wrap round.
  const Case cases[] = {
      {R"({"id": "a", "offset_ms": 1500.7})", 1500},
      {R"({"id": "a", "offset_ms": -1.5})", -1},
      {R"({"id": "a", "offset_ms": 1e300})", std::numeric_limits<std::int64_t>::max()},
      {R"({"id": "a", "offset_ms": 18446744073709551615})", std::numeric_limits<std::int64_t>::max()},
      {R"({"id": "a", "offset": "1:30"})", 90000},
      {R"({"id": "a", "offset_ms": "1500", "offset": "0:07"})", 7000},
      {R"({"id": "a", "offset": "1:02:03"})", 0},
      {R"({"id": "a", "offset": "ab"})", 0},
      {R"({"id": "a", "offset": 90})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(activityOf(c.json).offsetMs(), c.offset) << c.json;

  struct Text {
    nlohmann::json value;
    std::optional<std::int64_t> ms;
  };
  // Seconds may exceed 59: "1:90" is 60 + 90 = 150 seconds, or 150000 ms. Signs, blanks, decimals
  // and a third part are refused. 99999999999999999 minutes times 60000 does not fit into 64 bits
  // and gives nothing, where a too large offset_ms is held at the maximum.
  const Text texts[] = {
      {"1:30", 90000}, {"0:05", 5000}, {"12:00", 720000}, {"1:90", 150000}, {"1:30:00", {}},
      {"90", {}},      {":30", {}},    {"1:", {}},        {"a:b", {}},      {"1: 30", {}},
      {"1.5:30", {}},  {"+-1:30", {}}, {90, {}},          {nullptr, {}},    {"99999999999999999:0", {}}};
  for (const Text& t : texts) EXPECT_EQ(TranscriptToolActivity::offsetToMs(t.value), t.ms) << t.value.dump();
}

TEST(TranscriptToolActivity, keepsOnlyWebSourcesWithAHost) {
  struct Case {
    const char* source;
    std::optional<std::string> host;  // nothing: the source is skipped
    bool dated = false;
  };
  const Case cases[] = {
      {R"({"url": "https://example.com/a"})", "example.com"},
      {R"({"url": "HTTPS://WWW.Example.COM/a"})", "example.com"},
      {R"({"url": "http://www.www.example.com"})", "www.example.com"},
      {R"({"url": "https://example.com", "date": "2024-05-01"})", "example.com", true},
      {R"({"url": "https://example.com", "date": "2024-1-05"})", "example.com", false},
      {R"({"url": "https://example.com", "date": "2024-02-30"})", "example.com", false},
      {R"({"url": "https://example.com", "date": "2024-05-01T10:00:00Z"})", "example.com", false},
      {R"({"url": "https://example.com", "date": 20240501})", "example.com", false},
      {R"({"url": "ftp://example.com/file"})", std::nullopt},
      {R"({"url": "mailto:someone@example.com"})", std::nullopt},
      {R"({"url": "https:///only/a/path"})", std::nullopt},
      {R"({"url": "/relative"})", std::nullopt},
      {R"({"url": "not a url"})", std::nullopt},
      {R"({"title": "no url"})", std::nullopt},
      {R"({"url": 7})", std::nullopt},
      {R"("https://example.com")", std::nullopt},
  };
  for (const Case& c : cases) {
    // The source is pasted in as raw JSON, which lets a row also hold a bare string instead of an
    // object.
    const std::string activity = std::string(R"({"id": "a", "sources": [)") + c.source + "]}";
    const TranscriptToolActivity read = activityOf(activity);
    // Rows without a host end here, because the checks below index the first source.
    if (!c.host) {
      EXPECT_TRUE(read.sources().empty()) << c.source;
      continue;
    }
    ASSERT_EQ(read.sources().size(), 1u) << c.source;
    EXPECT_EQ(read.sources()[0].host(), *c.host) << c.source;
    EXPECT_EQ(read.sources()[0].date().has_value(), c.dated) << c.source;
  }
  // hosts lists each host once, in the order of first appearance. The first and third addresses
  // both reduce to b.example, and the ftp source was dropped on reading.
  const TranscriptToolActivity many = activityOf(R"({"id": "a", "kind": "web_search", "sources": [
    {"url": "https://www.b.example/1"}, {"url": "https://a.example/1"}, {"url": "https://B.example/2"},
    {"url": "ftp://c.example"}]})");
  EXPECT_TRUE(many.isWebSearch());
  EXPECT_EQ(many.hosts(), (std::vector<std::string>{"b.example", "a.example"}));
}

// The samples cover a full activity, a failed one and a running one. The start time has a zone
// offset and milliseconds, so writing it must keep the exact instant.
TEST(TranscriptToolActivity, writesWhatItReads) {
  for (
      const auto& [text, finished] : std::initializer_list<std::pair<const char*, bool>>{
          {R"({"id": "a1", "kind": "connected_tool", "visibility": "system", "opens": "found", "outcome": "empty",
               "entity": "contact", "offset_ms": 1500, "started_at": "2025-03-01T11:00:01.250+01:00",
               "duration_ms": 820, "count": 0, "item_ids": ["i1"], "found_ids": ["f1"], "account": "Notion",
               "sources": [{"title": "Docs", "url": "https://docs.example.com/a", "date": "2024-02-29"}]})",
           true},
          {R"({"id": "a2", "opens": "links", "outcome": "failed"})", true},
          {R"({"id": "a3", "opens": "item", "phase": "running"})", false},
      }) {
    const TranscriptToolActivity read = activityOf(text, finished, 4);
    // The finished flag has to be worked out from the outcome. If a3 were read back with true, its
    // running phase would be ignored, its outcome would become ok and the two would differ. The
    // turn order 4 is passed again because it is not taken from the JSON.
    EXPECT_EQ(
        TranscriptToolActivity::fromJson(read.toJson(), read.outcome() != ToolActivityOutcome::running, 4),
        read)
        << text;
  }
}

// ToolActivityList is a pointer, so the comparisons with == here are about identity: a merge that
// changes nothing returns the very list it was given, and a change gives a new list. A caller can
// thus tell from the pointer whether anything has to be redrawn.
TEST(TranscriptToolActivity, mergesLiveEventsIntoABoundedList) {
  const ToolActivityList empty = emptyToolActivityList();
  const nlohmann::json running = parseJson(R"({"id": "s1", "kind": "web_search", "phase": "running"})");
  const nlohmann::json finished =
      parseJson(R"({"id": "s1", "kind": "web_search", "phase": "finished", "outcome": "empty"})");

  const ToolActivityList one = TranscriptToolActivity::merge(empty, running, 2);
  ASSERT_NE(one, empty);
  EXPECT_TRUE(empty->empty());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].outcome(), ToolActivityOutcome::running);
  EXPECT_EQ((*one)[0].afterTurnOrder(), 2);

  EXPECT_EQ(TranscriptToolActivity::merge(one, running, 5), one);  // a repeated running event
  EXPECT_EQ(TranscriptToolActivity::merge(one, parseJson(R"({"kind": "x"})"), 5), one);  // no activity
  // Without a phase, a live event counts as running. Its id is new, so it goes to the end of the
  // list.
  const ToolActivityList two = TranscriptToolActivity::merge(one, parseJson(R"({"id": "s2"})"), 3);
  ASSERT_EQ(idsOf(*two), (std::vector<std::string>{"s1", "s2"}));

  // The finished event takes the place, and the turn placement, of its running one.
  const ToolActivityList done = TranscriptToolActivity::merge(two, finished, 9);
  ASSERT_NE(done, two);
  ASSERT_EQ(idsOf(*done), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ((*done)[0].outcome(), ToolActivityOutcome::empty);
  EXPECT_EQ((*done)[0].afterTurnOrder(), 2);
  EXPECT_EQ((*two)[0].outcome(), ToolActivityOutcome::running);  // the input stays as it was
  // Once finished, an activity no longer changes: neither a repeated finished event nor a running
  // event that arrives late replaces it.
  EXPECT_EQ(TranscriptToolActivity::merge(done, finished, 9), done);
  EXPECT_EQ(TranscriptToolActivity::merge(done, running, 9), done);

  // A finished event with a new id is added as it is.
  const ToolActivityList late = TranscriptToolActivity::merge(empty, finished, 1);
  EXPECT_EQ((*late)[0].outcome(), ToolActivityOutcome::empty);
  // A null list is taken as an empty one, so the first event needs no list prepared for it.
  EXPECT_EQ(TranscriptToolActivity::merge(nullptr, running, 1)->size(), 1u);
}

// At 40 activities a new id is dropped and the same list comes back, while an event for an id
// already held still replaces its entry. Without that exception, activities that were running when
// the list filled up would never finish.
TEST(TranscriptToolActivity, aFullListTakesOnlyUpdatesOfWhatItHolds) {
  ToolActivityList full = emptyToolActivityList();
  for (int i = 0; i < 40; ++i) {
    nlohmann::json event{{"id", "t" + std::to_string(i)}, {"phase", "running"}};
    full = TranscriptToolActivity::merge(full, event, i);
  }
  ASSERT_EQ(full->size(), TranscriptToolActivity::kMaxActivities);
  EXPECT_EQ(TranscriptToolActivity::merge(full, parseJson(R"({"id": "t40", "phase": "running"})"), 40), full);
  const ToolActivityList updated =
      TranscriptToolActivity::merge(full, parseJson(R"({"id": "t7", "phase": "finished"})"), 40);
  ASSERT_NE(updated, full);
  // The event names no outcome, so it reads as ok. The entry keeps its index and its turn order 7
  // and does not take the 40 passed with the event.
  EXPECT_EQ((*updated)[7].outcome(), ToolActivityOutcome::ok);
  EXPECT_EQ((*updated)[7].afterTurnOrder(), 7);
  EXPECT_EQ(updated->size(), 40u);
}

// The offsets fall as the index rises, from 45000 for t0 to 1000 for t44, so the stored order is
// the reverse of the order by time. This shows which of the two the limit uses.
TEST(TranscriptToolActivity, readsTheActivitiesSavedWithAConversation) {
  nlohmann::json conversation{{"ToolActivity", nlohmann::json::array()}};
  for (int i = 0; i < 45; ++i) {
    conversation["ToolActivity"].push_back({{"id", "t" + std::to_string(i)}, {"offset_ms", 1000 * (45 - i)}});
  }
  const std::vector<TranscriptToolActivity> first40 =
      TranscriptToolActivity::listFromConversation(conversation);
  // The list is cut first and sorted afterwards: t0 to t39 stay, then t39 with 6000 ms comes first
  // and t0 last. Sorting before the cut would have kept t44 to t5.
  ASSERT_EQ(first40.size(), 40u);
  EXPECT_EQ(first40.front().id(), "t39");
  EXPECT_EQ(first40.back().id(), "t0");

  // Of six entries two remain: the string, the one without an id, the hidden one and the second
  // "b" are dropped. The web searches are not read, because ToolActivity already supplies
  // activities.
  const std::vector<TranscriptToolActivity> saved =
      TranscriptToolActivity::listFromConversation(parseJson(R"({
    "ToolActivity": [{"id": "b", "offset_ms": 20, "phase": "running"}, {"id": "a", "offset_ms": 10}, "x",
      {"id": "b", "offset_ms": 5}, {"offset_ms": 1}, {"id": "c", "visibility": "hidden"}],
    "WebSearches": [{"Sources": [{"URL": "https://ignored.example"}]}]})"));
  ASSERT_EQ(idsOf(saved), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(saved[1].offsetMs(), 20);                      // the first "b" wins
  EXPECT_EQ(saved[1].outcome(), ToolActivityOutcome::ok);  // saved activities are finished

  // A conversation that is no object and a WebSearches member that is no array both give an empty
  // list, not an error.
  EXPECT_TRUE(TranscriptToolActivity::listFromConversation(parseJson("[]")).empty());
  EXPECT_TRUE(TranscriptToolActivity::listFromConversation(parseJson(R"({"WebSearches": {}})")).empty());
}

// An empty ToolActivity array makes the reader fall back to WebSearches. Each search with a usable
// source becomes a finished web_search activity that opens links; the ftp-only entry and the plain
// string are skipped.
TEST(TranscriptToolActivity, readsTheWebSearchesOfOlderConversations) {
  const std::vector<TranscriptToolActivity> legacy =
      TranscriptToolActivity::listFromConversation(parseJson(R"({
    "ToolActivity": [],
    "WebSearches": [
      {"OffsetMs": 5000, "Timestamp": "2025-03-01T10:00:05Z",
       "Sources": [{"Title": " Menu ", "URL": "https://www.Example.com/menu", "Date": "2025-02-01"}]},
      {"Sources": [{"URL": "ftp://nothing.example"}]},
      "not an entry",
      {"Offset": "0:02", "Sources": [{"URL": "https://b.example"}, {"url": "https://lower-case.example"}]}]})"));
  // The made-up ids consist of "web", a running number and the offset. The number counts the
  // searches that were kept, in stored order: the last entry is at index 3 but gets 1, as two
  // before it were skipped. Sorting by offset comes later, so web-1-2000 stands before web-0-5000.
  ASSERT_EQ(idsOf(legacy), (std::vector<std::string>{"web-1-2000", "web-0-5000"}));
  const TranscriptToolActivity& menu = legacy[1];
  EXPECT_EQ(menu.kind(), "web_search");
  EXPECT_EQ(menu.opens(), ToolActivityOpens::links);
  EXPECT_EQ(menu.outcome(), ToolActivityOutcome::ok);
  EXPECT_EQ(menu.startedAt(), utils::parseUtcInstant("2025-03-01T10:00:05Z"));
  EXPECT_EQ(menu.hosts(), (std::vector<std::string>{"example.com"}));
  EXPECT_EQ(menu.sources()[0].title(), "Menu");
  EXPECT_EQ(menu.afterTurnOrder(), -1);
  EXPECT_EQ(legacy[0].sources().size(), 1u);  // legacy sources use the capitalised keys only
}

// The activities are handed over out of order on purpose: the timeline has to sort them by offset
// itself.
TEST(TranscriptTimeline, placesActivitiesBetweenTheTurnsByTime) {
  const std::vector<TranscriptToolActivity> activities{
      activityOf(R"({"id": "late", "offset_ms": 70000})"),
      activityOf(R"({"id": "early", "offset_ms": 5000})"),
      activityOf(R"({"id": "middle", "offset_ms": 30000})"),
  };
  struct Case {
    const char* name;
    const char* turns;
    std::vector<std::string> rows;  // "#<index>" for a turn, else the activity id
  };
  // At equal times the turn goes first: turn 1 and "middle" are both at 30000 ms. Without turn
  // times the activities follow all turns. An entry that is no object gives no row, but the turns
  // after it keep their index in the array, hence "#1" with no "#0".
  const Case cases[] = {
      {"offsets",
       R"([{"Offset": "0:10"}, {"Offset": "0:30"}, {"Offset": "1:00"}])",
       {"early", "#0", "#1", "middle", "#2", "late"}},
      {"no times", R"([{"Text": "hi"}, {"Text": "there"}])", {"#0", "#1", "early", "middle", "late"}},
      {"a turn that is no object", R"(["noise", {"Offset": "0:10"}])", {"early", "#1", "middle", "late"}},
      {"no turns", R"([])", {"early", "middle", "late"}},
      {"turns that are no list", R"({"Offset": "0:10"})", {"early", "middle", "late"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const TranscriptEntry& entry : buildTranscriptTimeline(parseJson(c.turns), activities)) {
      rows.push_back(entry.isTurn() ? "#" + std::to_string(*entry.turnIndex()) : entry.activity()->id());
      // Exactly one of the two must be set; comparing the flags for inequality rules out both and
      // neither.
      EXPECT_NE(entry.turn().has_value(), entry.activity().has_value()) << c.name;
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }

  // By time stamp: an activity without a start time waits for the end.
  const std::vector<TranscriptToolActivity> timed{
      activityOf(R"({"id": "first", "offset_ms": 1, "started_at": "2025-03-01T10:00:01Z"})"),
      activityOf(R"({"id": "untimed", "offset_ms": 2})"),
      activityOf(R"({"id": "third", "offset_ms": 3, "started_at": "2025-03-01T10:00:03Z"})"),
  };
  std::vector<std::string> rows;
  for (const TranscriptEntry& entry : buildTranscriptTimeline(
           parseJson(R"([{"Timestamp": "2025-03-01T10:00:02Z"}, {"Timestamp": "2025-03-01T10:00:09Z"}])"),
           timed)) {
    rows.push_back(entry.isTurn() ? "#" + std::to_string(*entry.turnIndex()) : entry.activity()->id());
  }
  // Activities are placed strictly in their own order, so "untimed" also holds back the one behind
  // it: "third" began at 10:00:03, before turn 1 at 10:00:09, but cannot overtake and ends up
  // last.
  EXPECT_EQ(rows, (std::vector<std::string>{"first", "#0", "#1", "untimed", "third"}));
}

}  // namespace
}  // namespace velmora::testing
