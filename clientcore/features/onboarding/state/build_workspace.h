#pragma once

// The rules of the Build tab: the workflows in the order the overview shows them (the chosen ones first),
// each workspace's description, the route that uses a ready workflow and the one of its history, the status
// line of an overview row, the subtitle of the call recording link, and whether a route is a tab switch.
// Live call notes are shown as calling everywhere here.
//
//   for (VelmoraCapability one : orderedBuildCapabilities(profile.preferredCapabilities)) ...
//
// receptionistsConfiguredProvider tells whether the account has a receptionist (GET "/inbound-agents"),
// which the receptionist's stage needs; it lives while the Build tab watches it.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::onboarding {

// The chosen capabilities of the catalog first, then the others, each group in catalog order.
std::vector<VelmoraCapability> orderedBuildCapabilities(const std::vector<VelmoraCapability>& chosen);
std::string buildWorkspaceDescription(const AppLocalizations& texts, VelmoraCapability capability);
// Where a ready workflow is used; nothing for the assistant (a call with the AI) and the recorder.
std::optional<std::string> buildTaskRoute(VelmoraCapability capability);
std::string buildHistoryRoute(VelmoraCapability capability);
// Routes that switch tabs replace the location; every other one is pushed.
bool buildRouteSwitchesTab(const std::string& route);

struct BuildRowStatus {
  bool readinessLoaded = false;
  bool readinessFailed = false;
  bool receptionistsLoaded = false;
  bool receptionistsFailed = false;
};

// The status line of an overview row; nothing while it is still being checked.
std::optional<std::string> buildRowStatus(const AppLocalizations& texts, VelmoraCapability capability,
                                          const WorkflowReadiness* readiness, BuildRowStatus loads,
                                          bool configured);
// "Off", "Outgoing calls", "Incoming calls" or "All calls".
std::string buildRecordingSubtitle(const AppLocalizations& texts, bool inbound, bool outbound);

namespace detail {
engine::Task<bool> loadReceptionistsConfigured(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<bool> receptionistsConfiguredProvider{
    "receptionistsConfiguredProvider", detail::loadReceptionistsConfigured, engine::autoDispose};

}  // namespace velmora::onboarding
