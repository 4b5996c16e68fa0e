/*
 * Turns call state and plain values into what the call screens show: strings, flags, enums and
 * small layout structs. No function keeps anything between calls, and time comes in as an
 * argument. Some results rest on others: otherSpeakerLabel asks shouldShowPhoneNumber whether the
 * name is worth showing, and inCallTone starts from inCallCapability. Missing input gives an empty
 * optional, false or a plain fallback rather than an error.
 */
#include "clientcore/features/phone/in_call/state/in_call_rules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::phone {
namespace {

// Keeps ASCII digits only, so two formats of a number can be compared: "+1 (555) 010-2000" gives
// "15550102000".
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

// The lambda takes unsigned char because std::tolower is undefined for a negative char, which the
// bytes of non-ASCII UTF-8 text can be.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The first grapheme cluster of a word that holds a letter, or empty.
icu::UnicodeString firstLetterCluster(const icu::UnicodeString& word, icu::BreakIterator& clusters) {
  // One iterator serves all words of a name; setText points it at this word, which must stay
  // unchanged while the loop runs.
  clusters.setText(word);
  int32_t start = clusters.first();
  for (int32_t end = clusters.next(); end != icu::BreakIterator::DONE; start = end, end = clusters.next()) {
    for (int32_t i = start; i < end;) {
      const UChar32 c = word.char32At(i);
      // The whole cluster is returned, not just the letter, so combining accents stay with it. For
      // "(Anna)" the cluster "(" holds no letter and the result is "A".
      if ((U_GET_GC_MASK(c) & U_GC_L_MASK) != 0) return word.tempSubString(start, end - start);
      i += U16_LENGTH(c);
    }
  }
  return {};
}

}  // namespace

// "Jean-Luc Picard" gives "JP", since only white space parts words. Words without a letter are
// skipped, so "Ann 42" gives "A" and "+1 555" gives nothing.
std::optional<std::string> callInitials(std::string_view name) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // ICU does nothing when handed a status that already holds a failure, so it must start as
  // U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !clusters) return std::nullopt;
  // The words are the runs between white space.
  std::vector<icu::UnicodeString> letters;
  int32_t i = 0;
  const int32_t length = text.length();
  while (i < length) {
    while (i < length && u_isUWhiteSpace(text.char32At(i))) i += U16_LENGTH(text.char32At(i));
    const int32_t start = i;
    while (i < length && !u_isUWhiteSpace(text.char32At(i))) i += U16_LENGTH(text.char32At(i));
    if (i > start) {
      // tempSubString aliases the characters of text instead of copying them, so text must not
      // change during the loop; push_back makes the copy that is kept.
      icu::UnicodeString letter = firstLetterCluster(text.tempSubString(start, i - start), *clusters);
      if (!letter.isEmpty()) letters.push_back(letter);
    }
  }
  if (letters.empty()) return std::nullopt;
  icu::UnicodeString result = letters.front();
  // With one lettered word, front and back are the same element; the size check keeps "Anna" from
  // becoming "AA".
  if (letters.size() > 1) result += letters.back();
  // The root locale keeps the result independent of the user's language: "i" becomes "I" even on a
  // Turkish system. Upper-casing can lengthen the text, as "ß" becomes "SS".
  result.toUpper(icu::Locale::getRoot());
  std::string out;
  result.toUTF8String(out);
  return out;
}

bool shouldShowPhoneNumber(VoIPCallExperience experience, const std::optional<std::string>& displayName,
                           const std::optional<std::string>& remoteNumber) {
  if (experience != VoIPCallExperience::phone) return false;
  if (!remoteNumber || remoteNumber->empty() || !displayName || displayName->empty()) return false;
  const std::string nameDigits = digitsOf(*displayName);
  // A name and a destination that both lack digits compare equal here too, so no number line is
  // shown for them.
  if (nameDigits == digitsOf(*remoteNumber)) return false;
  // Catches a name that is the number with or without its country code: "(555) 010-2000" has 10
  // digits and "+15550102000" has 11, so the comparison above misses them.
  return nameDigits.size() != 10 && nameDigits.size() != 11;
}

std::optional<std::string> otherSpeakerLabel(VoIPCallExperience experience,
                                             const std::optional<std::string>& displayName,
                                             const std::optional<std::string>& remoteNumber) {
  if (experience != VoIPCallExperience::phone) return std::nullopt;
  // A true answer guarantees a non-empty displayName. Otherwise the name is missing or looks like
  // a number, and the formatted number is used instead.
  if (shouldShowPhoneNumber(experience, displayName, remoteNumber)) return displayName;
  if (remoteNumber && !remoteNumber->empty() && !isInternalCallSentinel(*remoteNumber))
    return PhoneNumberService::formatForDisplayLtr(*remoteNumber);
  return std::nullopt;
}

std::string callStatusText(const AppLocalizations& texts, const VoIPState& state,
                           std::chrono::seconds elapsed) {
  switch (state.status) {
    case VoIPCallStatus::disconnected:
      return texts.phoneActiveCallStatusEnded();
    case VoIPCallStatus::connecting:
      return texts.phoneActiveCallStatusCalling();
    case VoIPCallStatus::connected:
      // Without a start time elapsed has no origin, so the plain connected text stands in for the
      // timer.
      return state.callStartTime ? i18n::formatTimer(elapsed) : texts.phoneActiveCallStatusConnected();
    case VoIPCallStatus::ringing:
      return state.isOutgoingCall ? texts.phoneActiveCallStatusRinging()
                                  : texts.phoneActiveCallStatusIncoming();
  }
  return {};
}

std::optional<VelmoraCapability> inCallCapability(VoIPCallExperience experience,
                                                  const std::optional<std::string>& remoteNumber) {
  switch (experience) {
    case VoIPCallExperience::phone:
      return std::nullopt;
    case VoIPCallExperience::aiAssistant:
      return VelmoraCapability::aiAssistant;
    case VoIPCallExperience::voiceMemo:
      return VelmoraCapability::meetingRecorder;
    case VoIPCallExperience::agentTest:
      // Trimming and lower-casing let " JOB_TEST " match as well. An absent number, or a different
      // one, means the receptionist.
      return remoteNumber && lowerAscii(utils::trimmedCopy(*remoteNumber)) == "job_test"
                 ? VelmoraCapability::recruitingOutreach
                 : VelmoraCapability::aiReceptionist;
  }
  return std::nullopt;
}

AppIconTone inCallTone(VoIPCallExperience experience, const std::optional<std::string>& remoteNumber) {
  const std::optional<VelmoraCapability> capability = inCallCapability(experience, remoteNumber);
  return capability ? capabilityTone(*capability) : AppIconTone::violet;
}

std::string inCallOutputShortName(const AppLocalizations& texts, const AudioOutputDevice& device) {
  const std::string label = lowerAscii(device.label);
  // The order of these tests decides labels that match more than one: "Bluetooth Speaker" is named
  // as a speaker, "Bluetooth Headphones" as "Bluetooth".
  if (label.find("speaker") != std::string::npos) return texts.voipServiceAudioOutputSpeaker();
  if (label.find("airpod") != std::string::npos) return "AirPods";
  if (label.find("bluetooth") != std::string::npos) return "Bluetooth";
  if (label.find("headphone") != std::string::npos) return texts.audioDeviceHeadphones();
  if (device.type == AudioOutputType::receiver) return device.label;
  // Cuts the original label, not the lower-cased copy, so its case survives: "USB Audio Device"
  // gives "USB".
  const std::size_t space = device.label.find(' ');
  return space == std::string::npos ? device.label : device.label.substr(0, space);
}

RecordControlLook recordControlLook(const AppLocalizations& texts, const VoIPState& state,
                                    std::chrono::seconds recordingElapsed, bool refused) {
  RecordControlLook look;
  const bool pending = state.isRecordingTogglePending;
  const std::string time = i18n::formatTimer(recordingElapsed);
  look.enabled = !pending;
  // Checked before the recording state, so icon, filled and startsRecording keep their defaults
  // even if isRecording is set.
  if (refused) {
    look.label = texts.phoneActiveCallRecord();
    look.semanticLabel = look.label;
    look.enabled = false;
    return look;
  }
  if (!state.isRecording) {
    look.icon = RecordIcon::record;
    look.label = pending ? texts.commonStarting() : texts.phoneActiveCallRecord();
    look.semanticLabel = look.label;
    look.startsRecording = true;
    return look;
  }
  // True only where the label is the running time; it later decides both tabular and
  // semanticValue.
  bool running = false;
  if (!state.isAutoRecording) {
    look.icon = RecordIcon::stop;
    look.label = pending ? texts.commonStopping() : time;
    // A bare time does not say what the control does, so the spoken label names the action; a
    // pending label is already words.
    look.semanticLabel = pending ? look.label : texts.phoneActiveCallStopRecording();
    running = !pending;
  } else if (!state.isPaused) {
    look.icon = RecordIcon::pause;
    look.label = pending ? texts.phoneAiConversationPausing() : time;
    look.semanticLabel = pending ? look.label : texts.phoneActiveCallPauseRecording();
    running = !pending;
  } else {
    look.icon = RecordIcon::play;
    look.label = pending ? texts.phoneAiConversationResuming() : texts.phoneAiConversationResume();
    look.semanticLabel = pending ? look.label : texts.phoneActiveCallResumeRecording();
  }
  look.filled = !state.isPaused;
  look.tabular = running;
  if (running) look.semanticValue = time;
  return look;
}

std::string sendTonesLabel(const AppLocalizations& texts,
                           const std::optional<std::string>& pendingExtension) {
  std::string extension = pendingExtension.value_or("");
  // Without a ";" find returns npos and substr keeps the whole string. ",,12-34#;99" is cut to
  // ",,12-34#" and filtered to "1234#".
  extension = extension.substr(0, extension.find(';'));
  std::string digits;
  for (const char c : extension)
    if ((c >= '0' && c <= '9') || c == '*' || c == '#') digits.push_back(c);
  if (digits.empty()) return texts.phoneActivecallviewSendTones();
  return texts.phoneActivecallviewSendDigits(PhoneNumberService::ltrIsolate(digits));
}

ControlGridLayout controlGridLayout(int contentWidth, int controls, bool withAIControl) {
  ControlGridLayout layout;
  // controls includes the AI control when there is one. Five without it and six with it both need
  // 6 * 104 = 624 px, so the row keeps its columns when that control comes or goes.
  const int needed = (withAIControl ? controls : controls + 1) * 104;
  if (contentWidth >= needed) {
    layout.oneRow = true;
    layout.cellWidth = 104;
    layout.columns = withAIControl ? controls : controls + 1;
    layout.trailingEmptyCell = !withAIControl;
    return layout;
  }
  layout.oneRow = false;
  layout.columns = 3;
  // A width of 400 gives cells of 133, 500 is capped to 420 and gives 140, and a negative width
  // gives 0.
  layout.cellWidth = std::max(0, std::min(contentWidth, 420)) / 3;
  return layout;
}

std::string prepaidRefusalLocation(const PrepaidRefusal& refusal) {
  switch (refusal.kind()) {
    case PrepaidRefusalKind::insufficientCredits:
    case PrepaidRefusalKind::creditsPaced:
    case PrepaidRefusalKind::unpaidUsageLimit:
    case PrepaidRefusalKind::creditsHeld:
      return "/profile?tab=1&buy=credits";
    default:
      return "/profile?tab=1";
  }
}

bool opensOverActiveCall(std::string_view location, bool callActive) {
  // An exact match: the same location with another parameter added does not count.
  return callActive && location == kTopUpOverCallLocation;
}

bool refusalIsStale(const PrepaidRefusal& refusal, engine::Clock::TimePoint now) {
  // At exactly 600 seconds a refusal is still shown; only beyond that is it stale.
  return now - refusal.decodedAt() > kRefusalMaxAge;
}

std::chrono::seconds elapsedSince(VoIPTimePoint start, VoIPTimePoint now) {
  // Keeps a clock that was set back from producing a negative timer. The cast below truncates, so
  // 1.9 s counts as 1.
  if (now <= start) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(now - start);
}

}  // namespace velmora::phone
