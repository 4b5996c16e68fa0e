/*
 * Converts receptionist records between the service's JSON and typed structs.
 * InboundAgent::fromJson walks the body and hands nested objects to the records' own fromJson;
 * toUpdateJson goes the other way through their toJson. Members the code does not know are set
 * aside on reading and added back on writing, so an update does not drop them. Most writers leave
 * out empty texts, zero numbers and false flags, and the readers fill the same defaults when a key
 * is absent. The lists of known names must therefore stay in step with the names that are read.
 */
#include "clientcore/features/receptionist/records/inbound_agent.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "clientcore/core/models/agents/record_json_readers.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::receptionist {
namespace {

using engine::JsonReader;

// Each fromJson calls this first, since the code after it looks up members by name and iterates
// over them. The message names the JSON type that was found.
void requireObject(const JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

// An absent member becomes "", so afterwards a missing text and an empty one look the same;
// putText relies on that by writing neither.
std::string text(const JsonReader& in, JsonReader::Names names) {
  return in.optionalOr<std::string>(names, "");
}
bool flag(const JsonReader& in, JsonReader::Names names) { return in.optionalOr<bool>(names, false); }
std::vector<std::string> texts(const JsonReader& in, JsonReader::Names names) {
  return record_json::parseStringList(in.optional<JsonReader>(names));
}

// Reads the "working_hours" rows of a service, an employee or a calendar. The agent's own opening
// hours go by other names and are read in InboundAgent::fromJson.
std::vector<DayHours> hoursOf(const JsonReader& in) {
  std::vector<DayHours> hours;
  for (const JsonReader& row : record_json::strictObjectList(in, "working_hours"))
    hours.push_back(DayHours::fromJson(row));
  return hours;
}

template <typename Record>
nlohmann::json listJson(const std::vector<Record>& records) {
  // Starting from array() makes an empty input give [] where a default json value would be null.
  nlohmann::json out = nlohmann::json::array();
  for (const Record& record : records) out.push_back(record.toJson());
  return out;
}

// These put helpers skip the key altogether when the value is its default. A text that was cleared
// is thus absent from the output, not sent as "".
void putText(nlohmann::json& out, const char* key, const std::string& value) {
  if (!value.empty()) out[key] = value;
}
void putTexts(nlohmann::json& out, const char* key, const std::vector<std::string>& value) {
  if (!value.empty()) out[key] = value;
}
// Zero and negative numbers both count as unset: 15 is written, 0 and -5 are not.
void putPositive(nlohmann::json& out, const char* key, std::int64_t value) {
  if (value > 0) out[key] = value;
}
// Pairs with flag(), which reads an absent key as false, so a false flag survives a write and a
// read without ever being spelled out.
void putTrue(nlohmann::json& out, const char* key, bool value) {
  if (value) out[key] = true;
}

// The members of `in` that are not named in `known`.
nlohmann::json othersOf(const JsonReader& in, std::initializer_list<std::string_view> known) {
  // Starts as an empty object, so an input with only known members yields {} and not null.
  nlohmann::json others = nlohmann::json::object();
  for (const auto& [name, value] : in.raw().items()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) others[name] = value;
  }
  return others;
}

// Writes back what othersOf kept, after the known members and never over one of them.
nlohmann::json withOthers(nlohmann::json out, const nlohmann::json& others) {
  // Guards against a record built in code, whose kept members may not be an object; there is then
  // nothing to add.
  if (others.is_object()) {
    for (const auto& [name, value] : others.items()) {
      if (!out.contains(name)) out[name] = value;
    }
  }
  return out;
}

// Every member name the receptionist reader knows, in both spellings.
const std::set<std::string, std::less<>>& knownMembers() {
  // Built once on first use and shared by later calls. A name read in InboundAgent::fromJson but
  // absent here would be kept twice: with "Voice" missing, a changed voice would go out as "voice"
  // next to the old value under "Voice".
  static const std::set<std::string, std::less<>> names{
      "AgentId",
      "agent_id",
      "UserId",
      "user_id",
      "TemplateId",
      "template_id",
      "DIDPhoneE164",
      "did_phone_e164",
      "Enabled",
      "enabled",
      "BusinessProfile",
      "business_profile",
      "BusinessHours",
      "business_hours",
      "Voice",
      "voice",
      "Locale",
      "locale",
      "ai_model",
      "Model",
      "Greeting",
      "greeting",
      "Persona",
      "persona",
      "Tone",
      "tone",
      "Objective",
      "objective",
      "KnowledgeBase",
      "knowledge_base",
      "ServiceCatalog",
      "service_catalog",
      "Employees",
      "employees",
      "Constraints",
      "constraints",
      "EscalationRules",
      "escalation_rules",
      "ToolSelection",
      "tool_selection",
      "MCPServerSelections",
      "mcp_server_selections",
      "Routing",
      "routing",
      "OutcomeWiring",
      "outcome_wiring",
      "CalendarBindings",
      "calendar_bindings",
      "CreatedAt",
      "created_at",
      "UpdatedAt",
      "updated_at",
      "LastUsedAt",
      "last_used_at",
      "UsageCount",
      "usage_count",
      "RecordCalls",
      "record_calls",
  };
  return names;
}

}  // namespace

BusinessProfile BusinessProfile::fromJson(const JsonReader& in) {
  requireObject(in);
  // The braces fill the fields by position, so this order must match the struct's declaration. All
  // six are texts, and two swapped ones would still compile.
  BusinessProfile profile{text(in, {"name"}),     text(in, {"type"}),  text(in, {"address"}),
                          text(in, {"timezone"}), text(in, {"email"}), text(in, {"website"})};
  // This list must name exactly the members read above. Were "email" left out, an email cleared by
  // the user would return on writing: putText skips the empty field, and withOthers then finds the
  // key free and restores the old value.
  profile.unknownMembers = othersOf(in, {"name", "type", "address", "timezone", "email", "website"});
  return profile;
}

nlohmann::json BusinessProfile::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putText(out, "name", name);
  putText(out, "type", type);
  putText(out, "address", address);
  putText(out, "timezone", timezone);
  putText(out, "email", email);
  putText(out, "website", website);
  return withOthers(std::move(out), unknownMembers);
}

DayHours DayHours::fromJson(const JsonReader& in) {
  requireObject(in);
  // Also positional: three texts, then the flag. A day without "closed" reads as open.
  DayHours hours{text(in, {"day"}), text(in, {"open"}), text(in, {"close"}), flag(in, {"closed"})};
  hours.unknownMembers = othersOf(in, {"day", "open", "close", "closed"});
  return hours;
}

nlohmann::json DayHours::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  // The day is written even when empty, because it identifies the row; hours and the closed flag
  // appear only when set.
  out["day"] = day;
  putText(out, "open", open);
  putText(out, "close", close);
  putTrue(out, "closed", closed);
  return withOthers(std::move(out), unknownMembers);
}

ServiceItem ServiceItem::fromJson(const JsonReader& in) {
  requireObject(in);
  ServiceItem item;
  item.name = text(in, {"name"});
  // A missing duration reads as 0, which putPositive leaves out again, so a service without one
  // does not gain one by being saved.
  item.durationMinutes = record_json::number(in, {"duration_minutes"}, 0);
  item.price = text(in, {"price"});
  item.notes = text(in, {"notes"});
  item.workingHours = hoursOf(in);
  item.assignedEmployeeIds = texts(in, {"assigned_employee_ids"});
  item.unknownMembers =
      othersOf(in, {"name", "duration_minutes", "price", "notes", "working_hours", "assigned_employee_ids"});
  return item;
}

nlohmann::json ServiceItem::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  // The name is written unconditionally, so even a blank service keeps this key.
  out["name"] = name;
  putPositive(out, "duration_minutes", durationMinutes);
  putText(out, "price", price);
  putText(out, "notes", notes);
  // An empty list is omitted, so a service without hours of its own carries no "working_hours"
  // key.
  if (!workingHours.empty()) out["working_hours"] = listJson(workingHours);
  putTexts(out, "assigned_employee_ids", assignedEmployeeIds);
  return withOthers(std::move(out), unknownMembers);
}

EmployeeBinding EmployeeBinding::fromJson(const JsonReader& in) {
  requireObject(in);
  EmployeeBinding employee;
  employee.employeeId = text(in, {"employee_id"});
  employee.displayName = text(in, {"display_name"});
  employee.calendarId = text(in, {"calendar_id"});
  employee.calendarName = text(in, {"calendar_name"});
  employee.workingHours = hoursOf(in);
  employee.bufferBeforeMinutes = record_json::number(in, {"buffer_before_minutes"}, 0);
  employee.bufferAfterMinutes = record_json::number(in, {"buffer_after_minutes"}, 0);
  // Absent means inactive here, and toJson in turn writes the flag only for active employees.
  employee.active = flag(in, {"active"});
  employee.unknownMembers =
      othersOf(in, {"employee_id", "display_name", "calendar_id", "calendar_name", "working_hours",
                    "buffer_before_minutes", "buffer_after_minutes", "active"});
  return employee;
}

nlohmann::json EmployeeBinding::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  // The id is written even when empty, unlike the name and calendar texts that follow.
  out["employee_id"] = employeeId;
  putText(out, "display_name", displayName);
  putText(out, "calendar_id", calendarId);
  putText(out, "calendar_name", calendarName);
  if (!workingHours.empty()) out["working_hours"] = listJson(workingHours);
  putPositive(out, "buffer_before_minutes", bufferBeforeMinutes);
  putPositive(out, "buffer_after_minutes", bufferAfterMinutes);
  putTrue(out, "active", active);
  return withOthers(std::move(out), unknownMembers);
}

CalendarBindings CalendarBindings::fromJson(const JsonReader& in) {
  requireObject(in);
  CalendarBindings calendar;
  calendar.provider = text(in, {"provider"});
  calendar.calendarId = text(in, {"calendar_id"});
  calendar.calendarName = text(in, {"calendar_name"});
  calendar.autoCreate = flag(in, {"auto_create"});
  calendar.workingHours = hoursOf(in);
  // The only number in these records whose default is not 0. A body without a slot length reads as
  // 30, and toJson then writes "slot_duration_minutes": 30 although the input had no such key.
  calendar.slotDurationMinutes = record_json::number(in, {"slot_duration_minutes"}, 30);
  calendar.bufferBeforeMinutes = record_json::number(in, {"buffer_before_minutes"}, 0);
  calendar.bufferAfterMinutes = record_json::number(in, {"buffer_after_minutes"}, 0);
  calendar.useInternalStore = flag(in, {"use_internal_store"});
  calendar.unknownMembers = othersOf(
      in, {"provider", "calendar_id", "calendar_name", "auto_create", "working_hours",
           "slot_duration_minutes", "buffer_before_minutes", "buffer_after_minutes", "use_internal_store"});
  return calendar;
}

nlohmann::json CalendarBindings::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putText(out, "provider", provider);
  putText(out, "calendar_id", calendarId);
  putText(out, "calendar_name", calendarName);
  putTrue(out, "auto_create", autoCreate);
  if (!workingHours.empty()) out["working_hours"] = listJson(workingHours);
  putPositive(out, "slot_duration_minutes", slotDurationMinutes);
  putPositive(out, "buffer_before_minutes", bufferBeforeMinutes);
  putPositive(out, "buffer_after_minutes", bufferAfterMinutes);
  // Like auto_create, this key appears only when true; a reader must take its absence as false.
  putTrue(out, "use_internal_store", useInternalStore);
  return withOthers(std::move(out), unknownMembers);
}

FAQEntry FAQEntry::fromJson(const JsonReader& in) {
  requireObject(in);
  FAQEntry entry{text(in, {"question"}), text(in, {"answer"})};
  entry.unknownMembers = othersOf(in, {"question", "answer"});
  return entry;
}

nlohmann::json FAQEntry::toJson() const {
  // Question and answer are both written even when empty, so an entry with a question and no
  // answer still has its "answer" key. The nested braces form an object because each pair starts
  // with a string.
  return withOthers({{"question", question}, {"answer", answer}}, unknownMembers);
}

EscalationRules EscalationRules::fromJson(const JsonReader& in) {
  requireObject(in);
  // Two lists of the same type stand side by side, so the compiler would not notice if keywords
  // and VIP numbers were swapped; the order has to follow the struct.
  EscalationRules rules{texts(in, {"urgent_keywords"}), texts(in, {"vip_numbers"}),
                        flag(in, {"escalate_on_request"})};
  rules.unknownMembers = othersOf(in, {"urgent_keywords", "vip_numbers", "escalate_on_request"});
  return rules;
}

nlohmann::json EscalationRules::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putTexts(out, "urgent_keywords", urgentKeywords);
  putTexts(out, "vip_numbers", vipNumbers);
  putTrue(out, "escalate_on_request", escalateOnRequest);
  return withOthers(std::move(out), unknownMembers);
}

InboundConstraints InboundConstraints::fromJson(const JsonReader& in) {
  requireObject(in);
  // Positional again, with both lists of one type. The limit falls back to 0, which toJson treats
  // as no limit to write.
  InboundConstraints constraints{texts(in, {"do_not_share"}), texts(in, {"do_not_discuss"}),
                                 record_json::number(in, {"max_duration_seconds"}, 0)};
  constraints.unknownMembers = othersOf(in, {"do_not_share", "do_not_discuss", "max_duration_seconds"});
  return constraints;
}

nlohmann::json InboundConstraints::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putTexts(out, "do_not_share", doNotShare);
  putTexts(out, "do_not_discuss", doNotDiscuss);
  putPositive(out, "max_duration_seconds", maxDurationSeconds);
  return withOthers(std::move(out), unknownMembers);
}

InboundAgentRouting InboundAgentRouting::fromJson(const JsonReader& in) {
  requireObject(in);
  InboundAgentRouting routing;
  routing.mode = text(in, {"mode"});
  routing.answerWindow = text(in, {"answer_window"});
  routing.noAnswerSeconds = record_json::number(in, {"no_answer_seconds"}, 0);
  routing.aiCallerPhones = texts(in, {"ai_caller_phones"});
  routing.whitelistPhones = texts(in, {"whitelist_phones"});
  routing.blacklistPhones = texts(in, {"blacklist_phones"});
  routing.unknownMembers = othersOf(in, {"mode", "answer_window", "no_answer_seconds", "ai_caller_phones",
                                         "whitelist_phones", "blacklist_phones"});
  return routing;
}

nlohmann::json InboundAgentRouting::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putText(out, "mode", mode);
  putText(out, "answer_window", answerWindow);
  putPositive(out, "no_answer_seconds", noAnswerSeconds);
  // Sent according to the mode, not the content. In the listed-callers mode an empty list goes out
  // as [], while in any other mode the numbers are dropped even if the record holds two of them.
  // withOthers cannot bring them back, since fromJson counts the key as known.
  if (mode == routing_modes::listedCallersAi) out["ai_caller_phones"] = aiCallerPhones;
  // These two lists follow the usual rule in every mode: present when they have entries, absent
  // when empty.
  putTexts(out, "whitelist_phones", whitelistPhones);
  putTexts(out, "blacklist_phones", blacklistPhones);
  return withOthers(std::move(out), unknownMembers);
}

OutcomeWiring OutcomeWiring::fromJson(const JsonReader& in) {
  requireObject(in);
  OutcomeWiring outcome;
  outcome.notifyOwnerSMS = flag(in, {"notify_owner_sms"});
  outcome.notifyOwnerSMSPhone = text(in, {"notify_owner_sms_phone"});
  outcome.createActionItem = flag(in, {"create_action_item"});
  outcome.webhook = text(in, {"webhook"});
  outcome.webhookSecret = text(in, {"webhook_secret"});
  // The secret and the webhook are listed as known, so the written values come from the fields
  // alone and an emptied one is not restored from the kept members.
  outcome.unknownMembers = othersOf(
      in, {"notify_owner_sms", "notify_owner_sms_phone", "create_action_item", "webhook", "webhook_secret"});
  return outcome;
}

nlohmann::json OutcomeWiring::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putTrue(out, "notify_owner_sms", notifyOwnerSMS);
  putText(out, "notify_owner_sms_phone", notifyOwnerSMSPhone);
  putTrue(out, "create_action_item", createActionItem);
  putText(out, "webhook", webhook);
  putText(out, "webhook_secret", webhookSecret);
  return withOthers(std::move(out), unknownMembers);
}

// A number made only of white space counts as none, so "  " gives false. The stored text itself is
// not trimmed.
bool InboundAgent::hasNumber() const { return !utils::trimWhiteSpace(didPhoneE164).empty(); }

// An empty result covers both an agent without a profile and a profile with a blank name; callers
// cannot tell them apart here.
std::string InboundAgent::businessName() const { return businessProfile ? businessProfile->name : ""; }

// Reads the agent under two spellings per member, such as "AgentId" and "agent_id". Nested objects
// go through objOpt and let into optional fields, while lists are parsed row by row in their given
// order. An error in a nested record is not caught here, so it ends the whole reading.
InboundAgent InboundAgent::fromJson(const JsonReader& in) {
  requireObject(in);
  using record_json::let;
  using record_json::listObj;
  using record_json::objOpt;
  InboundAgent agent;
  agent.agentId = text(in, {"AgentId", "agent_id"});
  agent.userId = text(in, {"UserId", "user_id"});
  // Kept optional, unlike the plain texts around it, so the record can hold no template at all.
  // toUpdateJson treats an empty id the same as none.
  agent.templateId = in.optional<std::string>({"TemplateId", "template_id"});
  agent.didPhoneE164 = text(in, {"DIDPhoneE164", "did_phone_e164"});
  agent.enabled = flag(in, {"Enabled", "enabled"});
  agent.businessProfile = let(objOpt(in, "BusinessProfile", "business_profile"),
                              [](const JsonReader& o) { return BusinessProfile::fromJson(o); });
  for (const JsonReader& row : listObj(in, "BusinessHours", "business_hours"))
    agent.businessHours.push_back(DayHours::fromJson(row));
  agent.voice = text(in, {"Voice", "voice"});
  agent.locale = text(in, {"Locale", "locale"});
  // This pair breaks the pattern of the others: the alternative to "ai_model" is "Model".
  // knownMembers lists the same two.
  agent.aiModel = text(in, {"ai_model", "Model"});
  agent.greeting = text(in, {"Greeting", "greeting"});
  agent.persona = text(in, {"Persona", "persona"});
  agent.tone = text(in, {"Tone", "tone"});
  agent.objective = text(in, {"Objective", "objective"});
  for (const JsonReader& row : listObj(in, "KnowledgeBase", "knowledge_base"))
    agent.knowledgeBase.push_back(FAQEntry::fromJson(row));
  for (const JsonReader& row : listObj(in, "ServiceCatalog", "service_catalog"))
    agent.serviceCatalog.push_back(ServiceItem::fromJson(row));
  for (const JsonReader& row : listObj(in, "Employees", "employees"))
    agent.employees.push_back(EmployeeBinding::fromJson(row));
  agent.constraints = let(objOpt(in, "Constraints", "constraints"),
                          [](const JsonReader& o) { return InboundConstraints::fromJson(o); });
  agent.escalationRules = let(objOpt(in, "EscalationRules", "escalation_rules"),
                              [](const JsonReader& o) { return EscalationRules::fromJson(o); });
  agent.toolSelection = let(objOpt(in, "ToolSelection", "tool_selection"),
                            [](const JsonReader& o) { return ToolSelection::fromJson(o); });
  for (const JsonReader& row : listObj(in, "MCPServerSelections", "mcp_server_selections"))
    agent.mcpServerSelections.push_back(MCPServerSelection::fromJson(row));
  agent.routing = let(objOpt(in, "Routing", "routing"),
                      [](const JsonReader& o) { return InboundAgentRouting::fromJson(o); });
  agent.outcomeWiring = let(objOpt(in, "OutcomeWiring", "outcome_wiring"),
                            [](const JsonReader& o) { return OutcomeWiring::fromJson(o); });
  agent.calendarBindings = let(objOpt(in, "CalendarBindings", "calendar_bindings"),
                               [](const JsonReader& o) { return CalendarBindings::fromJson(o); });
  // The timestamps and the usage count are read but not written by toUpdateJson, and neither are
  // the agent and user ids. Because knownMembers lists their names, they do not slip into an
  // update through unknownMembers either.
  agent.createdAt = record_json::parseDateTime(in.optional<JsonReader>({"CreatedAt", "created_at"}));
  agent.updatedAt = record_json::parseDateTime(in.optional<JsonReader>({"UpdatedAt", "updated_at"}));
  agent.lastUsedAt = record_json::parseDateTimeOpt(in.optional<JsonReader>({"LastUsedAt", "last_used_at"}));
  agent.usageCount = record_json::number(in, {"UsageCount", "usage_count"}, 0);
  // Three states matter: on, off and not stated. Reading it with flag() would turn a missing
  // setting into an explicit off.
  agent.recordCalls = in.optional<bool>({"RecordCalls", "record_calls"});
  for (const auto& [name, value] : in.raw().items()) {
    // Does the work of othersOf for the top level, with a set lookup because there are many names.
    // A kept member retains the spelling it arrived with.
    if (!knownMembers().contains(name)) agent.unknownMembers[name] = value;
  }
  return agent;
}

// Writes the known members in snake case, whichever spelling they were read under. Which keys
// appear depends on the values, so the rules for absence below are part of the result.
nlohmann::json InboundAgent::toUpdateJson() const {
  nlohmann::json out = nlohmann::json::object();
  // Number and switch are written unconditionally. Turning an agent off must send "enabled":
  // false, which putTrue would leave out, and an agent without a number sends "".
  out["did_phone_e164"] = didPhoneE164;
  out["enabled"] = enabled;
  if (templateId && !templateId->empty()) out["template_id"] = *templateId;
  if (businessProfile) out["business_profile"] = businessProfile->toJson();
  if (!businessHours.empty()) out["business_hours"] = listJson(businessHours);
  putText(out, "voice", voice);
  putText(out, "locale", locale);
  putText(out, "ai_model", aiModel);
  putText(out, "greeting", greeting);
  putText(out, "persona", persona);
  putText(out, "tone", tone);
  putText(out, "objective", objective);
  // An empty list produces no key, so an agent with no entries sends no "knowledge_base" rather
  // than []. The same holds for the hours, services, employees and server selections.
  if (!knowledgeBase.empty()) out["knowledge_base"] = listJson(knowledgeBase);
  if (!serviceCatalog.empty()) out["service_catalog"] = listJson(serviceCatalog);
  if (!employees.empty()) out["employees"] = listJson(employees);
  // Presence of the optional decides, not its content: constraints with empty lists, a limit of 0
  // and no kept members still go out as {}.
  if (constraints) out["constraints"] = constraints->toJson();
  if (escalationRules) out["escalation_rules"] = escalationRules->toJson();
  if (toolSelection) out["tool_selection"] = toolSelection->toJson();
  if (!mcpServerSelections.empty()) out["mcp_server_selections"] = listJson(mcpServerSelections);
  if (routing) out["routing"] = routing->toJson();
  if (outcomeWiring) out["outcome_wiring"] = outcomeWiring->toJson();
  if (calendarBindings) out["calendar_bindings"] = calendarBindings->toJson();
  // Written whenever it is set, so an explicit false is sent, while an unset value leaves the key
  // out.
  if (recordCalls) out["record_calls"] = *recordCalls;
  // Runs last so that the typed fields win: a kept member is added only if no key of that name has
  // been written.
  if (unknownMembers.is_object()) {
    for (const auto& [name, value] : unknownMembers.items()) {
      if (!out.contains(name)) out[name] = value;
    }
  }
  return out;
}

}  // namespace velmora::receptionist
