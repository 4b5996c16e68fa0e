#pragma once

// The recording guards of the call screens: before the user records a call by hand, the account must hold
// the acknowledgment that recording is their legal responsibility (the profile's consent
// "recording_responsibility"). The guard asks the calling screen for it (the screen shows its consent sheet
// and answers) when the profile lacks it, then asks the softphone to record, and gives the outcome the screen
// turns into a notice. Whether the profile holds it and its storing are RecordingConsentNotifier's
// (recording_consent_notifier.h).
//
//   InCallGuardOutcome outcome = co_await guardedRecordingStart(voip, container, [this] { return ask(); });

#include <functional>
#include <memory>
#include <string_view>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

// "InCallGuardOutcome." and the member's name.
enum class InCallGuardOutcome { done, cancelled, failed };
std::string_view toString(InCallGuardOutcome outcome);

inline constexpr const char* kRecordingResponsibilityConsent = "recording_responsibility";
inline constexpr const char* kRecordingResponsibilityVersion = "2026-05-16";

// An entry with a version and no withdrawal; any version counts.
bool holdsRecordingResponsibility(const BasicProfile& profile);

// Shows the consent sheet (or joins the one shown) and ends with its answer.
using RecordingConsentRequest = std::function<engine::Task<bool>()>;

// The consent step, then the softphone's recording start: done when it accepted, failed when it refused
// or threw, cancelled when the user declined.
engine::Task<InCallGuardOutcome> guardedRecordingStart(std::shared_ptr<VoIPService> voip,
                                                       engine::ProviderContainer& container,
                                                       RecordingConsentRequest askConsent);

}  // namespace velmora::phone
