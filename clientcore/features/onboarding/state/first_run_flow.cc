#include "clientcore/features/onboarding/state/first_run_flow.h"

#include <algorithm>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::onboarding {

namespace {

std::optional<VelmoraCapability> asSelectable(std::optional<VelmoraCapability> capability) {
  if (capability == VelmoraCapability::liveCallNotes) return VelmoraCapability::calling;
  return capability;
}

bool contains(const std::vector<VelmoraCapability>& list, VelmoraCapability capability) {
  return std::find(list.begin(), list.end(), capability) != list.end();
}

}  // namespace

std::string firstRunCapabilityName(const AppLocalizations& t, VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
      return t.firstRunCapabilityAiReceptionist();
    case VelmoraCapability::aiAssistant:
      return t.firstRunCapabilityAiAssistant();
    case VelmoraCapability::liveCallNotes:
    case VelmoraCapability::calling:
      return t.firstRunCapabilityCalling();
    case VelmoraCapability::meetingRecorder:
      return t.firstRunCapabilityMeetingRecorder();
    case VelmoraCapability::recruitingOutreach:
      return t.firstRunCapabilityRecruitingOutreach();
    case VelmoraCapability::sms:
      return t.firstRunCapabilitySms();
  }
  return t.firstRunCapabilityCalling();
}

std::string firstRunCapabilityDescription(const AppLocalizations& t, VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
      return t.firstRunCapabilityAiReceptionistDescription();
    case VelmoraCapability::aiAssistant:
      return t.firstRunCapabilityAiAssistantDescription();
    case VelmoraCapability::liveCallNotes:
      return t.firstRunCapabilityLiveCallNotesDescription();
    case VelmoraCapability::meetingRecorder:
      return t.firstRunCapabilityMeetingRecorderDescription();
    case VelmoraCapability::recruitingOutreach:
      return t.firstRunCapabilityRecruitingOutreachDescription();
    case VelmoraCapability::calling:
      return t.firstRunCapabilityCallingDescription();
    case VelmoraCapability::sms:
      return t.workflowSmsDescription();
  }
  return t.firstRunCapabilityCallingDescription();
}

AppIconTone firstRunCapabilityTone(VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
    case VelmoraCapability::calling:
      return AppIconTone::blue;
    case VelmoraCapability::aiAssistant:
      return AppIconTone::violet;
    case VelmoraCapability::liveCallNotes:
    case VelmoraCapability::sms:
      return AppIconTone::green;
    case VelmoraCapability::meetingRecorder:
      return AppIconTone::rose;
    case VelmoraCapability::recruitingOutreach:
      return AppIconTone::amber;
  }
  return AppIconTone::blue;
}

std::string firstRunWorkspacePath(VelmoraCapability capability) {
  if (capability == VelmoraCapability::liveCallNotes) return "/build/calling?notes=1";
  return "/build/" + std::string(capability.id());
}

bool firstRunNeedsPrimaryChoice(const std::vector<VelmoraCapability>& selected,
                                std::optional<VelmoraCapability> primary) {
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  if (chosen.size() < 2) return false;
  const std::optional<VelmoraCapability> first = asSelectable(primary);
  return !first || !contains(chosen, *first);
}

std::optional<VelmoraCapability> effectiveFirstRunPrimary(const std::vector<VelmoraCapability>& selected,
                                                          std::optional<VelmoraCapability> primary) {
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  const std::optional<VelmoraCapability> first = asSelectable(primary);
  if (first && contains(chosen, *first)) return first;
  if (chosen.size() == 1) return chosen.front();
  return std::nullopt;
}

std::string_view firstRunEventName(FirstRunEvent event) {
  static constexpr std::array<std::string_view, 15> kNames = {"first_run.outcomes_viewed",
                                                              "first_run.outcomes_submitted",
                                                              "first_run.outcomes_skipped",
                                                              "first_run.primary_viewed",
                                                              "first_run.start_viewed",
                                                              "first_run.try_now",
                                                              "first_run.setup_later",
                                                              "first_run.first_result_started",
                                                              "first_run.first_result_failed",
                                                              "first_run.first_result_shown",
                                                              "first_run.preference_save_failed",
                                                              "first_run.completion_save_failed",
                                                              "first_run.notifications_prompted",
                                                              "first_run.notifications_granted",
                                                              "first_run.notifications_declined"};
  return kNames[static_cast<std::size_t>(event)];
}

LogPayload firstRunTelemetryPayload(FirstRunEvent event, const FirstRunTelemetryContext& context,
                                    std::optional<VelmoraCapability> primary,
                                    const std::vector<VelmoraCapability>& selected) {
  LogPayload payload = LogPayload::object();
  payload["event"] = std::string(firstRunEventName(event));
  payload["first_run_variant"] = context.variant();
  if (context.attemptId()) payload["first_run_attempt_id"] = *context.attemptId();
  payload["flow_version"] = 1;
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  payload["selected_count"] = chosen.size();
  if (!chosen.empty()) {
    std::string ids;
    for (VelmoraCapability capability : chosen) {
      if (!ids.empty()) ids += ',';
      ids += capability.id();
    }
    payload["capability_ids"] = ids;
  }
  if (const auto first = asSelectable(primary)) payload["primary_capability_id"] = std::string(first->id());
  return payload;
}

void recordFirstRunEvent(FirstRunEvent event, const FirstRunTelemetryContext& context,
                         std::optional<VelmoraCapability> primary,
                         const std::vector<VelmoraCapability>& selected) {
  devInfo(firstRunEventName(event), "FirstRun", firstRunTelemetryPayload(event, context, primary, selected));
}

}  // namespace velmora::onboarding
