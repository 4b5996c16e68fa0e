/*
 * Looks up icons and tones for capabilities and conversation kinds, and sorts the service's type
 * texts into kinds. Capability glyphs sit in a constant table, and the table of kinds takes its
 * shared glyphs from there through capabilityIcon(), so a glyph changed once changes in both
 * places. A type text is searched across the rows of the kinds table, and the row's position is
 * the kind; icon, tone and name are then read by that same position.
 */
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"

#include <array>
#include <vector>

namespace velmora {

namespace {

// Indexed by VelmoraCapability::Value.
constexpr std::array<IconGlyph, 7> kCapabilityIcons{{
    {U'\uE584'},  // aiReceptionist
    {U'\uE802'},  // aiAssistant
    {U'\uE34C'},  // liveCallNotes
    {U'\uE326'},  // meetingRecorder
    {U'\uE3CC'},  // recruitingOutreach
    {U'\uE3B8'},  // calling
    {U'\uE16E'},  // sms
}};

// One row of the kinds table; `types` is a vector because the rows list different numbers of
// texts.
struct KindVisuals {
  std::string_view name;
  std::vector<std::string_view> types;
  IconGlyph icon;
  AppIconTone tone;
};

// Indexed by ConversationKind. A kind that stands for a capability takes that capability's glyph.
const std::array<KindVisuals, 10>& kinds() {
  // Built on the first call and kept for the rest of the run, since the vectors cannot be
  // compile-time constants. A row out of step with ConversationKind would give a kind the wrong
  // texts, icon and name.
  static const std::array<KindVisuals, 10> kKinds{{
      {"aiAssistant",
       {"ai_talk", "ai_live", "ai_assistant"},
       capabilityIcon(VelmoraCapability::aiAssistant),
       AppIconTone::violet},
      {"aiReceptionist",
       {"inbound_ai_answered", "receptionist", "ai_receptionist"},
       capabilityIcon(VelmoraCapability::aiReceptionist),
       AppIconTone::blue},
      {"incomingCall", {"inbound_calls", "inbound_call", "incoming"}, {U'\uE3BE'}, AppIconTone::blue},
      {"outgoingCall", {"outbound_calls", "outbound_call", "outgoing"}, {U'\uE3C0'}, AppIconTone::blue},
      {"missedCall", {"missed", "missed_call"}, {U'\uE3C4'}, AppIconTone::blue},
      {"campaignCall",
       {"job_calls", "job_call", "campaign"},
       capabilityIcon(VelmoraCapability::recruitingOutreach),
       AppIconTone::amber},
      {"recording",
       {"voice_notes", "voice_note", "recording"},
       capabilityIcon(VelmoraCapability::meetingRecorder),
       AppIconTone::rose},
      {"voicemail", {"voice_mail", "voicemail"}, {U'\uE4DE'}, AppIconTone::blue},
      {"textMessage",
       {"sms", "sms_outbound", "sms_inbound", "text_message"},
       capabilityIcon(VelmoraCapability::sms),
       AppIconTone::green},
      {"aiChat", {"ai_chat", "ai_text", "chat"}, {U'\uE178'}, AppIconTone::violet},
  }};
  return kKinds;
}

const KindVisuals& visuals(ConversationKind kind) { return kinds()[static_cast<std::size_t>(kind)]; }

}  // namespace

IconGlyph capabilityIcon(VelmoraCapability capability) {
  return kCapabilityIcons[static_cast<std::size_t>(static_cast<VelmoraCapability::Value>(capability))];
}

AppIconTone capabilityTone(VelmoraCapability capability) {
  // Tones are chosen here separately from the kinds table, so a tone changed for a capability has
  // to be changed there too if its kind is to keep matching.
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
    case VelmoraCapability::calling:
      return AppIconTone::blue;
    case VelmoraCapability::aiAssistant:
      return AppIconTone::violet;
    case VelmoraCapability::liveCallNotes:
    case VelmoraCapability::sms:
      return AppIconTone::green;
    case VelmoraCapability::meetingRecorder:
      return AppIconTone::rose;
    case VelmoraCapability::recruitingOutreach:
      return AppIconTone::amber;
  }
  // Reached only by a value that is none of the enumerators.
  return AppIconTone::blue;
}

std::optional<ConversationKind> conversationKindForType(std::string_view type) {
  // The first row holding the text wins, so a text should stand in one row only. "sms_inbound" is
  // found in row 8, and 8 cast back is ConversationKind::textMessage.
  for (std::size_t index = 0; index < kinds().size(); ++index) {
    for (const std::string_view known : kinds()[index].types) {
      if (known == type) return static_cast<ConversationKind>(index);
    }
  }
  return std::nullopt;
}

IconGlyph conversationKindIcon(ConversationKind kind) { return visuals(kind).icon; }

AppIconTone conversationKindTone(ConversationKind kind) { return visuals(kind).tone; }

IconGlyph conversationTypeIcon(std::string_view type) {
  // "missed" resolves to missedCall and its own glyph, while an empty or unknown text has no kind
  // and falls back to the calling glyph.
  const std::optional<ConversationKind> kind = conversationKindForType(type);
  return kind ? conversationKindIcon(*kind) : capabilityIcon(VelmoraCapability::calling);
}

std::string toString(ConversationKind kind) { return "ConversationKind." + std::string(visuals(kind).name); }

}  // namespace velmora
