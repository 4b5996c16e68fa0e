#pragma once

// The settings list of a receptionist made from a template, without widgets: the rows it can show, which of
// them are its setup priorities (chosen once from what the receptionist does), which go under "More
// settings" and which of those that row names while it is closed, and each row's one-line summary.
//
//   const std::vector<SetupSection> first = setupPriorities(agent);   // kept for the editor's life
//   for (SetupSection section : otherSections(first)) ...

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist {

enum class SetupSection {
  business,
  instructions,
  hours,
  routing,
  answers,
  services,
  staff,
  calendar,
  tools,
  limits,
  transfers,
  outcomes
};

// Every row in the order the settings list places them.
const std::vector<SetupSection>& allSetupSections();
// "_SetupSection." and the member's name, as logs and tests name a row.
std::string toString(SetupSection section);

std::vector<SetupSection> setupPriorities(const InboundAgent& agent);
// The rows that are not priorities, in the list's order.
std::vector<SetupSection> otherSections(const std::vector<SetupSection>& priorities);
// What the closed "More settings" row names: of routing, transfers, tools, limits and business those among
// `others`, at most three.
std::vector<SetupSection> morePreview(const std::vector<SetupSection>& others);
// The row that holds an editor field (editor_fields), or nothing.
std::optional<SetupSection> setupSectionOfField(std::string_view field);

// The restaurant template's entry that holds the reservation link.
bool isReservationLink(const InboundAgent& agent, const FAQEntry& entry);

// The routing label of a receptionist's row, its editor and its settings summary.
std::string routingLabel(const AppLocalizations& texts, const InboundAgent& agent);

std::string setupSectionTitle(SetupSection section, const AppLocalizations& texts);
// The summary a closed row shows (empty: none). `found` is the receptionist's template when the list of
// templates has it.
std::string setupSummary(SetupSection section, const InboundAgent& agent, const AppLocalizations& texts,
                         const std::optional<InboundAgentTemplate>& found);

}  // namespace velmora::receptionist
