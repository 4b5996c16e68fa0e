/*
 * Classifies a call by its remote number, its AI-number type and a flag from the caller. Number
 * and type are first normalized, then tested in a fixed order in which the first match wins. The
 * entry point that takes a lookup finds the type and hands everything to the resolving function,
 * so the order of precedence lives in one place.
 */
#include "clientcore/features/phone/state/voip_call_experience.h"

#include <glib.h>

namespace velmora::phone {

namespace {

// Blank as the service's other clients trim: Unicode white space, the next-line control and the byte-order
// mark.
bool isBlank(gunichar character) {
  // The two extra code points are listed because g_unichar_isspace alone does not cover them.
  return g_unichar_isspace(character) || character == 0x85 || character == 0xfeff;
}

// The text trimmed of blanks at both ends and with ASCII letters in lower case; the pseudo numbers and types
// are ASCII, so no other letter could make one match.
std::string normalized(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const gunichar first = g_utf8_get_char_validated(rest.data(), static_cast<gssize>(rest.size()));
    // The validated read reports malformed or cut-off UTF-8 as -1 or -2. Trimming stops there and
    // leaves those bytes in place, so such text matches no pseudo number.
    if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2) || !isBlank(first)) break;
    rest.remove_prefix(static_cast<std::size_t>(g_utf8_skip[static_cast<guchar>(rest.front())]));
  }
  while (!rest.empty()) {
    // The start of the last character: step back over continuation bytes.
    std::size_t start = rest.size() - 1;
    while (start > 0 && (static_cast<guchar>(rest[start]) & 0xc0u) == 0x80u) --start;
    const gunichar last =
        g_utf8_get_char_validated(rest.data() + start, static_cast<gssize>(rest.size() - start));
    if (last == static_cast<gunichar>(-1) || last == static_cast<gunichar>(-2) || !isBlank(last)) break;
    // The whole character goes at once. For "ai" followed by a no-break space (bytes C2 A0), start
    // steps back from A0 to C2 and both bytes are removed.
    rest.remove_suffix(rest.size() - start);
  }
  std::string out(rest);
  // The ASCII conversion ignores the locale and leaves the bytes of multi-byte characters
  // unchanged.
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

}  // namespace

std::string_view toString(VoIPCallExperience experience) {
  switch (experience) {
    case VoIPCallExperience::phone:
      return "VoIPCallExperience.phone";
    case VoIPCallExperience::aiAssistant:
      return "VoIPCallExperience.aiAssistant";
    case VoIPCallExperience::voiceMemo:
      return "VoIPCallExperience.voiceMemo";
    case VoIPCallExperience::agentTest:
      return "VoIPCallExperience.agentTest";
  }
  // Reached for a value outside the enumerators, which is named like an ordinary phone call.
  return "VoIPCallExperience.phone";
}

bool isInternalCallSentinel(std::string_view number) {
  const std::string n = normalized(number);
  return n == "ai" || n == "recording" || n == "job_test" || n == "inbound_agent_test";
}

VoIPCallExperience resolveVoIPCallExperience(std::optional<std::string_view> number,
                                             std::optional<std::string_view> type, bool aiOrRecording) {
  // A missing number or type stays empty and so equals none of the words below.
  const std::optional<std::string> n = number ? std::optional(normalized(*number)) : std::nullopt;
  const std::optional<std::string> t = type ? std::optional(normalized(*type)) : std::nullopt;
  if (n == "job_test" || n == "inbound_agent_test") return VoIPCallExperience::agentTest;
  // Recording is tested before the flag, which does not tell the two kinds apart: with the flag
  // set, the number "recording" still gives a voice memo, and an ordinary number of no known type
  // gives the AI assistant.
  if (n == "recording" || t == "recording") return VoIPCallExperience::voiceMemo;
  if (n == "ai" || t == "ai" || aiOrRecording) return VoIPCallExperience::aiAssistant;
  return VoIPCallExperience::phone;
}

VoIPCallExperience voipCallExperience(const std::optional<std::string>& remoteNumber,
                                      const AINumberTypeLookup& lookup, bool aiOrRecording) {
  std::optional<std::string> type;
  // An unset lookup leaves the type unknown. The string is held in this local because the view
  // made from it below must stay valid through the final call.
  if (remoteNumber && lookup) type = lookup(*remoteNumber);
  const std::optional<std::string_view> number =
      remoteNumber ? std::optional<std::string_view>(*remoteNumber) : std::nullopt;
  const std::optional<std::string_view> typeView =
      type ? std::optional<std::string_view>(*type) : std::nullopt;
  return resolveVoIPCallExperience(number, typeView, aiOrRecording);
}

}  // namespace velmora::phone
