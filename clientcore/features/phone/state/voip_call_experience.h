#pragma once

// How the softphone presents a live call: as an ordinary phone call, as a conversation with the AI
// assistant, as a voice memo that records the user alone, or as a test call of an AI agent (of a calling job
// or of a receptionist). The in-call screen and the AI conversation view choose their layout, display name
// and capability from it. Calls that the service places internally carry a pseudo remote number instead of
// a phone number ("ai", "recording", "job_test", "inbound_agent_test"); the user's own AI numbers are told
// apart by the type the AI-numbers cache gives them ("ai" or "recording").
//
//   VoIPCallExperience shown = voipCallExperience(state.callRemoteNumber,
//       [&](const std::string& number) { return aiNumbers.getTypeForNumber(number); },
//       state.isAIOrRecordingCall);

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::phone {

enum class VoIPCallExperience { phone, aiAssistant, voiceMemo, agentTest };

// "VoIPCallExperience." and the member's name.
std::string_view toString(VoIPCallExperience experience);

// True when the text, trimmed and in lower case, is one of the four pseudo numbers.
bool isInternalCallSentinel(std::string_view number);

// The presentation of a call to `number` whose AI-number type is `type`, `aiOrRecording` telling whether the
// call engine placed it as an AI or recording call. Number and type are compared trimmed and in lower case;
// a test pseudo number wins over everything, then a recording, then the AI.
VoIPCallExperience resolveVoIPCallExperience(std::optional<std::string_view> number,
                                             std::optional<std::string_view> type, bool aiOrRecording);

// The AI-number type of a number ("ai", "recording"), or nothing for a number that is none of the account's
// AI numbers.
using AINumberTypeLookup = std::function<std::optional<std::string>(const std::string& number)>;

// The presentation of the softphone's current call: the type is asked of `lookup` only when there is a remote
// number.
VoIPCallExperience voipCallExperience(const std::optional<std::string>& remoteNumber,
                                      const AINumberTypeLookup& lookup, bool aiOrRecording);

}  // namespace velmora::phone
