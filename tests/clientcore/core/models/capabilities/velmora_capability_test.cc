/*
 * Checks the fixed vocabulary around capabilities: their ids, their selectable form, the icons and
 * tones shown for them and for conversation kinds, and the dashboard route that announces a first
 * result. The tables spell out the expected values, so a changed id, glyph or route fails here.
 * The parts build on each other: a type text leads to a kind, a kind shares its visuals with a
 * capability, and a handoff joins a capability with a type text in its route. Text lookups are
 * exact throughout and answer an unknown text with nothing, apart from the type icon, which has a
 * fallback.
 */
#include "clientcore/core/models/capabilities/velmora_capability.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"

namespace velmora {

// Names instead of numbers in failure messages.
void PrintTo(VelmoraCapability capability, std::ostream* out) { *out << capability.toString(); }
// These printers must stay outside the unnamed namespace below, because GoogleTest looks them up
// in the namespace of the printed type and would not find them there.
void PrintTo(FirstResultHandoff handoff, std::ostream* out) { *out << handoff.toString(); }
void PrintTo(ConversationKind kind, std::ostream* out) { *out << toString(kind); }

namespace {

using Capabilities = std::vector<VelmoraCapability>;

// The rows also fix the order of values(), since each one is compared by index; normalize returns
// its results in that same order.
TEST(VelmoraCapability, EveryIdReadsBackToItsMember) {
  const std::vector<std::pair<VelmoraCapability, std::string>> expected{
      {VelmoraCapability::aiReceptionist, "ai_receptionist"},
      {VelmoraCapability::aiAssistant, "ai_assistant"},
      {VelmoraCapability::liveCallNotes, "live_call_notes"},
      {VelmoraCapability::meetingRecorder, "meeting_recorder"},
      {VelmoraCapability::recruitingOutreach, "recruiting_outreach"},
      {VelmoraCapability::calling, "calling"},
      {VelmoraCapability::sms, "sms"},
  };
  // Stops the test on a different count, as the loop would otherwise index past the end of
  // values() or leave new members unchecked.
  ASSERT_EQ(VelmoraCapability::values().size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const auto& [capability, id] = expected[index];
    SCOPED_TRACE(id);
    EXPECT_EQ(VelmoraCapability::values()[index], capability);
    EXPECT_EQ(capability.id(), id);
    EXPECT_EQ(VelmoraCapability::fromId(id), capability);
  }
  EXPECT_EQ(VelmoraCapability(VelmoraCapability::liveCallNotes).toString(),
            "VelmoraCapability.liveCallNotes");
}

// Neither case nor surrounding blanks are evened out, and a part of an id does not match. The last
// text is built with its length of 8 so that the zero byte stays in it; as a plain literal it
// would end there and equal the valid id "calling".
TEST(VelmoraCapability, FromIdTakesOnlyTheExactId) {
  const std::string unknown[] = {"Calling", "CALLING", " calling",        "calling ",
                                 "",        "call",    "live-call-notes", std::string("calling\0", 8)};
  for (const std::string& text : unknown) {
    SCOPED_TRACE(text);
    EXPECT_EQ(VelmoraCapability::fromId(text), std::nullopt);
  }
}

// Normalizing replaces liveCallNotes with calling, drops duplicates and sorts by the fixed member
// order, whatever order was given.
TEST(VelmoraCapability, NormalizeGivesTheSelectableFormInItsFixedOrder) {
  struct Case {
    std::string name;
    Capabilities given;
    Capabilities normalized;
  };
  using C = VelmoraCapability;
  // In the first row liveCallNotes turns into calling and merges with the calling already there,
  // so four entries become three. For the same reason all seven members give six.
  const Case cases[] = {
      {"mixed with live call notes",
       {C::sms, C::liveCallNotes, C::aiReceptionist, C::calling},
       {C::aiReceptionist, C::calling, C::sms}},
      {"live call notes alone", {C::liveCallNotes}, {C::calling}},
      {"empty", {}, {}},
      {"duplicates", {C::sms, C::sms, C::aiAssistant, C::aiAssistant}, {C::aiAssistant, C::sms}},
      {"every member, reversed",
       {C::sms, C::calling, C::recruitingOutreach, C::meetingRecorder, C::liveCallNotes, C::aiAssistant,
        C::aiReceptionist},
       {C::aiReceptionist, C::aiAssistant, C::meetingRecorder, C::recruitingOutreach, C::calling, C::sms}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(VelmoraCapability::normalize(one.given), one.normalized);
  }
}

// The first table pins the visuals of the capabilities, the second ties kinds to them.
// liveCallNotes and calling are missing from the second because no kind is paired with them here.
TEST(CapabilityVisuals, EachCapabilityAndItsKindShareOneGlyphAndTone) {
  using C = VelmoraCapability;
  using T = AppIconTone;
  struct Case {
    C capability;
    char32_t codePoint;
    T tone;
  };
  const Case cases[] = {
      {C::aiReceptionist, 0xE584, T::blue},
      {C::aiAssistant, 0xE802, T::violet},
      {C::liveCallNotes, 0xE34C, T::green},
      {C::meetingRecorder, 0xE326, T::rose},
      {C::recruitingOutreach, 0xE3CC, T::amber},
      {C::calling, 0xE3B8, T::blue},
      {C::sms, 0xE16E, T::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability.toString());
    EXPECT_EQ(capabilityIcon(c.capability).codePoint, c.codePoint);
    EXPECT_EQ(capabilityTone(c.capability), c.tone);
  }
  const std::pair<ConversationKind, C> shared[] = {
      {ConversationKind::aiAssistant, C::aiAssistant},
      {ConversationKind::aiReceptionist, C::aiReceptionist},
      {ConversationKind::campaignCall, C::recruitingOutreach},
      {ConversationKind::recording, C::meetingRecorder},
      {ConversationKind::textMessage, C::sms},
  };
  for (const auto& [kind, capability] : shared) {
    SCOPED_TRACE(toString(kind));
    // Compares the whole icon and not just its code point, so a difference in another part of it
    // would show up too.
    EXPECT_EQ(conversationKindIcon(kind), capabilityIcon(capability));
    EXPECT_EQ(conversationKindTone(kind), capabilityTone(capability));
  }
}

// Several texts lead to one kind, and the icon must come out the same whether it is looked up by
// kind or by text. The kinds for incoming, outgoing and missed calls have glyphs of their own but
// share the blue tone.
TEST(CapabilityVisuals, EveryTypeTextNamesItsKindWithItsIconAndTone) {
  struct Case {
    ConversationKind kind;
    std::vector<std::string> types;
    char32_t icon;
    AppIconTone tone;
  };
  using K = ConversationKind;
  const Case cases[] = {
      {K::aiAssistant, {"ai_talk", "ai_live", "ai_assistant"}, 0xE802, AppIconTone::violet},
      {K::aiReceptionist,
       {"inbound_ai_answered", "receptionist", "ai_receptionist"},
       0xE584,
       AppIconTone::blue},
      {K::incomingCall, {"inbound_calls", "inbound_call", "incoming"}, 0xE3BE, AppIconTone::blue},
      {K::outgoingCall, {"outbound_calls", "outbound_call", "outgoing"}, 0xE3C0, AppIconTone::blue},
      {K::missedCall, {"missed", "missed_call"}, 0xE3C4, AppIconTone::blue},
      {K::campaignCall, {"job_calls", "job_call", "campaign"}, 0xE3CC, AppIconTone::amber},
      {K::recording, {"voice_notes", "voice_note", "recording"}, 0xE326, AppIconTone::rose},
      {K::voicemail, {"voice_mail", "voicemail"}, 0xE4DE, AppIconTone::blue},
      {K::textMessage, {"sms", "sms_outbound", "sms_inbound", "text_message"}, 0xE16E, AppIconTone::green},
      {K::aiChat, {"ai_chat", "ai_text", "chat"}, 0xE178, AppIconTone::violet},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(toString(one.kind));
    EXPECT_EQ(conversationKindIcon(one.kind).codePoint, one.icon);
    EXPECT_EQ(conversationKindTone(one.kind), one.tone);
    for (const std::string& type : one.types) {
      SCOPED_TRACE(type);
      EXPECT_EQ(conversationKindForType(type), one.kind);
      EXPECT_EQ(conversationTypeIcon(type).codePoint, one.icon);
    }
  }
  EXPECT_EQ(toString(ConversationKind::missedCall), "ConversationKind.missedCall");
}

// The two lookups treat an unknown text differently: the kind is empty, while the icon falls back
// to that of calling. The icon therefore cannot tell whether a text was known. Near misses count
// as unknown as well, such as "sms_in" or "ai_talk" with a line break.
TEST(CapabilityVisuals, ATextThatIsNoTypeHasNoKindAndTheCallingIcon) {
  const std::string unknown[] = {"SMS_INBOUND", "Sms_inbound", "sms_in",   "inbound", "voice", "",
                                 " sms",        "sms ",        "ai_talk\n"};
  for (const std::string& type : unknown) {
    SCOPED_TRACE(type);
    EXPECT_EQ(conversationKindForType(type), std::nullopt);
    EXPECT_EQ(conversationTypeIcon(type), capabilityIcon(VelmoraCapability::calling));
  }
}

// Only three capabilities have a handoff. Its route carries two values that must agree, the
// conversation type as source and the capability id as first_result, and fromUri has to lead back
// to the same member.
TEST(FirstResultHandoff, EachMemberReadsBackFromItsActivityRoute) {
  struct Case {
    FirstResultHandoff handoff;
    VelmoraCapability capability;
    std::string route;
  };
  const Case cases[] = {
      {FirstResultHandoff::aiAssistant, VelmoraCapability::aiAssistant,
       "/dashboard?source=ai_talk&first_result=ai_assistant"},
      {FirstResultHandoff::aiReceptionist, VelmoraCapability::aiReceptionist,
       "/dashboard?source=inbound_ai_answered&first_result=ai_receptionist"},
      {FirstResultHandoff::meetingRecorder, VelmoraCapability::meetingRecorder,
       "/dashboard?source=voice_notes&first_result=meeting_recorder"},
  };
  // The size check makes a new member fail until it gets a row of its own.
  ASSERT_EQ(FirstResultHandoff::values().size(), std::size(cases));
  for (const Case& one : cases) {
    SCOPED_TRACE(one.route);
    EXPECT_EQ(one.handoff.capability(), one.capability);
    EXPECT_EQ(one.handoff.activityRoute(), one.route);
    EXPECT_EQ(FirstResultHandoff::fromUri(one.route), one.handoff);
    // The source is a conversation type of the capability's own kind.
    EXPECT_EQ(conversationKindIcon(*conversationKindForType(one.handoff.source())),
              capabilityIcon(one.capability));
  }
  EXPECT_EQ(FirstResultHandoff(FirstResultHandoff::meetingRecorder).toString(),
            "FirstResultHandoff.meetingRecorder");
}

// The path must be exactly /dashboard: a closing slash, a capital letter, a further segment or a
// missing first slash is refused. The host, the fragment and the order of the parameters do not
// matter. Values are percent-decoded before they are compared, so voice%5Fnotes reads as
// voice_notes, while the broken escape %ZZ gives nothing. Two known values from different members,
// such as voice_notes with ai_assistant, do not match either.
TEST(FirstResultHandoff, FromUriNeedsTheExactPathAndAMatchingPair) {
  struct Case {
    std::string uri;
    std::optional<FirstResultHandoff> handoff;
  };
  // The last text is given its length of 60, 29 characters before the zero byte and 30 after it.
  // Without the length the string would end at the zero byte and only repeat the case that lacks
  // first_result.
  const Case cases[] = {
      {"/dashboard?source=voice_notes&first_result=meeting_recorder", FirstResultHandoff::meetingRecorder},
      {"/dashboard?first_result=meeting_recorder&source=voice_notes", FirstResultHandoff::meetingRecorder},
      {"/dashboard?source=voice_notes&first_result=meeting_recorder#top",
       FirstResultHandoff::meetingRecorder},
      {"/dashboard?source=voice%5Fnotes&first_result=meeting_recorder", FirstResultHandoff::meetingRecorder},
      {"https://app.example/dashboard?source=ai_talk&first_result=ai_assistant",
       FirstResultHandoff::aiAssistant},
      {"/dashboard?source=voice_notes&first_result=ai_assistant", std::nullopt},
      {"/dashboard/?source=voice_notes&first_result=meeting_recorder", std::nullopt},
      {"/Dashboard?source=voice_notes&first_result=meeting_recorder", std::nullopt},
      {"/dashboard/x?source=voice_notes&first_result=meeting_recorder", std::nullopt},
      {"dashboard?source=voice_notes&first_result=meeting_recorder", std::nullopt},
      {"/dashboard?source=voice_notes", std::nullopt},
      {"/dashboard?first_result=meeting_recorder", std::nullopt},
      {"/dashboard", std::nullopt},
      {"/dashboard?source=&first_result=", std::nullopt},
      {"/dashboard?source=VOICE_NOTES&first_result=meeting_recorder", std::nullopt},
      {"/dashboard?source=voice_notes%ZZ&first_result=meeting_recorder", std::nullopt},
      {"", std::nullopt},
      {std::string("/dashboard?source=voice_notes\0&first_result=meeting_recorder", 60), std::nullopt},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.uri);
    EXPECT_EQ(FirstResultHandoff::fromUri(one.uri), one.handoff);
  }
}

}  // namespace
}  // namespace velmora
