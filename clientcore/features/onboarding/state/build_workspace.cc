/*
 * Maps a workflow capability to its place in the Build tab, its texts, its routes and its status
 * line. Functions that take a capability pass it through one mapping first, so live call notes get
 * calling's texts, routes and stage. Apart from the receptionist check, which asks the service
 * through the REST client, the results depend only on the arguments. That check's answer is what
 * the status line takes as its configured flag.
 */
#include "clientcore/features/onboarding/state/build_workspace.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"

namespace velmora::onboarding {
namespace {

VelmoraCapability shown(VelmoraCapability capability) {
  return capability == VelmoraCapability::liveCallNotes ? VelmoraCapability(VelmoraCapability::calling)
                                                        : capability;
}

}  // namespace

std::vector<VelmoraCapability> orderedBuildCapabilities(const std::vector<VelmoraCapability>& chosen) {
  std::vector<VelmoraCapability> normal = VelmoraCapability::normalize(chosen);
  // kFirstRunCatalog has no liveCallNotes entry, so a choice left unmapped here would match
  // nothing below and be lost from the front group.
  for (VelmoraCapability& one : normal) one = shown(one);
  const auto isChosen = [&normal](VelmoraCapability one) {
    return std::find(normal.begin(), normal.end(), one) != normal.end();
  };
  // Two passes over the catalog give its six entries once each, even if the choice is empty or
  // names one twice. With sms and calling chosen the result is calling, sms, aiReceptionist,
  // aiAssistant, meetingRecorder, recruitingOutreach.
  std::vector<VelmoraCapability> ordered;
  for (VelmoraCapability::Value one : kFirstRunCatalog)
    if (isChosen(one)) ordered.emplace_back(one);
  for (VelmoraCapability::Value one : kFirstRunCatalog)
    if (!isChosen(one)) ordered.emplace_back(one);
  return ordered;
}

std::string buildWorkspaceDescription(const AppLocalizations& t, VelmoraCapability capability) {
  switch (shown(capability)) {
    case VelmoraCapability::aiReceptionist:
      return t.buildWorkspaceDescriptionAiReceptionist();
    case VelmoraCapability::aiAssistant:
      return t.buildWorkspaceDescriptionAiAssistant();
    case VelmoraCapability::meetingRecorder:
      return t.buildWorkspaceDescriptionMeetingRecorder();
    case VelmoraCapability::recruitingOutreach:
      return t.buildWorkspaceDescriptionRecruitingOutreach();
    case VelmoraCapability::sms:
      return t.buildWorkspaceDescriptionSms();
    default:
      return t.buildWorkspaceDescriptionCalling();
  }
}

std::optional<std::string> buildTaskRoute(VelmoraCapability capability) {
  switch (shown(capability)) {
    case VelmoraCapability::aiReceptionist:
      return "/inbound-agents";
    case VelmoraCapability::recruitingOutreach:
      return "/job/create";
    case VelmoraCapability::sms:
      return "/phone?tab=messages";
    case VelmoraCapability::calling:
      return "/phone";
    default:
      return std::nullopt;
  }
}

std::string buildHistoryRoute(VelmoraCapability capability) {
  switch (shown(capability)) {
    case VelmoraCapability::aiReceptionist:
      return "/dashboard?source=inbound_ai_answered";
    case VelmoraCapability::aiAssistant:
      return "/dashboard?source=ai_talk";
    case VelmoraCapability::meetingRecorder:
      return "/dashboard?source=voice_notes";
    case VelmoraCapability::recruitingOutreach:
      return "/dashboard?source=job_calls";
    case VelmoraCapability::sms:
      return "/phone?tab=messages";
    default:
      return "/dashboard";
  }
}

bool buildRouteSwitchesTab(const std::string& route) {
  // The question mark in "/profile?" matters: "/profile?x=1" is a tab switch, "/profile" alone is
  // not. Of the task routes above, "/job/create" and "/inbound-agents" match no prefix.
  return route.starts_with("/dashboard") || route.starts_with("/phone") || route.starts_with("/profile?");
}

std::optional<std::string> buildRowStatus(const AppLocalizations& t, VelmoraCapability capability,
                                          const WorkflowReadiness* readiness, BuildRowStatus loads,
                                          bool configured) {
  const bool receptionist = shown(capability) == VelmoraCapability::aiReceptionist;
  // The failure flag counts only while there is no readiness; a readiness that is present is used
  // even with the flag set.
  if (!readiness && loads.readinessFailed) return t.workflowCheckFailedTitle();
  // For the receptionist a failed list load wins even over a readiness that is present, because
  // its stage needs that answer; other rows ignore it.
  if (receptionist && loads.receptionistsFailed) return t.workflowCheckFailedTitle();
  if (!readiness || (receptionist && !loads.receptionistsLoaded)) return std::nullopt;
  // Only the receptionist passes configured on; for other workflows the stage gets false whatever
  // the caller gave.
  switch (readiness->stage(shown(capability), receptionist && configured)) {
    case WorkflowStage::unavailable:
      return t.workflowUnavailable();
    case WorkflowStage::checking:
      return t.workflowNotConfirmedTitle();
    case WorkflowStage::ready:
      return t.workflowReady();
    default:
      return t.workflowNeedsSetup();
  }
}

std::string buildRecordingSubtitle(const AppLocalizations& t, bool inbound, bool outbound) {
  if (inbound && outbound) return t.settingsSubtitleRecordingAll();
  if (inbound) return t.conversationTypeInboundCalls();
  if (outbound) return t.conversationTypeOutboundCalls();
  return t.workflowNotesOff();
}

namespace detail {

engine::Task<bool> loadReceptionistsConfigured(engine::Ref& ref) {
  // The local pointer keeps the client alive in the coroutine's frame until the request is done.
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->listInboundAgents();
  const nlohmann::json body = co_await std::move(fetching);
  const engine::JsonReader in(body);
  const engine::JsonReader agents = in.member("agents");
  if (!agents.isArray())
    agents.fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(agents.raw()));
  // An empty list is a proper answer and gives false.
  co_return !agents.raw().empty();
}

}  // namespace detail
}  // namespace velmora::onboarding
