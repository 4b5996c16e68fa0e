// What a conversation's detail page reads of the service's record: each member present, absent, null or of
// another type, read leniently into what the page shows for it (a member it cannot read shows as a missing
// one), the turns of the transcript in their places, and the record a page opened by its address starts
// from.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/records/conversation_feed.h"
#include "clientcore/features/conversations/records/conversation_row.h"
#include "clientcore/features/conversations/records/recording_address.h"

namespace velmora::testing {
namespace {

using conversations::ConversationDetail;
using conversations::ConversationRow;
using conversations::ConversationSeed;
using conversations::ConversationSummaryState;
using conversations::TranscriptTurn;
using nlohmann::json;
using namespace std::chrono_literals;

// Checks how JSON records become the values a page shows, with no service and no state: each test
// hands records to the readers and compares the result. Most tests are tables whose rows hold a
// record and either a predicate or the expected values. They go from single members to the order
// of turns and tool uses, the offsets that tie turns to playback, the seed a page starts from, and
// the rows of a feed. The row tests use the detail reader as their yardstick, so a row and a page
// must read one record alike.
struct MemberCase {
  const char* what;
  json record;
  // A predicate rather than an expected detail, so a case states just the members it is about.
  std::function<bool(const ConversationDetail&)> holds;
};

TEST(ConversationDetailRecord, ReadsEachMemberLeniently) {
  // Two members tell a missing key from an unreadable value: hasTitle is true for a null or
  // numeric Title, while the title itself is empty. A CallSid of 7 is dropped and callId() falls
  // back to the conversation's id, "c1". The longest length, 18446744073709551615, is cut to
  // INT32_MAX seconds, about 2.1 million million milliseconds, which 64 bits hold with ease; a
  // negative, fractional or text length gives none.
  const MemberCase cases[] = {
      {"an id", {{"ConversationId", "c1"}}, [](const auto& d) { return d.id == "c1"; }},
      {"an id from SK", {{"SK", "CONV#c2"}}, [](const auto& d) { return d.id == "c2"; }},
      {"no id", json::object(), [](const auto& d) { return d.id.empty(); }},
      {"not an object", json("text"), [](const auto& d) { return d.id.empty() && !d.hasTitle; }},
      {"a call",
       {{"ConversationId", "c1"}, {"CallSid", "CA1"}},
       [](const auto& d) { return d.callId() == "CA1"; }},
      {"a call of another type",
       {{"ConversationId", "c1"}, {"CallSid", 7}},
       [](const auto& d) { return !d.callSid && d.callId() == "c1"; }},
      {"a title", {{"Title", "  Lunch "}}, [](const auto& d) { return d.hasTitle && d.title == "Lunch"; }},
      {"a null title", {{"Title", nullptr}}, [](const auto& d) { return d.hasTitle && d.title.empty(); }},
      {"a title of another type",
       {{"Title", 4}},
       [](const auto& d) { return d.hasTitle && d.title.empty(); }},
      {"no title", json::object(), [](const auto& d) { return !d.hasTitle; }},
      {"a time",
       {{"CreatedAt", "2026-03-01T10:00:00Z"}},
       [](const auto& d) { return d.createdAt.has_value(); }},
      {"a time that does not parse", {{"CreatedAt", "soon"}}, [](const auto& d) { return !d.createdAt; }},
      {"a time of another type", {{"CreatedAt", 12}}, [](const auto& d) { return !d.createdAt; }},
      {"an actor", {{"Actor", "Work"}}, [](const auto& d) { return d.actor == "Work"; }},
      {"an actor of another type", {{"Actor", true}}, [](const auto& d) { return !d.actor; }},
      {"an AI talk", {{"conversation_type", "ai_talk"}}, [](const auto& d) { return d.isAiTalk(); }},
      {"a receptionist's call in capitals",
       {{"conversation_type", "INBOUND_AI_ANSWERED"}},
       [](const auto& d) { return d.isReceptionistCall() && !d.isAiTalk(); }},
      {"a type of another type",
       {{"conversation_type", 3}},
       [](const auto& d) { return d.type.empty() && !d.isReceptionistCall(); }},
      {"a summary",
       {{"TranscriptSummary", "**Done**"}},
       [](const auto& d) {
         // The marks around the word stay in the text; reading does not strip them.
         return d.summaryState == ConversationSummaryState::ready && d.summary == "**Done**";
       }},
      {"a summary on its way",
       {{"processing_status", "processing"}},
       [](const auto& d) {
         // Pending comes from processing_status when there is no summary text. The numeric summary
         // in the next case has no such status and so reads as none.
         return d.summaryState == ConversationSummaryState::pending && d.summary.empty();
       }},
      {"a summary of another type",
       {{"TranscriptSummary", 5}},
       [](const auto& d) { return d.summaryState == ConversationSummaryState::none; }},
      {"a recording",
       {{"RecordingURL", "https://x/r"}},
       [](const auto& d) { return d.recordingUrl == "https://x/r"; }},
      {"a recording of another type",
       {{"RecordingURL", json::array()}},
       [](const auto& d) { return d.recordingUrl.empty(); }},
      {"a call's length", {{"DurationSeconds", 95}}, [](const auto& d) { return d.duration == 95s; }},
      {"a length below zero", {{"DurationSeconds", -3}}, [](const auto& d) { return !d.duration; }},
      {"a length of another type", {{"DurationSeconds", "95"}}, [](const auto& d) { return !d.duration; }},
      {"a length of a fraction", {{"DurationSeconds", 9.5}}, [](const auto& d) { return !d.duration; }},
      {"a length past what milliseconds hold",
       {{"DurationSeconds", 18446744073709551615u}},
       [](const auto& d) { return d.duration == std::chrono::seconds(INT32_MAX); }},
      {"an outcome", {{"outcome", "escalated"}}, [](const auto& d) { return d.outcome == "escalated"; }},
      {"an outcome of another type", {{"outcome", 1}}, [](const auto& d) { return d.outcome.empty(); }},
      {"captured fields",
       {{"collected_data", {{"caller_name", "Maya"}, {"party", 4}, {"gone", nullptr}}}},
       [](const auto& d) {
         // Values become text: the number 4 is kept as "4", while the null member is left out
         // instead of becoming an empty one.
         return d.collectedData == conversations::CollectedData{{"caller_name", "Maya"}, {"party", "4"}};
       }},
      {"captured fields of another type",
       {{"collected_data", json::array({"a"})}},
       [](const auto& d) { return d.collectedData.empty(); }},
      {"no transcript",
       {{"Transcript", json::array()}},
       [](const auto& d) { return !d.hasFinalTranscript() && d.timeline.empty(); }},
      {"a transcript of another type",
       {{"Transcript", "hello"}},
       [](const auto& d) { return !d.hasFinalTranscript(); }},
  };
  // The record is printed with the case's name, so a failing row can be read without looking it up
  // in the table.
  for (const MemberCase& c : cases)
    EXPECT_TRUE(c.holds(ConversationDetail::fromJson(c.record))) << c.what << ": " << c.record.dump();
}

TEST(ConversationDetailRecord, KeepsTheTurnsInTheirPlacesWithTheToolUsesBetween) {
  // In milliseconds the entries stand at 1000 for the first turn, 5000 for the tool use and 20000
  // for the last turn, so the tool use belongs between the two turns.
  const json record = {
      {"Transcript",
       json::array({{{"Role", "assistant"}, {"Text", "Hi"}, {"Offset", "0:01"}},
                    "not a turn",
                    {{"Role", 7}, {"RawSpeaker", "user"}, {"Text", "Yes"}, {"Offset", "0:20"}}})},
      {"ToolActivity", json::array({{{"id", "t1"}, {"kind", "web_search"}, {"offset_ms", 5000}}})}};
  const ConversationDetail shown = ConversationDetail::fromJson(record);
  // The string in the middle counts as a turn. Dropping it would shift the index of the turn after
  // it. The check is an ASSERT because the lines below index up to 2.
  ASSERT_EQ(shown.turns.size(), 3u);
  EXPECT_EQ(shown.turns[0], (TranscriptTurn{.role = "assistant", .text = "Hi", .offset = "0:01"}));
  EXPECT_EQ(shown.turns[1], TranscriptTurn{}) << "an entry that is no object is an empty turn in its place";
  // The numeric Role is left unset, not turned into "7", and RawSpeaker is kept beside it.
  EXPECT_EQ(shown.turns[2], (TranscriptTurn{.rawSpeaker = "user", .text = "Yes", .offset = "0:20"}));
  std::string order;
  // A line with a turnIndex is a turn; one without it is a tool use.
  for (const auto& line : shown.timeline)
    order += line.turnIndex ? "turn" + std::to_string(*line.turnIndex) + " " : "tool ";
  // The last turn is "turn2", not "turn1": the index is the place in turns, where the empty entry
  // still takes up 1, even though the timeline has no line for it.
  EXPECT_EQ(order, "turn0 tool turn2 ") << "the entry that is no turn has no row";
}

TEST(ConversationDetailRecord, ReadsTheOffsetsOfTheTurns) {
  // An offset is minutes and seconds, so "2:30" is 2 * 60000 + 30 * 1000 = 150000. The seconds may
  // go past 59. The limit is the largest signed 64-bit value, 9223372036854775807: 153722867280912
  // minutes make 9223372036854720000 and leave room for 55807 milliseconds, so 55 more seconds
  // would fit but 55807 seconds do not. The last row's minutes do not fit in 64 bits even before
  // they are multiplied.
  struct Case {
    std::optional<std::string> offset;
    std::optional<std::int64_t> ms;
  } const cases[] = {
      {"0:05", 5000},
      {"2:30", 150000},
      {"1:02:03", std::nullopt},
      {"5", std::nullopt},
      {"a:05", std::nullopt},
      {"0:5x", std::nullopt},
      {std::nullopt, std::nullopt},
      // The most minutes milliseconds hold, and past them (where the product would overflow).
      {"153722867280912:00", 9223372036854720000},
      {"153722867280913:00", std::nullopt},
      {"153722867280912:55807", std::nullopt},
      {"0:9223372036854775", 9223372036854775000},
      {"0:9223372036854776", std::nullopt},
      {"-153722867280913:00", std::nullopt},
      {"0000000000028767640115283958880:12", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranscriptTurn{.offset = c.offset}.offsetMs(), c.ms) << c.offset.value_or("(none)");
    // The playback position of the same offset (its parts as strtol reads them).
    if (c.offset) {
      // Two separate functions read the same text. They must agree on each row, the limits
      // included, or the turn marked as playing and the position playback jumps to would drift
      // apart.
      const std::optional<std::chrono::milliseconds> played = conversations::playbackOffsetOf(*c.offset);
      // Wrapped back into an optional count, so that "no position" is compared with "no offset"
      // and not with zero.
      EXPECT_EQ(played ? std::optional<std::int64_t>(played->count()) : std::nullopt, c.ms) << *c.offset;
    }
  }

  const ConversationDetail shown =
      ConversationDetail::fromJson({{"Transcript", json::array({{{"Offset", "0:00"}},
                                                                {{"Text", "no offset"}},
                                                                {{"Offset", "0:12"}},
                                                                {{"Offset", "0:30"}},
                                                                {{"Offset", "1:02:03"}}})}});
  // At 15 seconds the latest turn already begun is the one at 0:12, index 2. The turn without an
  // offset is passed over but keeps its index 1.
  EXPECT_EQ(shown.turnAt(15s), 2u);
  // The turn at 0:30 holds from then on. The last turn's "1:02:03" cannot be read, so that turn is
  // not chosen.
  EXPECT_EQ(shown.turnAt(45s), 3u);
  // Without turns there is no answer, rather than index 0.
  EXPECT_EQ(ConversationDetail{}.turnAt(45s), std::nullopt);
}

TEST(ConversationDetailRecord, APageOpenedByItsAddressTakesTheRecordGivenForItsConversationOnly) {
  struct Case {
    const char* what;
    // Untyped, as the table also needs an extra of another kind: a plain string "c1" is not taken
    // for a record even though it equals the id.
    std::any given;
    // What the seed must hold. A given record counts when its ConversationId or its CallSid is the
    // id of the route; otherwise the seed is a bare record with that id alone, so that another
    // conversation's title cannot show on this page.
    json record;
  } const cases[] = {
      {"nothing given", std::any(), {{"ConversationId", "c1"}}},
      {"this conversation",
       json{{"ConversationId", "c1"}, {"Title", "Lunch"}},
       {{"ConversationId", "c1"}, {"Title", "Lunch"}}},
      {"its call", json{{"CallSid", "c1"}, {"Title", "Call"}}, {{"CallSid", "c1"}, {"Title", "Call"}}},
      {"another conversation", json{{"ConversationId", "c2"}}, {{"ConversationId", "c1"}}},
      {"no object", json::array({"c1"}), {{"ConversationId", "c1"}}},
      {"another kind of extra", std::any(std::string("c1")), {{"ConversationId", "c1"}}},
  };
  for (const Case& c : cases) {
    const ConversationSeed seed = ConversationSeed::forRoute("c1", c.given);
    EXPECT_EQ(seed.record, c.record) << c.what;
    // The seed carries the record and its reading together, and the two must match from the start.
    EXPECT_EQ(seed.detail, ConversationDetail::fromJson(c.record)) << c.what;
  }
}

TEST(ConversationDetailRecord, AFeedRowReadsItsKeyContactAndKindAndItsSeedTheSelection) {
  struct Case {
    const char* what;
    json record;
    // Taken from ConversationId alone. A record with just SK gives an empty id here, although the
    // detail reader above finds "c2" in the same form of record.
    std::string id;
    // The contact's name, trimmed: " Maya " gives "Maya". "Personal" gives none.
    std::optional<std::string> actor;
    std::optional<ConversationKind> kind;
    // Absent, not an empty string, when the row has no id, so a row without a key cannot be
    // selected by "".
    std::optional<std::string> selection;
    // True for a boolean true under the mark; the text "yes" does not count.
    bool fromActions;
  } const cases[] = {
      {"a voicemail from a contact",
       {{"ConversationId", "c1"}, {"Actor", " Maya "}, {"conversation_type", "voice_mail"}},
       "c1",
       "Maya",
       ConversationKind::voicemail,
       "c1",
       false},
      {"a row keyed by SK only has no key",
       {{"SK", "CONV#c2"}},
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false},
      {"the user's own actor is no contact",
       {{"ConversationId", "c3"}, {"Actor", "Personal"}},
       "c3",
       std::nullopt,
       std::nullopt,
       "c3",
       false},
      {"an id of another type", {{"ConversationId", 4}}, "", std::nullopt, std::nullopt, std::nullopt, false},
      {"opened from the actions list",
       {{"ConversationId", "c4"}, {"_openedFromActions", true}},
       "c4",
       std::nullopt,
       std::nullopt,
       "c4",
       true},
      {"a mark of another type",
       {{"ConversationId", "c5"}, {"_openedFromActions", "yes"}},
       "c5",
       std::nullopt,
       std::nullopt,
       "c5",
       false},
  };
  for (const Case& c : cases) {
    const ConversationRow row = ConversationRow::fromJson(c.record);
    EXPECT_EQ(row.id, c.id) << c.what;
    EXPECT_EQ(row.actor, c.actor) << c.what;
    EXPECT_EQ(row.kind, c.kind) << c.what;
    EXPECT_EQ(row.seed.selectionId(), c.selection) << c.what;
    EXPECT_EQ(row.seed.openedFromActions(), c.fromActions) << c.what;
    // The row's reading of its record is the same as the one a page would make.
    EXPECT_EQ(row.shown(), ConversationDetail::fromJson(c.record)) << c.what;
  }
}

// A next page keeps the readings of the rows before it; a row whose record changed in place (another actor, a
// summary now ready) and a row past the earlier ones are read from their records.
TEST(ConversationDetailRecord, AListOfRowsReadsAgainOnlyTheRecordsThatChanged) {
  const json first = {{"ConversationId", "c1"}, {"Actor", "Maya"}, {"conversation_type", "voice_mail"}};
  const json second = {{"ConversationId", "c2"}, {"Actor", "Ben"}};
  // Same id and same place as the second record but other contents. Reusing the earlier reading by
  // id or by position alone would still show "Ben".
  const json changed = {{"ConversationId", "c2"}, {"Actor", "Dee"}, {"Summary", "Booked"}};
  const json third = {{"ConversationId", "c3"}, {"conversation_type", "sms"}};
  const std::vector<ConversationRow> earlier = ConversationRow::listOf({first, second});
  const std::vector<json> records = {first, changed, third};
  // Three cases in one call: the first record is unchanged, the second differs from the earlier
  // one, and the third has no earlier row.
  const std::vector<ConversationRow> rows = ConversationRow::listOf(records, earlier);
  ASSERT_EQ(rows.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A fresh reading is the measure: reusing an earlier row may save work but must not be visible
    // in the result.
    const ConversationRow read = ConversationRow::fromJson(records[i]);
    EXPECT_EQ(rows[i].id, read.id) << i;
    EXPECT_EQ(rows[i].actor, read.actor) << i;
    EXPECT_EQ(rows[i].kind, read.kind) << i;
    EXPECT_EQ(rows[i].shown(), read.shown()) << i;
  }
  // Checked against a literal too, so the test does not rest only on one reading agreeing with
  // another.
  EXPECT_EQ(rows[1].actor, "Dee");
}

// A saved tool use whose text member holds another type costs that tool use only: the feed's page still
// reads, every conversation has its row (an entry that is no object has none), and the conversation's other
// tool uses and turns are shown.
TEST(ConversationDetailRecord, AToolUseWithAMemberOfAnotherTypeCostsThatToolUseOnly) {
  const char* const members[] = {"kind", "visibility", "tool", "entity", "started_at", "account"};
  // One value of each JSON type other than text and null; with the six members this makes 30
  // records.
  const json values[] = {5, true, json::array({"web_search"}), json::object(), 1.5};
  for (const char* member : members) {
    for (const json& value : values) {
      // Its offset would place it first in the timeline, ahead of the good one, so a bad tool use
      // that slipped through would change both the size and the first line checked below.
      json bad = {{"id", "bad"}, {"offset_ms", 1000}};
      bad[member] = value;
      const json good = {{"id", "good"}, {"kind", "web_search"}, {"offset_ms", 2000}};
      const json record = {{"ConversationId", "c1"},
                           {"Transcript", json::array({{{"Text", "Hi"}, {"Offset", "0:05"}}})},
                           {"ToolActivity", json::array({bad, good})}};
      // An entry that is no record at all is left out as well.
      const json body = {{"items", json::array({record, 7, {{"ConversationId", "c2"}}})},
                         {"nextCursor", nullptr}};
      const std::string what = std::string(member) + " as " + value.dump();
      // Declared outside the macro because the assignment happens inside it and the rows are
      // needed afterwards.
      std::vector<ConversationRow> rows;
      ASSERT_NO_THROW(rows = ConversationRow::listOf(conversations::readFeedPage(body).items)) << what;
      // Three items went in and two rows come out: the 7 has none.
      ASSERT_EQ(rows.size(), 2u) << what;
      EXPECT_EQ(rows[0].id, "c1") << what;
      EXPECT_EQ(rows[1].id, "c2") << what;
      const std::vector<conversations::TranscriptLine>& timeline = rows[0].shown().timeline;
      // The good tool use at 2000 milliseconds, then the turn at 0:05, which is 5000.
      ASSERT_EQ(timeline.size(), 2u) << what;
      // Must hold before the next line looks inside the activity.
      ASSERT_TRUE(timeline[0].activity) << what;
      EXPECT_EQ(timeline[0].activity->id(), "good") << what;
      EXPECT_EQ(timeline[1].turnIndex, 0u) << what;
    }
  }
}

}  // namespace
}  // namespace velmora::testing
