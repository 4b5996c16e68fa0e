#pragma once

// The rules of the templates screen, without widgets: what a template is called in the user's language,
// which section lists it, which numbers a new receptionist may answer on, and where the editor opens after a
// clone.
//
//   for (const TemplateSection& section : templateSections(list)) ...
//   const TemplateDisplayCopy copy = InboundAgentTemplateLabels::displayCopy(one, texts);
//   std::optional<std::vector<std::string>> numbers = cloneNumbersFrom(readiness, did);  // nothing: set up

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist {

struct TemplateDisplayCopy {
  std::string title;
  std::string description;

  bool operator==(const TemplateDisplayCopy&) const = default;
};

struct InboundAgentTemplateLabels {
  // The service's presets by their ids in the catalog's words; a user's template, and a preset this client
  // does not list (another version of one too), as stored.
  static TemplateDisplayCopy displayCopy(const InboundAgentTemplate& record, const AppLocalizations& texts);
};

enum class TemplateSectionKind { commonRequests, yours, more };

struct TemplateSection {
  TemplateSectionKind kind;
  std::vector<InboundAgentTemplate> templates;
};

// The presets tagged "common_request", the user's own templates (whatever their tags), then the other
// presets, each in the order received; a section without templates is left out.
std::vector<TemplateSection> templateSections(const std::vector<InboundAgentTemplate>& templates);

// The numbers a receptionist can be created on: the phone of each ready number of the snapshot, in its
// order; nothing when the account must finish setting up first (the receptionist's stage is not ready, or
// `did` is given and is not one of those numbers).
std::optional<std::vector<std::string>> cloneNumbersFrom(const onboarding::WorkflowReadiness& readiness,
                                                         const std::string& did);

// The number the clone sheet starts on: the initial one when given, else the only number offered, else
// none ("", a number is assigned later).
std::string initialCloneSelection(const std::vector<std::string>& numbers, const std::string& initial);
// Whether the sheet shows the number fixed (given, or at most one offered) rather than a choice.
bool cloneNumberIsFixed(const std::vector<std::string>& numbers, const std::string& initial);

// The editor's location for a receptionist just made (or found) from the templates screen: a first run
// wins over a preview.
std::string templateAgentRoute(const std::string& agentId, bool firstRun, bool preview);

// One line of the sheet's services: the name, the minutes when at least one, the price when given.
std::string templateServiceLine(const ServiceItem& service, const AppLocalizations& texts);

}  // namespace velmora::receptionist
