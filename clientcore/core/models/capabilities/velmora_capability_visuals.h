#pragma once

// The visuals of the capabilities and the classification of the service's conversation and history types:
// each capability's icon, and ConversationKind, the kind of an entry of the activity feed, a conversation
// row, a quick action or a notification, with its icon and icon tone. A capability and the conversation
// kind that stands for it show one glyph.
//
//   std::optional<ConversationKind> kind = conversationKindForType(row.type);   // "sms_inbound": textMessage
//   IconGlyph icon = conversationTypeIcon(row.type);   // the calling icon for a type without a kind

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/models/visuals/icon_glyph.h"

namespace velmora {

// In declaration order.
enum class ConversationKind {
  aiAssistant,
  aiReceptionist,
  incomingCall,
  outgoingCall,
  missedCall,
  campaignCall,
  recording,
  voicemail,
  textMessage,
  aiChat,
};

IconGlyph capabilityIcon(VelmoraCapability capability);
// The tint of the capability's icon wherever it stands for the capability (first run, a call's identity).
AppIconTone capabilityTone(VelmoraCapability capability);

// The kind whose type texts hold `type` exactly (letter case counts); nothing for any other text.
std::optional<ConversationKind> conversationKindForType(std::string_view type);

IconGlyph conversationKindIcon(ConversationKind kind);
AppIconTone conversationKindTone(ConversationKind kind);

// The icon of the type's kind; the icon of the calling capability for a type without a kind.
IconGlyph conversationTypeIcon(std::string_view type);

// "ConversationKind." and the member's name.
std::string toString(ConversationKind kind);

}  // namespace velmora
