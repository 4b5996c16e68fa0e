#pragma once

// The rules of the editor's tools section, without widgets: the built-in tools a receptionist may be given,
// in the order the section lists them, ticking and clearing one, and the connected-tools choice the
// integration tools row and its picker start from and write back.
//
//   InboundAgent next = tools::withBuiltInTool(agent, "book_appointment", true);
//   std::vector<MCPServerSelection> choice = tools::connectedToolsChoice(agent);
//   next = tools::withConnectedTools(next, picked);   // both lists of the record in step

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"

namespace velmora {
class AppLocalizations;
}

namespace velmora::receptionist::tools {

// Every built-in tool by its wire name, in the section's order.
inline constexpr std::array<std::string_view, 9> kBuiltInTools{
    "take_message",         "check_availability",     "book_appointment",
    "list_my_appointments", "reschedule_appointment", "cancel_appointment",
    "escalate_to_owner",    "send_sms_followup",      "end_call"};
// Given to every receptionist by the service; the section never offers it.
inline constexpr std::string_view kEndCall = "end_call";

// The tools the section shows a box for: every built-in tool but end_call.
std::vector<std::string_view> toggledTools();

// The built-in names of the receptionist's tool choice, each once, where it first stood.
std::vector<std::string> enabledTools(const InboundAgent& agent);

// The receptionist with one tool ticked (appended at the end) or cleared. Names the section does not know
// and the connected-tools list stay as they were.
InboundAgent withBuiltInTool(const InboundAgent& agent, std::string_view tool, bool on);

// The choice of connected tools: the receptionist's server selections when it has any, else those of its
// tool choice.
std::vector<MCPServerSelection> connectedToolsChoice(const InboundAgent& agent);

// The receptionist with the picker's choice in both of its lists; the built-in tools stay.
InboundAgent withConnectedTools(const InboundAgent& agent, std::vector<MCPServerSelection> choice);

// The numbers a receptionist may be given: the ready numbers in their order, less those another receptionist
// of the list answers; the one it has itself stays.
std::vector<std::string> assignableNumbers(const std::vector<std::string>& ready,
                                           const std::vector<InboundAgent>& agents, std::string_view agentId);

// The label of a built-in tool in the screen's language; a name it does not know as it came.
std::string toolLabel(const AppLocalizations& texts, std::string_view tool);
// The line under a tool's label, empty for most.
std::string toolDescription(const AppLocalizations& texts, std::string_view tool);

}  // namespace velmora::receptionist::tools
