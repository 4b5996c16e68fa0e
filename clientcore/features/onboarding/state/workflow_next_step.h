#pragma once

// What the next-step card and sheet say and do for a capability at a stage: the stage's title and body, the
// setup route its button opens (none for checking and unavailable, whose button checks again, and for
// ready, whose button uses the workflow), the button's label, and the setup checklist. Pure functions of
// the catalog and the snapshot.
//
// WorkflowSetupReturn remembers, per API base URL and user, the capability whose setup screen the user
// opened, so that a banner can lead back to it; it survives restarts in the preferences store under
// "workflow.setup.return." + the SHA-256 hex of "<base URL>|<user id>". Live call notes are remembered as
// calling. A preferences failure is ignored: the remembered value still changes in memory.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/platform/preferences.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora::onboarding {

// The capability as the workflows show it: live call notes are calling.
VelmoraCapability workflowCapability(VelmoraCapability capability);

std::string workflowStageTitle(WorkflowStage stage, const AppLocalizations& texts, bool failed = false);
// Nothing when failed, and for a ready receptionist.
std::optional<std::string> workflowStageBody(WorkflowStage stage, VelmoraCapability capability,
                                             const AppLocalizations& texts, std::int64_t reservedCredits,
                                             bool failed = false);
// The location the stage's button opens; nothing for checking, unavailable and ready.
std::optional<std::string> workflowSetupRoute(WorkflowStage stage);
std::string workflowActionLabel(WorkflowStage stage, VelmoraCapability capability,
                                const AppLocalizations& texts);

struct WorkflowChecklistRow {
  std::string label;
  bool done = false;
  bool operator==(const WorkflowChecklistRow&) const = default;
};

// The setup steps; empty at unavailable and checking.
std::vector<WorkflowChecklistRow> workflowChecklist(VelmoraCapability capability, WorkflowStage stage,
                                                    const WorkflowReadiness& snapshot,
                                                    const AppLocalizations& texts);

// "workflow.setup.return." + sha256hex("<baseUrl>|<userId>").
std::string workflowSetupReturnKey(std::string_view baseUrl, std::string_view userId);

class WorkflowSetupReturn {
 public:
  WorkflowSetupReturn(std::shared_ptr<engine::platform::Preferences> preferences, std::string baseUrl,
                      std::string userId);

  // The remembered capability; nothing for none or an unknown stored id.
  std::optional<VelmoraCapability> current() const { return current_; }
  void remember(VelmoraCapability capability);
  void clear();

 private:
  std::shared_ptr<engine::platform::Preferences> preferences_;
  std::string key_;
  std::optional<VelmoraCapability> current_;
};

// The remembered capability of one user, shared by everything that shows or changes it: the setup paths
// remember, the return banner follows and clears it.
class WorkflowSetupReturnNotifier : public engine::Notifier<std::optional<VelmoraCapability>> {
 public:
  WorkflowSetupReturnNotifier(engine::Ref ref, std::shared_ptr<engine::platform::Preferences> preferences,
                              std::string baseUrl, std::string userId)
      : Notifier(std::move(ref),
                 userId.empty() ? std::nullopt : WorkflowSetupReturn(preferences, baseUrl, userId).current()),
        memory_(std::move(preferences), std::move(baseUrl), userId) {}

  void remember(VelmoraCapability capability) {
    memory_.remember(capability);
    setState(memory_.current());
  }
  void clear() {
    memory_.clear();
    setState(std::nullopt);
  }

 private:
  WorkflowSetupReturn memory_;
};

// One per user id, under the API base URL the client speaks to.
inline const engine::NotifierProviderFamily<WorkflowSetupReturnNotifier, std::string>
    workflowSetupReturnProvider{
        "workflowSetupReturnProvider", [](engine::Ref& ref, const std::string& userId) {
          return std::make_unique<WorkflowSetupReturnNotifier>(
              ref, ref.watch(preferencesProvider), ref.watch(apiClientSettingsProvider)->baseUrl, userId);
        }};

}  // namespace velmora::onboarding
