// The call screens' state without a display: the live transcript as chunks and tool events arrive (late,
// twice, for other calls), the rules of the in-call screen, and the recording guard against the fake
// service's profile.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/features/phone/in_call/state/recording_guards.h"
#include "engine/async/clock.h"
#include "engine/async/fake_clock.h"
#include "engine/state/provider_container.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::phone {
namespace {

using namespace std::chrono_literals;

// Reduces a transcript to its turn orders, so one comparison checks both the sequence and the
// absence of extra or doubled turns.
std::vector<std::int64_t> ordersOf(const LiveTranscript& t) {
  std::vector<std::int64_t> out;
  for (const LiveTranscriptTurn& turn : t.finals) out.push_back(turn.turnOrder);
  return out;
}

// Each test gets a fresh container with the event routes attached. Published events change the
// provider's state at once, so a test can read it straight after chunk(); listeners hear of it
// only when the main loop is drained.
class LiveTranscriptTest : public ::testing::Test {
 protected:
  LiveTranscriptNotifier& notifier() { return container.read(liveTranscriptProvider.notifier()); }
  // Null when the call has no transcript, so tests assert on it before dereferencing. The returned
  // pointer also counts as a holder: while one is kept, the next change to that call has to go
  // into a new object.
  std::shared_ptr<const LiveTranscript> of(const std::string& id) {
    return transcriptOf(container.read(liveTranscriptProvider), id);
  }
  void chunk(const nlohmann::json& body) {
    live::transcriptEvents.publish(container, live::TranscriptChunk{body});
  }

  // Must stay declared before routes: members are destroyed in reverse order, so the subscriptions
  // go while the container still exists.
  engine::ProviderContainer container;
  std::vector<engine::Subscription> routes = routeLiveTranscriptEvents(container);
};

TEST_F(LiveTranscriptTest, FinalsLandOnceInTurnOrderWhateverOrderTheyArriveIn) {
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 3}, {"speaker", "user"}, {"text", "three"}});
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 1}, {"speaker", "user"}, {"text", "one"}});
  // Turn orders are stored as 64-bit integers, so 2.9 cannot keep a place of its own: after the
  // next chunk the list is still 1, 2, 3.
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 2.9}, {"speaker", "2"}, {"text", "two"}});
  // The same turn again replaces its text and speaker in place.
  chunk(
      {{"call_id", "c1"}, {"is_final", true}, {"turn_order", 2}, {"speaker", "assistant"}, {"text", "TWO"}});
  ASSERT_TRUE(of("c1"));
  EXPECT_EQ(ordersOf(*of("c1")), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(of("c1")->finals[1].text, "TWO");
  EXPECT_EQ(of("c1")->finals[1].speaker, "assistant");
}

TEST_F(LiveTranscriptTest, PartialsReplaceThePendingTextAndAFinalClearsIt) {
  struct Step {
    nlohmann::json body;
    std::string pending;
    std::size_t finals;
  };
  // The rows run against one transcript and each builds on the state the previous one left, so
  // their order matters. The partials never add a final turn, and the empty final leaves the count
  // at 0.
  const std::vector<Step> steps = {
      {{{"call_id", "c1"}, {"text", "Hel"}}, "Hel", 0},  // no "is_final": partial
      {{{"call_id", "c1"}, {"is_final", false}, {"text", "Hello th"}}, "Hello th", 0},
      {{{"call_id", "c1"}, {"is_final", true}, {"text", ""}}, "", 0},  // an empty final only clears
      {{{"call_id", "c1"}, {"is_final", false}, {"text", "Again"}}, "Again", 0},
      {{{"call_id", "c1"}, {"is_final", true}, {"text", "Again."}}, "", 1},  // no "turn_order": turn 0
  };
  for (const Step& step : steps) {
    chunk(step.body);
    ASSERT_TRUE(of("c1"));
    EXPECT_EQ(of("c1")->pendingText, step.pending) << step.body.dump();
    EXPECT_EQ(of("c1")->finals.size(), step.finals) << step.body.dump();
  }
  EXPECT_EQ(of("c1")->finals[0].turnOrder, 0);
}

TEST_F(LiveTranscriptTest, EventsWithoutACallIdOrForAnotherCallLeaveTheCallAlone) {
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 1}, {"text", "mine"}});
  // Comparing shared pointers compares addresses. Holding this one also forces any later edit into
  // a new object, so an equal pointer below proves that the call was not touched at all.
  const auto before = of("c1");
  chunk({{"is_final", true}, {"turn_order", 2}, {"text", "nobody's"}});
  chunk({{"call_id", ""}, {"is_final", true}, {"text", "empty id"}});
  // An id that is not a string is ignored, not turned into "7"; the size check below would
  // otherwise count a third call.
  chunk({{"call_id", 7}, {"is_final", true}, {"text", "number id"}});
  chunk({{"call_id", "c2"}, {"is_final", true}, {"turn_order", 1}, {"text", "theirs"}});
  EXPECT_EQ(of("c1"), before);
  ASSERT_TRUE(of("c2"));
  // Only c1 and c2 have entries: the missing, empty and numeric ids created none.
  EXPECT_EQ(container.read(liveTranscriptProvider).size(), 2u);

  // The end of the other call clears only that call; an end for nobody changes nothing.
  live::callEvents.publish(container, live::CallEnded{"c2", {{"call_id", "c2"}}});
  // When the event carries no id, the call is taken from the body's "call_session_id". "gone"
  // matches no transcript, while the same form with "c1" further down does clear one.
  live::callEvents.publish(container, live::CallEnded{std::nullopt, {{"call_session_id", "gone"}}});
  EXPECT_FALSE(of("c2"));
  EXPECT_EQ(of("c1"), before);
  live::callEvents.publish(container, live::CallEnded{std::nullopt, {{"call_session_id", "c1"}}});
  EXPECT_TRUE(container.read(liveTranscriptProvider).empty());
}

TEST_F(LiveTranscriptTest, AFloodOfChunksIsBoundedInCallsTurnsAndBytesAndEditsInPlace) {
  using Live = LiveTranscriptNotifier;
  // 8,000 calls whose end never comes: the latest ones stay.
  for (int i = 0; i < 8000; ++i)
    chunk({{"call_id", "x" + std::to_string(i)}, {"is_final", true}, {"turn_order", 1}, {"text", "hi"}});
  // This snapshot is taken before c1 exists, so it cannot be a second holder that would force
  // copies in the loop below.
  const LiveTranscripts calls = container.read(liveTranscriptProvider);
  EXPECT_EQ(calls.size(), Live::kMaxCalls);
  EXPECT_TRUE(calls.contains("x7999"));
  // The oldest survivor: with a limit of N, the calls x(8000 - N) to x7999 remain.
  EXPECT_TRUE(calls.contains("x" + std::to_string(8000 - Live::kMaxCalls)));
  EXPECT_FALSE(calls.contains("x0"));

  // 8,000 turns of one call: the latest ones, in order; the same transcript is edited, never copied, while
  // nobody else holds it.
  const LiveTranscript* edited = nullptr;
  bool inPlace = true;
  for (int i = 0; i < 8000; ++i) {
    chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", i}, {"text", "turn " + std::to_string(i)}});
    // Only the raw address is kept. The temporary shared pointer dies at the end of this
    // statement, so the test holds nothing when the next chunk arrives; storing the shared pointer
    // here would itself cause the copy the test looks for.
    const LiveTranscript* now = of("c1").get();
    // The first pass has no earlier address to compare with, hence the null check.
    if (edited && now != edited) inPlace = false;
    edited = now;
  }
  EXPECT_TRUE(inPlace) << "a chunk copied the call's turns";
  ASSERT_EQ(of("c1")->finals.size(), Live::kMaxTurns);
  // Orders 0 to 7999 were sent and the lowest are dropped first, so the front is 8000 minus the
  // limit.
  EXPECT_EQ(of("c1")->finals.front().turnOrder, 8000 - static_cast<std::int64_t>(Live::kMaxTurns));
  EXPECT_EQ(of("c1")->finals.back().turnOrder, 7999);

  // Long turns: the text of one call stays within its bytes.
  const std::string kilobyte(1024, 'a');
  for (int i = 0; i < 400; ++i)
    chunk({{"call_id", "long"}, {"is_final", true}, {"turn_order", i}, {"text", kilobyte}});
  // Each turn is exactly 1024 bytes, so the limit divided by 1024 is the number of turns that fit.
  // This holds only while the byte limit is a multiple of 1024, stays below the 400 KiB sent, and
  // is reached before the turn limit.
  EXPECT_EQ(of("long")->finals.size(), Live::kMaxTextBytes / 1024);
  EXPECT_EQ(of("long")->finalBytes, Live::kMaxTextBytes);
  // The newest turn survives: room is made by dropping old turns, not by refusing new text.
  EXPECT_EQ(of("long")->finals.back().turnOrder, 399);
}

TEST_F(LiveTranscriptTest, ATranscriptHandedOutNeverChangesAfterwards) {
  std::vector<std::size_t> heard;
  engine::Subscription listening =
      container.listen(liveTranscriptProvider, [&](const auto&, const LiveTranscripts& all) {
        // Records the number of final turns at each delivery, with 0 standing for no transcript.
        heard.push_back(transcriptOf(all, "c1") ? transcriptOf(all, "c1")->finals.size() : 0);
      });
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 0}, {"text", "zero"}});
  // Keeping this pointer across the next chunks is the point of the test: the notifier must leave
  // the object alone and continue in another one.
  const std::shared_ptr<const LiveTranscript> held = of("c1");
  for (int i = 1; i <= 100; ++i)
    chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", i}, {"text", "turn"}});
  chunk({{"call_id", "c1"}, {"is_final", false}, {"text", "and th"}});
  EXPECT_EQ(held->finals.size(), 1u) << "the reader's transcript stays as it was read";
  EXPECT_TRUE(held->pendingText.empty());
  velmora::testing::drainMainLoop();
  // All 102 chunks sent before the drain arrive as one delivery showing the latest state: turns 0
  // to 100 make 101 finals, and the partial adds none.
  EXPECT_EQ(heard, (std::vector<std::size_t>{101}));
  const std::shared_ptr<const LiveTranscript> delivered = of("c1");
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 101}, {"text", "more"}});
  EXPECT_EQ(delivered->finals.size(), 101u) << "nor does the listener's";
  velmora::testing::drainMainLoop();
  // The second drain adds exactly one delivery, for the single chunk sent since the first.
  EXPECT_EQ(heard, (std::vector<std::size_t>{101, 102}));
}

TEST_F(LiveTranscriptTest, ToolActivitiesAreAnchoredAfterTheLastFinalTurn) {
  const nlohmann::json running = {
      {"call_id", "c1"}, {"id", "t1"}, {"kind", "web_search"}, {"phase", "running"}};
  // A tool event alone is enough to create the call's transcript; no chunk has arrived yet.
  live::transcriptEvents.publish(container, live::TranscriptToolEvent{running});
  ASSERT_TRUE(of("c1"));
  ASSERT_EQ(of("c1")->activities->size(), 1u);
  // -1 means that no final turn had landed when the activity first appeared, which places it
  // before turn 0.
  EXPECT_EQ((*of("c1")->activities)[0].afterTurnOrder(), -1);

  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 5}, {"text", "five"}});
  // The copy keeps the id "t1", so the event updates the existing activity instead of adding a
  // second one.
  nlohmann::json finished = running;
  finished["phase"] = "finished";
  live::transcriptEvents.publish(container, live::TranscriptToolEvent{finished});
  // The finished update keeps the running one's place.
  EXPECT_EQ((*of("c1")->activities)[0].afterTurnOrder(), -1);
  // A repeat changes nothing and publishes nothing.
  const auto before = of("c1");
  live::transcriptEvents.publish(container, live::TranscriptToolEvent{finished});
  EXPECT_EQ(of("c1"), before);

  const nlohmann::json second = {
      {"call_id", "c1"}, {"id", "t2"}, {"kind", "web_search"}, {"phase", "running"}};
  live::transcriptEvents.publish(container, live::TranscriptToolEvent{second});
  // t2 is first seen after turn 5 landed, so it is anchored there, while t1 before it stays at -1.
  EXPECT_EQ((*of("c1")->activities)[1].afterTurnOrder(), 5);
}

TEST_F(LiveTranscriptTest, TheSignInResetDropsEveryTranscript) {
  chunk({{"call_id", "c1"}, {"is_final", true}, {"turn_order", 1}, {"text", "the first account's"}});
  ASSERT_TRUE(of("c1"));
  UserScopedResets resets;
  // Has to come before the reset, which works from the entries registered here.
  registerLiveCallResets(resets);
  resetUserScopedProviders(container, resets);
  EXPECT_TRUE(container.read(liveTranscriptProvider).empty());
  // The events still reach the new notifier.
  chunk({{"call_id", "c2"}, {"is_final", true}, {"turn_order", 1}, {"text", "the second account's"}});
  // The routes were made in the fixture, before the reset, so they must not depend on the notifier
  // that existed then.
  EXPECT_TRUE(of("c2"));
}

// The caller owns the result and keeps it alive while using its texts. The locale is fixed, so
// tests can compare with literal English words.
std::unique_ptr<AppLocalizations> english() { return i18n::lookupAppLocalizations(i18n::Locale("en")); }

TEST(InCallRules, InitialsTakeTheFirstLetterOfTheFirstAndLastWord) {
  // The first letter is not the first character: "3M" gives M, and a name without letters gives
  // nothing. A single word gives one initial, a hyphen does not start a new word, and the last row
  // needs upper-casing of a whole two-byte UTF-8 character.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Mary Ann Smith", "MS"},
      {"  ana  ", "A"},
      {"jean-luc picard", "JP"},
      {"3M Support", "MS"},
      {"+1 555 0100", std::nullopt},
      {"\xF0\x9F\x98\x80", std::nullopt},
      {"", std::nullopt},
      {"\xC3\xA9mile zola", "\xC3\x89Z"},
  };
  for (const auto& [name, initials] : cases) EXPECT_EQ(callInitials(name), initials) << name;
}

TEST(InCallRules, TheNumberShowsUnderAPersonalNameOnly) {
  const auto phone = VoIPCallExperience::phone;
  EXPECT_TRUE(shouldShowPhoneNumber(phone, "Alice", "+1 555 0100"));
  // The name is itself a number here, formatted or bare, so a second line would only repeat it.
  EXPECT_FALSE(shouldShowPhoneNumber(phone, "(555) 123-4567", "+1 555 123 4567"));
  EXPECT_FALSE(shouldShowPhoneNumber(phone, "+15551234567", "+1 555 123 4567"));
  EXPECT_FALSE(shouldShowPhoneNumber(phone, "", "+1 555 0100"));
  EXPECT_FALSE(shouldShowPhoneNumber(VoIPCallExperience::aiAssistant, "Alice", "+1 555 0100"));
  EXPECT_EQ(otherSpeakerLabel(phone, "Alice", "+1 555 0100"), "Alice");
  EXPECT_EQ(otherSpeakerLabel(phone, std::nullopt, "ai"), std::nullopt);
  EXPECT_EQ(otherSpeakerLabel(VoIPCallExperience::voiceMemo, "Alice", "+1 555 0100"), std::nullopt);
}

TEST(InCallRules, StatusAndOutputNamesReadAsTheCallStands) {
  const auto texts = english();
  VoIPState state;
  state.status = VoIPCallStatus::connecting;
  EXPECT_EQ(callStatusText(*texts, state, 0s), texts->phoneActiveCallStatusCalling());
  state.status = VoIPCallStatus::ringing;
  EXPECT_EQ(callStatusText(*texts, state, 0s), texts->phoneActiveCallStatusRinging());
  state.isOutgoingCall = false;
  EXPECT_EQ(callStatusText(*texts, state, 0s), texts->phoneActiveCallStatusIncoming());
  state.status = VoIPCallStatus::connected;
  EXPECT_EQ(callStatusText(*texts, state, 0s), texts->phoneActiveCallStatusConnected());
  // Only the presence of a start time matters for the text; the timer shows the duration passed
  // in. Without one, a connected call reads as connected, as checked just above.
  state.callStartTime = std::chrono::system_clock::now();
  // 3725 s is 3600 + 120 + 5, so 1:02:05. Below an hour the hours are left out and the minutes are
  // not padded, so 65 s is 1:05.
  EXPECT_EQ(callStatusText(*texts, state, 3725s), "1:02:05");
  EXPECT_EQ(callStatusText(*texts, state, 65s), "1:05");

  // The type alone does not decide the name: the three Bluetooth devices give three different
  // names according to their labels.
  const std::vector<std::pair<AudioOutputDevice, std::string>> outputs = {
      {{"a", "Built-in Speakers", AudioOutputType::speaker}, "Speaker"},
      {{"b", "USB Audio Device", AudioOutputType::wired}, "USB"},
      {{"c", "Phone earpiece", AudioOutputType::receiver}, "Phone earpiece"},
      {{"d", "AirPods Pro", AudioOutputType::bluetooth}, "AirPods"},
      {{"e", "Bluetooth Headphones", AudioOutputType::bluetooth}, "Bluetooth"},
      {{"f", "Bluetooth Speaker", AudioOutputType::bluetooth}, "Speaker"},
  };
  for (const auto& [device, name] : outputs)
    EXPECT_EQ(inCallOutputShortName(*texts, device), name) << device.label;
}

TEST(InCallRules, TheRecordControlFollowsTheRecordingState) {
  const auto texts = english();
  struct Case {
    bool recording, paused, automatic, pending;
    RecordIcon icon;
    std::string label;
    bool filled, enabled;
    bool refused = false;  // the service cannot record this call and blocks a start by hand
  };
  // Automatic recordings are paused and resumed, those started by hand are stopped. A pending
  // toggle disables the control in either case, and the fill marks a recording that is running,
  // not a paused one.
  const std::vector<Case> cases = {
      {false, false, false, false, RecordIcon::record, texts->phoneActiveCallRecord(), false, true},
      {false, false, false, true, RecordIcon::record, texts->commonStarting(), false, false},
      {true, false, false, false, RecordIcon::stop, "0:42", true, true},
      {true, false, false, true, RecordIcon::stop, texts->commonStopping(), true, false},
      {true, false, true, false, RecordIcon::pause, "0:42", true, true},
      {true, true, true, false, RecordIcon::play, texts->phoneAiConversationResume(), false, true},
      {true, true, true, true, RecordIcon::play, texts->phoneAiConversationResuming(), false, false},
      // A refused recording never shows a running timer nor a way to start one, whatever the state says.
      {true, false, false, false, RecordIcon::record, texts->phoneActiveCallRecord(), false, false, true},
      {true, false, true, false, RecordIcon::record, texts->phoneActiveCallRecord(), false, false, true},
      {false, false, false, false, RecordIcon::record, texts->phoneActiveCallRecord(), false, false, true},
  };
  for (const Case& c : cases) {
    VoIPState state;
    state.isRecording = c.recording;
    state.isPaused = c.paused;
    state.isAutoRecording = c.automatic;
    state.isRecordingTogglePending = c.pending;
    const RecordControlLook look = recordControlLook(*texts, state, 42s, c.refused);
    EXPECT_EQ(look.icon, c.icon) << c.label;
    EXPECT_EQ(look.label, c.label);
    EXPECT_EQ(look.filled, c.filled) << c.label;
    EXPECT_EQ(look.enabled, c.enabled) << c.label;
    // Only the running timer carries a semantic value, so the expectation follows from the label
    // and needs no column of its own.
    EXPECT_EQ(look.semanticValue.has_value(), c.label == "0:42") << c.label;
  }
}

TEST(InCallRules, TheCapabilityOfATestCallFollowsItsNumber) {
  // The number counts only for agentTest: a phone call to "job_test" has no capability. The match
  // ignores case and surrounding white space, including the no-break and ideographic spaces, but
  // "job test" with an inner space is a different number.
  const struct {
    VoIPCallExperience experience;
    std::optional<std::string> number;
    std::optional<VelmoraCapability> capability;
  } cases[] = {
      {VoIPCallExperience::phone, "job_test", std::nullopt},
      {VoIPCallExperience::aiAssistant, std::nullopt, VelmoraCapability::aiAssistant},
      {VoIPCallExperience::voiceMemo, std::nullopt, VelmoraCapability::meetingRecorder},
      {VoIPCallExperience::agentTest, std::nullopt, VelmoraCapability::aiReceptionist},
      {VoIPCallExperience::agentTest, "+14155550100", VelmoraCapability::aiReceptionist},
      {VoIPCallExperience::agentTest, "job_test", VelmoraCapability::recruitingOutreach},
      {VoIPCallExperience::agentTest, " JOB_TEST\t", VelmoraCapability::recruitingOutreach},
      {VoIPCallExperience::agentTest, "\u00A0job_test\u3000", VelmoraCapability::recruitingOutreach},
      {VoIPCallExperience::agentTest, "job test", VelmoraCapability::aiReceptionist},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inCallCapability(c.experience, c.number), c.capability) << c.number.value_or("(none)");
  }
}

TEST(InCallRules, TonesGridAndRefusals) {
  const auto texts = english();
  EXPECT_EQ(sendTonesLabel(*texts, std::nullopt), texts->phoneActivecallviewSendTones());
  // Separators alone count as no tones.
  EXPECT_EQ(sendTonesLabel(*texts, ",,;"), texts->phoneActivecallviewSendTones());
  // The label names only the next group: ",12#;99" splits at the comma and semicolon, the empty
  // first part is skipped, and 12# is shown while 99 waits.
  EXPECT_NE(sendTonesLabel(*texts, ",12#;99").find("12#"), std::string::npos);
  EXPECT_EQ(sendTonesLabel(*texts, ",12#;99").find("99"), std::string::npos);

  EXPECT_TRUE(controlGridLayout(520, 4, false).oneRow);
  EXPECT_TRUE(controlGridLayout(520, 5, true).oneRow);
  // One pixel below 520 the grid wraps. In the narrow layout a cell is a third of the width, 360 /
  // 3 = 120.
  EXPECT_FALSE(controlGridLayout(519, 4, false).oneRow);
  EXPECT_EQ(controlGridLayout(360, 4, false).cellWidth, 120);
  EXPECT_EQ(controlGridLayout(900, 4, false).columns, 5);

  // The age of a refusal runs on the monotonic clock: a wall clock set back a day (the decoding time `at`
  // far in the past) neither makes it stale nor keeps it past 600 s.
  velmora::testing::FakeTime clock;
  const auto at = utils::UtcInstant(std::chrono::sys_days(std::chrono::year{2026} / 5 / 1));
  // Made after the fake clock is in place, because its age is measured from that clock and not
  // from `at`.
  const PrepaidRefusal credits =
      *PrepaidRefusal::fromStatusCode(402, "insufficient_credits", nullptr, nullptr, nullptr, nullptr, at);
  EXPECT_EQ(prepaidRefusalLocation(credits), "/profile?tab=1&buy=credits");
  EXPECT_FALSE(refusalIsStale(credits, clock.now()));
  clock.advance(600s);
  // The limit is inclusive: at exactly 600 s the refusal still holds, and one microsecond more
  // makes it stale.
  EXPECT_FALSE(refusalIsStale(credits, clock.now()));
  clock.advance(1us);
  EXPECT_TRUE(refusalIsStale(credits, clock.now()));
  EXPECT_TRUE(opensOverActiveCall("/profile?tab=1&buy=credits", true));
  EXPECT_FALSE(opensOverActiveCall("/profile?tab=1&buy=credits", false));
  // An active call is not enough: without "buy=credits" the same page does not open over it.
  EXPECT_FALSE(opensOverActiveCall("/profile?tab=1", true));
}

TEST(RecordingGuards, AnyVersionWithoutAWithdrawalCounts) {
  BasicProfile profile;
  EXPECT_FALSE(holdsRecordingResponsibility(profile));
  // An entry without a version does not count as consent, just like a missing entry.
  profile.consents["recording_responsibility"] = ConsentEntry{.version = ""};
  EXPECT_FALSE(holdsRecordingResponsibility(profile));
  profile.consents["recording_responsibility"] = ConsentEntry{.version = "2020-01-01"};
  EXPECT_TRUE(holdsRecordingResponsibility(profile));
  // The entry keeps its version, so only the withdrawal flips the result. Its presence decides,
  // not its time: a default instant is enough.
  profile.consents["recording_responsibility"].withdrawnAt = utils::UtcInstant{};
  EXPECT_FALSE(holdsRecordingResponsibility(profile));
}

}  // namespace
}  // namespace velmora::phone
