#pragma once

// The rules of the first run shared by its pages: the capabilities offered (live call notes never appear:
// they count as calling), their names, descriptions and icon tones, whether a choice still needs the
// capability to start with, the capability it starts with, the workspace it leads to, and the first-run
// telemetry (one info line per event, component "FirstRun", with the process's variant and attempt id).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::onboarding {

inline constexpr std::array<VelmoraCapability::Value, 6> kFirstRunCatalog = {
    VelmoraCapability::aiReceptionist,     VelmoraCapability::aiAssistant, VelmoraCapability::meetingRecorder,
    VelmoraCapability::recruitingOutreach, VelmoraCapability::calling,     VelmoraCapability::sms};

std::string firstRunCapabilityName(const AppLocalizations& texts, VelmoraCapability capability);
std::string firstRunCapabilityDescription(const AppLocalizations& texts, VelmoraCapability capability);

// "/build/<id>"; live call notes give "/build/calling?notes=1".
std::string firstRunWorkspacePath(VelmoraCapability capability);
// False with fewer than two chosen; else true without a primary among them.
bool firstRunNeedsPrimaryChoice(const std::vector<VelmoraCapability>& selected,
                                std::optional<VelmoraCapability> primary);
// The primary when it is chosen, else the only one chosen, else nothing.
std::optional<VelmoraCapability> effectiveFirstRunPrimary(const std::vector<VelmoraCapability>& selected,
                                                          std::optional<VelmoraCapability> primary);

// The telemetry lives in core, where the features that show the first result record it too.
using velmora::FirstRunEvent;
using velmora::firstRunEventName;
using velmora::firstRunTelemetryPayload;
using velmora::recordFirstRunEvent;

}  // namespace velmora::onboarding
