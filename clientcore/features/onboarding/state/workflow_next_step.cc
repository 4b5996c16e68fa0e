/*
 * Maps a capability and its stage to the title, body, route, button label and checklist of the
 * next step, and remembers one capability per account. Titles, bodies, routes and labels come from
 * switches on the stage, each with a fallback after it for a value outside the listed cases.
 * WorkflowSetupReturn reads the store once, when constructed; after that it answers from memory
 * and writes each change through.
 */
#include "clientcore/features/onboarding/state/workflow_next_step.h"

#include "clientcore/core/utils/sha256.h"

namespace velmora::onboarding {

// The enumerator is wrapped so that both arms of the conditional have the class type.
VelmoraCapability workflowCapability(VelmoraCapability capability) {
  return capability == VelmoraCapability::liveCallNotes ? VelmoraCapability(VelmoraCapability::calling)
                                                        : capability;
}

std::string workflowStageTitle(WorkflowStage stage, const AppLocalizations& t, bool failed) {
  switch (stage) {
    case WorkflowStage::unavailable:
      return t.workflowUnavailable();
    case WorkflowStage::checking:
      // The failed flag changes the title at this stage alone; at the others it is ignored,
      // whereas workflowStageBody() drops the body at every stage.
      return failed ? t.workflowCheckFailedTitle() : t.workflowNotConfirmedTitle();
    case WorkflowStage::coverage:
      return t.workflowCoverageTitle();
    case WorkflowStage::number:
      return t.workflowNumberTitle();
    case WorkflowStage::numberPending:
      return t.workflowNumberPendingTitle();
    case WorkflowStage::numberReview:
      return t.workflowNumberReviewTitle();
    case WorkflowStage::callerId:
      return t.workflowCallerTitle();
    case WorkflowStage::subscription:
      return t.workflowSubscriptionTitle();
    case WorkflowStage::credits:
      return t.workflowCreditsTitle();
    case WorkflowStage::configure:
      return t.workflowConfigureReceptionistTitle();
    case WorkflowStage::ready:
      return t.workflowReady();
  }
  return t.workflowNotConfirmedTitle();
}

std::optional<std::string> workflowStageBody(WorkflowStage stage, VelmoraCapability capability,
                                             const AppLocalizations& t, std::int64_t reservedCredits,
                                             bool failed) {
  if (failed) return std::nullopt;
  switch (stage) {
    case WorkflowStage::unavailable:
      return t.workflowUnavailableBody();
    case WorkflowStage::checking:
      return t.workflowCheckingBody();
    case WorkflowStage::coverage:
      return t.workflowCoverageBody();
    case WorkflowStage::number:
      return t.workflowNumberBody();
    case WorkflowStage::numberPending:
      return t.workflowNumberPendingBody();
    case WorkflowStage::numberReview:
      return t.workflowNumberReviewBody();
    case WorkflowStage::callerId:
      return t.workflowCallerBody();
    case WorkflowStage::subscription:
      return t.workflowSubscriptionBody();
    case WorkflowStage::credits:
      // One reserved credit is enough for the reserved text: 0 gives the plain body, 1 the
      // reserved one.
      return reservedCredits >= 1 ? t.workflowCreditsReservedBody() : t.workflowCreditsBody();
    case WorkflowStage::configure:
      return t.workflowConfigureReceptionistBody();
    case WorkflowStage::ready:
      if (capability == VelmoraCapability::aiReceptionist) return std::nullopt;
      return t.workflowReadyBody();
  }
  return std::nullopt;
}

// Stages settled on the same screen share a route. Credits opens the same profile tab as coverage
// and subscription, with buy=credits added to the query.
std::optional<std::string> workflowSetupRoute(WorkflowStage stage) {
  switch (stage) {
    case WorkflowStage::coverage:
    case WorkflowStage::subscription:
      return "/profile?tab=1";
    case WorkflowStage::number:
    case WorkflowStage::numberPending:
      return "/profile/select-number";
    case WorkflowStage::numberReview:
    case WorkflowStage::callerId:
      return "/profile?tab=2";
    case WorkflowStage::credits:
      return "/profile?tab=1&buy=credits";
    case WorkflowStage::configure:
      return "/inbound-agent-templates";
    case WorkflowStage::checking:
    case WorkflowStage::unavailable:
    case WorkflowStage::ready:
      return std::nullopt;
  }
  return std::nullopt;
}

// The stage decides first, and the capability counts only once the stage is ready. For sms, the
// credits stage gives the buy-credits label and ready gives the send-message one.
std::string workflowActionLabel(WorkflowStage stage, VelmoraCapability capability,
                                const AppLocalizations& t) {
  switch (stage) {
    case WorkflowStage::coverage:
    case WorkflowStage::subscription:
      return t.workflowChoosePlan();
    case WorkflowStage::number:
      return t.workflowGetNumber();
    case WorkflowStage::numberPending:
      return t.workflowViewOrder();
    case WorkflowStage::numberReview:
      return t.workflowManageNumber();
    case WorkflowStage::callerId:
      return t.workflowVerifyNumber();
    case WorkflowStage::credits:
      return t.profileBuyCredits();
    case WorkflowStage::configure:
      return t.workflowConfigureReceptionistTitle();
    // These two have no setup route, so the label offers another check.
    case WorkflowStage::checking:
    case WorkflowStage::unavailable:
      return t.commonRetry();
    case WorkflowStage::ready:
      break;
  }
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
      return t.workflowManageReceptionists();
    case VelmoraCapability::aiAssistant:
      return t.actionsEmptyGuideCallAi();
    // Listed beside calling so that a capability that did not pass through workflowCapability()
    // still gets the call label.
    case VelmoraCapability::liveCallNotes:
    case VelmoraCapability::calling:
      return t.workflowMakeCall();
    case VelmoraCapability::meetingRecorder:
      return t.workflowRecord();
    case VelmoraCapability::recruitingOutreach:
      return t.workflowCreateCampaign();
    case VelmoraCapability::sms:
      return t.workflowSendMessage();
  }
  return t.workflowMakeCall();
}

// Builds the rows in setup order, with most ticks read from the snapshot and not from the stage,
// so a later step can show as done before an earlier one. A receptionist at the configure stage
// gets four rows: coverage, number, credits and configuration, the last one open.
std::vector<WorkflowChecklistRow> workflowChecklist(VelmoraCapability capability, WorkflowStage stage,
                                                    const WorkflowReadiness& snapshot,
                                                    const AppLocalizations& t) {
  std::vector<WorkflowChecklistRow> rows;
  if (stage == WorkflowStage::unavailable || stage == WorkflowStage::checking) return rows;
  if (capability == VelmoraCapability::sms || capability == VelmoraCapability::aiReceptionist) {
    // Capacity and an assigned number are separate facts: a capacity of 1 with no number ticks the
    // first row and leaves the second open.
    rows.push_back({t.workflowCoverageStep(), snapshot.didCapacity() > 0});
    rows.push_back({t.workflowNumberStep(), !snapshot.dids().empty()});
  }
  // Compares the capability as given, so liveCallNotes gets this row only after
  // workflowCapability() has turned it into calling.
  if (capability == VelmoraCapability::calling || capability == VelmoraCapability::recruitingOutreach) {
    rows.push_back({t.workflowCallerStep(), !snapshot.callers().empty()});
  }
  // Added for each capability once the early return is passed; a balance of 0 leaves it open.
  rows.push_back({t.workflowCreditsStep(), snapshot.availableCredits() > 0});
  if (capability == VelmoraCapability::aiReceptionist) {
    // The snapshot is not asked here: the tick follows the stage, and only ready sets it.
    rows.push_back({t.workflowConfigurationStep(), stage == WorkflowStage::ready});
  }
  return rows;
}

std::string workflowSetupReturnKey(std::string_view baseUrl, std::string_view userId) {
  std::string joined(baseUrl);
  // The separator keeps the two parts apart; without it "a" with "bc" and "ab" with "c" would give
  // the same key.
  joined += '|';
  joined += userId;
  return "workflow.setup.return." + utils::sha256Hex(joined);
}

WorkflowSetupReturn::WorkflowSetupReturn(std::shared_ptr<engine::platform::Preferences> preferences,
                                         std::string baseUrl, std::string userId)
    : preferences_(std::move(preferences)), key_(workflowSetupReturnKey(baseUrl, userId)) {
  // Without a store the object still works, holding the capability in memory alone.
  if (!preferences_) return;
  if (const auto stored = preferences_->getString(key_)) {
    // An id that fromId() does not know leaves current_ empty and the stored entry in place. A
    // known one is mapped again, so a stored id of live call notes comes back as calling.
    if (const auto capability = VelmoraCapability::fromId(*stored))
      current_ = workflowCapability(*capability);
  }
}

// Writes the id of the mapped capability. There is one key per account, so a later call replaces
// the earlier choice.
void WorkflowSetupReturn::remember(VelmoraCapability capability) {
  current_ = workflowCapability(capability);
  if (preferences_) preferences_->setString(key_, current_->id());
}

void WorkflowSetupReturn::clear() {
  current_.reset();
  // Removes the entry itself, so the next object built for this account starts with nothing
  // remembered.
  if (preferences_) preferences_->remove(key_);
}

}  // namespace velmora::onboarding
