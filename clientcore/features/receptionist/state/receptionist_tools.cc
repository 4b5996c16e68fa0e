/*
 * Reads and changes the tool choice of a receptionist, lists the phone numbers it may take, and
 * gives tools their texts. Each change is made on a copy that is returned, so the receptionist
 * passed in stays as it was and the caller has to keep the result. Connected tools stand in two
 * lists of the record, which are read through connectedToolsChoice and written together by
 * withConnectedTools.
 */
#include "clientcore/features/receptionist/state/receptionist_tools.h"

#include <algorithm>
#include <utility>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist::tools {

std::vector<std::string_view> toggledTools() {
  std::vector<std::string_view> out;
  for (std::string_view tool : kBuiltInTools) {
    if (tool != kEndCall) out.push_back(tool);
  }
  return out;
}

std::vector<std::string> enabledTools(const InboundAgent& agent) {
  std::vector<std::string> out;
  if (!agent.toolSelection) return out;
  for (const std::string& name : agent.toolSelection->builtIn) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

// Starting from enabledTools also removes duplicates: take_message, end_call, take_message with
// book_appointment ticked becomes take_message, end_call, book_appointment. Ticking a tool that is
// already on leaves its place unchanged.
InboundAgent withBuiltInTool(const InboundAgent& agent, std::string_view tool, bool on) {
  std::vector<std::string> names = enabledTools(agent);
  const bool present = std::find(names.begin(), names.end(), tool) != names.end();
  if (on && !present) names.emplace_back(tool);
  if (!on) names.erase(std::remove(names.begin(), names.end(), tool), names.end());
  InboundAgent next = agent;
  // Starting from the existing selection keeps its connected tools; without one, a selection is
  // created even when the tool is being cleared.
  ToolSelection selection = agent.toolSelection.value_or(ToolSelection{});
  selection.builtIn = std::move(names);
  next.toolSelection = std::move(selection);
  return next;
}

std::vector<MCPServerSelection> connectedToolsChoice(const InboundAgent& agent) {
  // An empty list of server selections counts as no choice and falls back to the tool choice. This
  // is why a cleared choice must be written to both lists: if only this one were emptied, the old
  // tools would come back from the other.
  if (!agent.mcpServerSelections.empty()) return agent.mcpServerSelections;
  if (agent.toolSelection) return agent.toolSelection->mcp;
  return {};
}

InboundAgent withConnectedTools(const InboundAgent& agent, std::vector<MCPServerSelection> choice) {
  InboundAgent next = agent;
  // The choice is copied into the tool selection first and moved into the server selections
  // afterwards; in the other order the copy would be taken from a moved-from list.
  next.toolSelection = ToolSelection{
      .builtIn = agent.toolSelection ? agent.toolSelection->builtIn : std::vector<std::string>{},
      .mcp = choice};
  next.mcpServerSelections = std::move(choice);
  return next;
}

std::vector<std::string> assignableNumbers(const std::vector<std::string>& ready,
                                           const std::vector<InboundAgent>& agents,
                                           std::string_view agentId) {
  std::vector<std::string> out;
  for (const std::string& phone : ready) {
    // Numbers are compared as plain text, so both lists must write them in the same format for a
    // taken number to be recognised.
    const bool taken = std::any_of(agents.begin(), agents.end(), [&](const InboundAgent& other) {
      return other.agentId != agentId && other.didPhoneE164 == phone;
    });
    if (!taken) out.push_back(phone);
  }
  return out;
}

std::string toolLabel(const AppLocalizations& texts, std::string_view tool) {
  if (tool == "take_message") return texts.inboundAgentToolTakeMessage();
  if (tool == "check_availability") return texts.inboundAgentToolCheckAvailability();
  if (tool == "book_appointment") return texts.inboundAgentToolBookAppointment();
  if (tool == "list_my_appointments") return texts.inboundAgentToolFindAppointments();
  if (tool == "reschedule_appointment") return texts.inboundAgentToolReschedule();
  if (tool == "cancel_appointment") return texts.inboundAgentToolCancelAppointment();
  if (tool == "escalate_to_owner") return texts.inboundAgentToolEscalateToOwner();
  if (tool == "end_call") return texts.inboundAgentToolEndCall();
  if (tool == "send_sms_followup") return texts.inboundAgentToolSendSms();
  return std::string(tool);
}

std::string toolDescription(const AppLocalizations& texts, std::string_view tool) {
  if (tool == "take_message") return texts.inboundAgentToolTakeMessageDescription();
  if (tool == "escalate_to_owner") return texts.inboundAgentToolEscalateToOwnerDescription();
  return "";
}

}  // namespace velmora::receptionist::tools
