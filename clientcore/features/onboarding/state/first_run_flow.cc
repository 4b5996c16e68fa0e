/*
 * Gives the first run its texts and paths for a capability and settles which of the chosen
 * capabilities it starts with. The two functions about the primary normalize the selection and map
 * the primary in the same way, so their answers fit together: when a choice is still needed, there
 * is no effective primary. The reverse does not hold, since an empty selection needs no choice and
 * has no primary either.
 */
#include "clientcore/features/onboarding/state/first_run_flow.h"

#include <algorithm>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::onboarding {

namespace {

std::optional<VelmoraCapability> asSelectable(std::optional<VelmoraCapability> capability) {
  // An empty optional compares unequal to the enumerator and passes through unchanged.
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
  // Reached only by a value outside the cases above, which then reads as calling.
  return t.firstRunCapabilityCalling();
}

std::string firstRunCapabilityDescription(const AppLocalizations& t, VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
      return t.firstRunCapabilityAiReceptionistDescription();
    case VelmoraCapability::aiAssistant:
      return t.firstRunCapabilityAiAssistantDescription();
    // Live call notes keep a description of their own here, although they share calling's name
    // above.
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

std::string firstRunWorkspacePath(VelmoraCapability capability) {
  // Notes have no page of their own: they open calling's workspace with a query, so this comes
  // before the path built from the id.
  if (capability == VelmoraCapability::liveCallNotes) return "/build/calling?notes=1";
  return "/build/" + std::string(capability.id());
}

bool firstRunNeedsPrimaryChoice(const std::vector<VelmoraCapability>& selected,
                                std::optional<VelmoraCapability> primary) {
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  if (chosen.size() < 2) return false;
  const std::optional<VelmoraCapability> first = asSelectable(primary);
  // A primary outside the selection counts as none. With sms and calling chosen, liveCallNotes
  // maps to calling and needs no choice, while aiAssistant still does.
  return !first || !contains(chosen, *first);
}

std::optional<VelmoraCapability> effectiveFirstRunPrimary(const std::vector<VelmoraCapability>& selected,
                                                          std::optional<VelmoraCapability> primary) {
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  const std::optional<VelmoraCapability> first = asSelectable(primary);
  if (first && contains(chosen, *first)) return first;
  // A single choice stands in for a primary that is missing or not chosen: sms alone with
  // aiAssistant as primary gives sms. With two or more nothing is guessed, and the caller gets an
  // empty result.
  if (chosen.size() == 1) return chosen.front();
  return std::nullopt;
}

}  // namespace velmora::onboarding
