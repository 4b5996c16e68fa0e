/*
 * Turns one row of the template list into an InboundAgentTemplate and checks more of the row than
 * it keeps. The first member that does not read throws out of fromJson, so no half-filled template
 * reaches the caller. Dropped members go through the same readers as the kept ones, with only the
 * result thrown away.
 */
#include "clientcore/features/receptionist/records/inbound_agent_template.h"

#include <algorithm>

#include "clientcore/core/models/agents/record_json_readers.h"

namespace velmora::receptionist {
namespace {

using engine::JsonReader;

// Gives empty text for an absent or null member, so a kept text cannot tell "missing" from
// "empty".
std::string text(const JsonReader& in, JsonReader::Names names) {
  return in.optionalOr<std::string>(names, "");
}

// Reads the record only for the exception its fromJson may throw; when none is found, nothing is
// checked.
template <typename Record>
void readAndDrop(const JsonReader& in, std::string_view first, std::string_view second) {
  if (const std::optional<JsonReader> found = record_json::objOpt(in, first, second))
    (void)Record::fromJson(*found);
}

}  // namespace

// Matches the whole tag, case included: "salon" does not find "Salon".
bool InboundAgentTemplate::hasTag(std::string_view tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

InboundAgentTemplate InboundAgentTemplate::fromJson(const JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  InboundAgentTemplate out;
  out.templateId = text(in, {"TemplateId", "template_id"});
  out.userId = text(in, {"UserId", "user_id"});
  out.name = text(in, {"Name", "name"});
  out.description = text(in, {"Description", "description"});
  out.icon = text(in, {"Icon", "icon"});
  // Not kept, but a value of another type is as much a fault of the answer as one that is.
  (void)in.optional<std::string>({"Category", "category"});
  (void)in.optional<std::string>({"Greeting", "greeting"});
  (void)in.optional<std::string>({"Persona", "persona"});
  (void)in.optional<std::string>({"Tone", "tone"});
  out.objective = text(in, {"Objective", "objective"});
  for (const JsonReader& row : record_json::listObj(in, "KnowledgeBase", "knowledge_base"))
    (void)FAQEntry::fromJson(row);
  // These rows are kept, in the order of the answer; one row that does not read fails the whole
  // template.
  for (const JsonReader& row : record_json::listObj(in, "ServiceCatalog", "service_catalog"))
    out.serviceCatalog.push_back(ServiceItem::fromJson(row));
  readAndDrop<InboundConstraints>(in, "ConstraintsTemplate", "constraints_template");
  readAndDrop<EscalationRules>(in, "EscalationRulesTemplate", "escalation_rules_template");
  readAndDrop<ToolSelection>(in, "ToolSelectionTemplate", "tool_selection_template");
  readAndDrop<InboundAgentRouting>(in, "RoutingDefaults", "routing_defaults");
  readAndDrop<OutcomeWiring>(in, "OutcomeWiringDefaults", "outcome_wiring_defaults");
  (void)record_json::number(in, {"UsageCount", "usage_count"}, 0);
  out.tags = record_json::parseStringList(in.optional<JsonReader>({"Tags", "tags"}));
  return out;
}

}  // namespace velmora::receptionist
