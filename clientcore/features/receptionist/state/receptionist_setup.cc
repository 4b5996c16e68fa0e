/*
 * Decides which settings rows of a receptionist come first, which follow, and what each says while
 * closed. setupPriorities picks the first rows from booking, routing, urgent keywords and
 * knowledge entries; its result goes to otherSections, and that result to morePreview, so the
 * three lists fit together only when they start from the same priorities. Titles and summaries are
 * worked out row by row from the receptionist and the texts passed in. Nothing here changes the
 * receptionist, and the only thing kept between calls is the fixed list of rows.
 */
#include "clientcore/features/receptionist/state/receptionist_setup.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"
#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"

namespace velmora::receptionist {
namespace {

using S = SetupSection;

bool has(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The separator depends on text already being there, not on the position, so empty parts at the
// front add nothing: {"", "a", "b"} with ", " gives "a, b". An empty list gives an empty string,
// which a closed row takes as no summary.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Text of white space alone counts as blank, so such a question, service name or time zone is
// treated as not filled in.
bool blank(const std::string& text) { return utils::trimWhiteSpace(text).empty(); }

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. A new row has to be added here too, or otherSections will not return it.
const std::vector<SetupSection>& allSetupSections() {
  static const std::vector<SetupSection> all{S::business, S::instructions, S::hours,     S::routing,
                                             S::answers,  S::services,     S::staff,     S::calendar,
                                             S::tools,    S::limits,       S::transfers, S::outcomes};
  return all;
}

std::string toString(SetupSection section) {
  // Indexed by the enum's value, so the names must stand in the order of the enumerators:
  // S::answers has value 4 and gives "_SetupSection.answers". A new enumerator needs its name at
  // the same position, and the array size must grow with it.
  static constexpr std::array<std::string_view, 12> names{
      "business", "instructions", "hours", "routing", "answers",   "services",
      "staff",    "calendar",     "tools", "limits",  "transfers", "outcomes"};
  return "_SetupSection." + std::string(names[static_cast<std::size_t>(section)]);
}

// The first rule that matches decides, so the order of the checks is their rank: booking,
// time-based routing, urgent keywords, then the knowledge base. A receptionist that books and is
// also time-based gets services, hours, staff, calendar and routing; without booking it gets
// hours, routing and transfers.
std::vector<SetupSection> setupPriorities(const InboundAgent& agent) {
  // A missing tool choice becomes an empty list here, so the checks below need no test for it.
  const std::vector<std::string> tools =
      agent.toolSelection ? agent.toolSelection->builtIn : std::vector<std::string>{};
  const bool timeBased = agent.routing && agent.routing->mode == routing_modes::timeBased;
  if (has(tools, "book_appointment")) {
    std::vector<SetupSection> out{S::services, S::hours, S::staff, S::calendar};
    if (timeBased) out.push_back(S::routing);
    return out;
  }
  if (timeBased) return {S::hours, S::routing, S::transfers};
  if (agent.escalationRules && !agent.escalationRules->urgentKeywords.empty())
    return {S::instructions, S::transfers, S::outcomes};
  // Both conditions must hold: a single knowledge entry, or the SMS follow-up tool, is enough to
  // lead to the answers row below instead.
  if (agent.knowledgeBase.empty() && !has(tools, "send_sms_followup"))
    return {S::instructions, S::outcomes, S::routing};
  return {S::answers, S::hours, S::business};
}

std::vector<SetupSection> otherSections(const std::vector<SetupSection>& priorities) {
  std::vector<SetupSection> out;
  // Walking the full list rather than the priorities gives the rows their list order, whatever
  // order the priorities have. With answers, hours and business first, the other nine run from
  // instructions to outcomes.
  for (SetupSection section : allSetupSections()) {
    if (std::find(priorities.begin(), priorities.end(), section) == priorities.end()) out.push_back(section);
  }
  return out;
}

std::vector<SetupSection> morePreview(const std::vector<SetupSection>& others) {
  std::vector<SetupSection> out;
  // The order of this list is the order of the preview, and it differs from that of the settings
  // list. When hours, routing and transfers are the priorities, routing and transfers are missing
  // from the others, so the preview is tools, limits and business.
  for (SetupSection section : {S::routing, S::transfers, S::tools, S::limits, S::business}) {
    if (out.size() == 3) break;
    if (std::find(others.begin(), others.end(), section) != others.end()) out.push_back(section);
  }
  return out;
}

// The comparison is exact and case-sensitive, so a field renamed in the editor must be renamed
// here too, or it no longer leads to a row.
std::optional<SetupSection> setupSectionOfField(std::string_view field) {
  if (field == "greeting") return S::instructions;
  if (field == "smsPhone" || field == "webhook") return S::outcomes;
  if (field == "vip") return S::transfers;
  if (field == "maxDuration") return S::limits;
  if (field == "aiCallers" || field == "whitelist" || field == "blacklist") return S::routing;
  return std::nullopt;
}

// The question is compared with its fixed English text, so an entry whose question is reworded or
// translated counts as an ordinary one. A receptionist without a template id is compared as having
// an empty one.
bool isReservationLink(const InboundAgent& agent, const FAQEntry& entry) {
  return agent.templateId.value_or("") == "sys_inbound_restaurant_v2" &&
         entry.question == "Where can I reserve a table?";
}

// Missing routing is compared as an empty mode, and a mode that matches none of the constants
// falls through to the unconfigured label, so a mode added elsewhere shows as unconfigured until
// it gets a line here.
std::string routingLabel(const AppLocalizations& t, const InboundAgent& agent) {
  const std::string mode = agent.routing ? agent.routing->mode : "";
  if (mode == routing_modes::alwaysAi) return t.inboundAgentRoutingAlwaysAi();
  if (mode == routing_modes::listedCallersAi) return t.inboundAgentRoutingListedCallers();
  if (mode == routing_modes::timeBased) return t.inboundAgentRoutingTimeBased();
  if (mode == routing_modes::noAnswerFallback) return t.inboundAgentRoutingNoAnswerFallback();
  if (mode == routing_modes::ringFirst) return t.inboundAgentRoutingRingFirst();
  return t.inboundAgentRoutingUnconfigured();
}

std::string setupSectionTitle(SetupSection section, const AppLocalizations& t) {
  // There is no default case, so a compiler that checks switches over enums can point out a new
  // section without a title. The empty return below serves only a value outside the enumerators.
  switch (section) {
    case S::business:
      return t.inboundAgentSectionBusiness();
    case S::instructions:
      return t.inboundAgentCallInstructions();
    case S::hours:
      return t.inboundAgentSectionHours();
    case S::routing:
      return t.inboundAgentSectionRouting();
    case S::answers:
      return t.inboundAgentAnswersAndLinks();
    case S::services:
      return t.inboundAgentSectionServices();
    case S::staff:
      return t.inboundAgentSectionEmployees();
    case S::calendar:
      return t.inboundAgentCalendarSectionTitle();
    case S::tools:
      return t.inboundAgentSectionTools();
    case S::limits:
      return t.inboundAgentSectionConstraints();
    case S::transfers:
      return t.inboundAgentSectionEscalation();
    case S::outcomes:
      return t.inboundAgentSectionOutcomes();
  }
  return {};
}

std::string setupSummary(SetupSection section, const InboundAgent& agent, const AppLocalizations& t,
                         const std::optional<InboundAgentTemplate>& found) {
  switch (section) {
    case S::business:
      return agent.businessName();
    case S::instructions:
      // While the objective is still exactly the system template's, the row shows that template's
      // display description in the screen's language. One changed character in the objective makes
      // the row show the stored text instead.
      if (found && found->isSystem() && found->objective == agent.objective)
        return InboundAgentTemplateLabels::displayCopy(*found, t).description;
      return agent.objective;
    case S::hours:
      // The zone as a person reads it, its city and its offset now, never the raw identifier.
      if (!agent.businessProfile || blank(agent.businessProfile->timezone)) return "";
      return fields::timezoneSummary(agent.businessProfile->timezone,
                                     i18n::parseLocaleTag(i18n::defaultFormattingLocale()),
                                     std::time(nullptr));
    case S::routing:
      return routingLabel(t, agent);
    case S::answers: {
      std::vector<std::string> questions;
      for (const FAQEntry& entry : agent.knowledgeBase) {
        if (blank(entry.question)) continue;
        // An unanswered reservation entry takes over the whole summary: the questions gathered so
        // far are dropped and the row asks for the link. Once the entry has an answer, its
        // question is listed like the others.
        if (isReservationLink(agent, entry) && blank(entry.answer)) return t.inboundAgentAddReservationLink();
        questions.push_back(entry.question);
      }
      return joined(questions, " · ");
    }
    case S::services: {
      std::vector<std::string> lines;
      for (const ServiceItem& service : agent.serviceCatalog) {
        if (blank(service.name)) continue;
        // A duration below one minute counts as not set, so the service is listed by its name
        // alone; from 1 upwards the duration text follows the name.
        lines.push_back(service.durationMinutes >= 1
                            ? service.name + " · " + t.commonDurationMinutes(service.durationMinutes)
                            : service.name);
      }
      // The test is on the lines, not on the catalog, so a catalog holding only blank names also
      // shows the text for adding services.
      return lines.empty() ? t.inboundAgentServicesAdd() : joined(lines, "   /   ");
    }
    case S::staff: {
      std::vector<std::string> names;
      for (const EmployeeBinding& employee : agent.employees) names.push_back(employee.displayName);
      return names.empty() ? t.inboundAgentEmployeesHint() : joined(names, ", ");
    }
    case S::calendar:
      // The name is preferred, then the id; a receptionist with no bindings, or with both left
      // empty, shows the description of the internal calendar.
      if (agent.calendarBindings && !agent.calendarBindings->calendarName.empty())
        return agent.calendarBindings->calendarName;
      if (agent.calendarBindings && !agent.calendarBindings->calendarId.empty())
        return agent.calendarBindings->calendarId;
      return t.inboundAgentCalendarInternalDescription();
    case S::tools:
    case S::limits:
      return "";
    case S::transfers:
      return agent.escalationRules ? joined(agent.escalationRules->urgentKeywords, ", ") : "";
    case S::outcomes: {
      std::vector<std::string> parts;
      if (agent.outcomeWiring && agent.outcomeWiring->notifyOwnerSMS)
        parts.push_back(t.inboundAgentOutcomeNotifySms());
      if (agent.outcomeWiring && agent.outcomeWiring->createActionItem)
        parts.push_back(t.inboundAgentOutcomeCreateActionItem());
      return joined(parts, " · ");
    }
  }
  return {};
}

}  // namespace velmora::receptionist
