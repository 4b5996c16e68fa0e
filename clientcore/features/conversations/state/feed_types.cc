/*
 * Maps conversation type names to what the feed's header needs: a checked source, the next type of
 * the shortcut and a label. The functions keep no state, and an absent type stands for all
 * conversations.
 */
#include "clientcore/features/conversations/state/feed_types.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmora::conversations {
namespace {

// The type names accepted from a location; typeLabel has a label for each, so a new type needs an
// entry in both.
constexpr std::array<std::string_view, 7> kActivitySources = {
    "ai_talk",       "voice_notes", "voice_mail",         "outbound_calls",
    "inbound_calls", "job_calls",   "inbound_ai_answered"};

}  // namespace

std::optional<std::string> activitySourceOf(const std::optional<FirstResultHandoff>& handoff,
                                            const std::optional<std::string>& source) {
  // A hand-off wins over the source and is not checked against the list.
  if (handoff) return std::string(handoff->source());
  if (source &&
      std::find(kActivitySources.begin(), kActivitySources.end(), *source) != kActivitySources.end())
    return source;
  return std::nullopt;
}

// The cycle runs from none to ai_talk, inbound_ai_answered, job_calls and back to none;
// voice_mail, for one, also leads to none.
std::optional<std::string> nextShortcutType(const std::optional<std::string>& type) {
  if (!type) return "ai_talk";
  if (*type == "ai_talk") return "inbound_ai_answered";
  if (*type == "inbound_ai_answered") return "job_calls";
  return std::nullopt;
}

std::string typeLabel(const AppLocalizations& t, const std::optional<std::string>& type) {
  if (!type) return t.conversationsSwitcherAll();
  if (*type == "ai_talk") return t.firstRunCapabilityAiAssistant();
  if (*type == "inbound_ai_answered") return t.firstRunCapabilityAiReceptionist();
  if (*type == "job_calls") return t.conversationTypeJobCalls();
  if (*type == "voice_notes") return t.conversationTypeVoiceNotes();
  if (*type == "voice_mail") return t.conversationTypeVoicemail();
  if (*type == "outbound_calls") return t.conversationTypeOutboundCalls();
  if (*type == "inbound_calls") return t.conversationTypeInboundCalls();
  return t.activityFilter();
}

}  // namespace velmora::conversations
