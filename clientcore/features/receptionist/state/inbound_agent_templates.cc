/*
 * Prepares what the template screens show and where they lead: localized names for system
 * templates, the sections of the list, the numbers a clone may use, the route to a receptionist
 * and the line for a service. The functions keep no state and work only from their arguments. For
 * a clone, cloneNumbersFrom yields the candidates, and initialCloneSelection and
 * cloneNumberIsFixed both take such a list.
 */
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "clientcore/core/navigation/routes.h"

namespace velmora::receptionist {
namespace {

using L = AppLocalizations;

// Holds pointers to the text getters, not texts, so the table can be constexpr and the language is
// that of the AppLocalizations passed at the call.
struct Preset {
  std::string_view id;
  const std::string& (L::*title)() const;
  const std::string& (L::*description)() const;
};

// Ids are compared whole, version suffix included, so a new version needs its own row to get
// localized texts. Keep the array size equal to the rows: a spare element would have an empty id
// and null getters.
constexpr std::array<Preset, 12> kPresets{{
    {"sys_inbound_information_v1", &L::inboundAgentPresetInformationTitle,
     &L::inboundAgentPresetInformationDescription},
    {"sys_inbound_generic_v1", &L::inboundAgentPresetMessageTitle, &L::inboundAgentPresetMessageDescription},
    {"sys_inbound_quote_v1", &L::inboundAgentPresetQuoteTitle, &L::inboundAgentPresetQuoteDescription},
    {"sys_inbound_services_v1", &L::inboundAgentPresetServiceTitle, &L::inboundAgentPresetServiceDescription},
    {"sys_inbound_maintenance_v1", &L::inboundAgentPresetMaintenanceTitle,
     &L::inboundAgentPresetMaintenanceDescription},
    {"sys_inbound_salon_v1", &L::inboundAgentPresetSalonTitle, &L::inboundAgentPresetSalonDescription},
    {"sys_inbound_restaurant_v2", &L::inboundAgentPresetRestaurantLinkTitle,
     &L::inboundAgentPresetRestaurantLinkDescription},
    {"sys_inbound_medical_v1", &L::inboundAgentPresetMedicalTitle, &L::inboundAgentPresetMedicalDescription},
    {"sys_inbound_trades_v1", &L::inboundAgentPresetTradesTitle, &L::inboundAgentPresetTradesDescription},
    {"sys_inbound_real_estate_v1", &L::inboundAgentPresetRealEstateTitle,
     &L::inboundAgentPresetRealEstateDescription},
    {"sys_inbound_after_hours_v1", &L::inboundAgentPresetAfterHoursTitle,
     &L::inboundAgentPresetAfterHoursDescription},
    {"sys_inbound_screener_v1", &L::inboundAgentPresetScreenerTitle,
     &L::inboundAgentPresetScreenerDescription},
}};

constexpr std::string_view kCommonRequest = "common_request";

}  // namespace

TemplateDisplayCopy InboundAgentTemplateLabels::displayCopy(const InboundAgentTemplate& record,
                                                            const AppLocalizations& texts) {
  if (record.isSystem()) {
    for (const Preset& preset : kPresets) {
      if (preset.id == record.templateId) return {(texts.*preset.title)(), (texts.*preset.description)()};
    }
  }
  // Reached by the user's own templates and by system ones whose id has no row.
  return {record.name, record.description};
}

std::vector<TemplateSection> templateSections(const std::vector<InboundAgentTemplate>& templates) {
  std::array<TemplateSection, 3> sections{{{TemplateSectionKind::commonRequests, {}},
                                           {TemplateSectionKind::yours, {}},
                                           {TemplateSectionKind::more, {}}}};
  for (const InboundAgentTemplate& one : templates) {
    // Ownership is tested before the tag: an own template tagged common_request still goes to
    // section 1, a tagged system one to 0, an untagged system one to 2. The indexes follow the
    // order of the array above.
    const std::size_t at = !one.isSystem() ? 1 : one.hasTag(kCommonRequest) ? 0 : 2;
    sections[at].templates.push_back(one);
  }
  std::vector<TemplateSection> shown;
  for (TemplateSection& section : sections) {
    if (!section.templates.empty()) shown.push_back(std::move(section));
  }
  return shown;
}

// Nothing means no clone can be offered: the stage is not ready, or `did` is not among the ready
// numbers. With ready numbers A and B, `did` C gives nothing and an empty `did` gives both. An
// empty list is a different answer: no number is ready and none was asked for.
std::optional<std::vector<std::string>> cloneNumbersFrom(const onboarding::WorkflowReadiness& readiness,
                                                         const std::string& did) {
  if (readiness.stage(VelmoraCapability::aiReceptionist, true) != onboarding::WorkflowStage::ready)
    return std::nullopt;
  std::vector<std::string> numbers;
  for (const onboarding::WorkflowNumber& number : readiness.dids()) {
    if (number.didReady) numbers.push_back(number.phone);
  }
  if (!did.empty() && std::find(numbers.begin(), numbers.end(), did) == numbers.end()) return std::nullopt;
  return numbers;
}

// A given `initial` wins without being looked up in `numbers`. Otherwise a single number is
// preselected, while none or several give an empty selection.
std::string initialCloneSelection(const std::vector<std::string>& numbers, const std::string& initial) {
  if (!initial.empty()) return initial;
  return numbers.size() == 1 ? numbers.front() : std::string();
}

// False only with two or more numbers and no `initial`, the case where initialCloneSelection
// leaves the choice open.
bool cloneNumberIsFixed(const std::vector<std::string>& numbers, const std::string& initial) {
  return !initial.empty() || numbers.size() <= 1;
}

std::string templateAgentRoute(const std::string& agentId, bool firstRun, bool preview) {
  std::string location = routes::inboundAgent(agentId);
  // A first run wins when both flags are set, so the route carries one query parameter at most.
  if (firstRun) {
    location += "?first_run=1";
  } else if (preview) {
    location += "?preview=1";
  }
  return location;
}

std::string templateServiceLine(const ServiceItem& service, const AppLocalizations& texts) {
  std::string line = service.name;
  // The separator goes in only after existing text, so a service without a name starts with its
  // duration or price. A duration below 1 is left out.
  const auto join = [&line](const std::string& part) {
    if (!line.empty()) line += " · ";
    line += part;
  };
  if (service.durationMinutes >= 1) join(texts.commonDurationMinutes(service.durationMinutes));
  if (!service.price.empty()) join(service.price);
  return line;
}

}  // namespace velmora::receptionist
