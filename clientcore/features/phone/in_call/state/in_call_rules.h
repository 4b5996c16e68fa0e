#pragma once

// The rules of the call screens, without a toolkit type: who is on the line (initials, the second number
// line, the far party's transcript label), the status line, the record control's look, the touch-tone
// button, the output names, the capability a call stands for and the control grid's arrangement; and the
// refusal and top-up rules of the call layer. The screens (ActiveCallView, AiConversationView, CallOverlay)
// draw what these decide.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/models/calls/audio_output_device.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone {

// The first letter of the first and of the last word of a name, upper-cased ("Mary Ann Smith": "MS"); a
// word's letter is its first user-perceived character that holds a letter. Nothing without a letter.
std::optional<std::string> callInitials(std::string_view name);

// Whether the number stands under the name: only for phone calls with both, and not when the name is the
// number in another format (the same digits, or 10 or 11 digits).
bool shouldShowPhoneNumber(VoIPCallExperience experience, const std::optional<std::string>& displayName,
                           const std::optional<std::string>& remoteNumber);

// The far party's label in the transcript of a phone call: the name when the number shows under it, else
// the number (left to right), none for an internal destination or another experience.
std::optional<std::string> otherSpeakerLabel(VoIPCallExperience experience,
                                             const std::optional<std::string>& displayName,
                                             const std::optional<std::string>& remoteNumber);

// "Calling…", "Ringing…", "Incoming call", "Connected", the running time, "Call ended".
std::string callStatusText(const AppLocalizations& texts, const VoIPState& state,
                           std::chrono::seconds elapsed);

// The capability a call that is no phone call stands for: none for a phone call.
std::optional<VelmoraCapability> inCallCapability(VoIPCallExperience experience,
                                                  const std::optional<std::string>& remoteNumber);
// The tone of the call's avatar and orb: violet for a phone call.
AppIconTone inCallTone(VoIPCallExperience experience, const std::optional<std::string>& remoteNumber);

// The short name of an output under the audio control ("Speaker", "AirPods", "Bluetooth", "Headphones", the
// earpiece's label, else the label's first word).
std::string inCallOutputShortName(const AppLocalizations& texts, const AudioOutputDevice& device);

// The record control as the state has it.
enum class RecordIcon { record, stop, pause, play };
struct RecordControlLook {
  RecordIcon icon = RecordIcon::record;
  std::string label;
  std::string semanticLabel;
  // The running time, spoken as the value; none while pending or paused.
  std::optional<std::string> semanticValue;
  bool filled = false;   // danger red while recording and not paused
  bool tabular = false;  // the label is the running time
  bool enabled = true;   // off while a toggle is pending
  bool startsRecording = false;
};
// `refused`: the service said it cannot record this call and a manual start is blocked too; whatever the
// call state still says, the control then shows a recording that does not run, and cannot start one.
RecordControlLook recordControlLook(const AppLocalizations& texts, const VoIPState& state,
                                    std::chrono::seconds recordingElapsed, bool refused = false);

// The label of the button that sends a dial string's waiting touch tones: "Send" and the digits before its
// first ";" (left to right), or "Continue dialing" when none are left.
std::string sendTonesLabel(const AppLocalizations& texts, const std::optional<std::string>& pendingExtension);

// The control grid for a content width: one row of 104 px cells when they fit (an empty cell stands for an
// absent AI control), else runs of three cells of floor(min(width, 420) / 3).
struct ControlGridLayout {
  bool oneRow = false;
  int cellWidth = 104;
  int columns = 3;
  bool trailingEmptyCell = false;
};
ControlGridLayout controlGridLayout(int contentWidth, int controls, bool withAIControl);

// Where a refused call start's action leads: the credits for the credit kinds, else the plan tab.
std::string prepaidRefusalLocation(const PrepaidRefusal& refusal);
// A location that opens over a running call (the credits) instead of leaving it.
bool opensOverActiveCall(std::string_view location, bool callActive);
// A refusal older than this is dropped without a dialog.
inline constexpr std::chrono::seconds kRefusalMaxAge{600};
bool refusalIsStale(const PrepaidRefusal& refusal, engine::Clock::TimePoint now);

// Whole seconds from `start` to `now`; zero for a start in the future.
std::chrono::seconds elapsedSince(VoIPTimePoint start, VoIPTimePoint now);

}  // namespace velmora::phone
