/*
 * Reads job templates from JSON and builds the JSON bodies that describe them.
 * JobTemplate::fromJson is the root and passes nested objects down to the records for targets,
 * mission, scheduling, follow-up actions and chaining. The helpers at the top set the common
 * rules: readers supply a fallback or leave a member unset when it is absent, and writers leave
 * out what is unset, empty or false. JobTemplate::toJson relies on those rules to give a compact
 * body, and toUpdateJson starts from that body and puts back a few keys that must be there even
 * when empty. The records hold plain values and share no state.
 */
#include "clientcore/core/models/job_template.h"

#include <limits>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/record_json_readers.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora {
namespace {

using engine::JsonReader;
using nlohmann::json;
using Names = JsonReader::Names;

// Callers go straight on to read members afterwards, so this works as a guard only because fail
// does not return.
void requireObject(const JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

std::optional<std::string> text(const JsonReader& in, Names names) { return in.optional<std::string>(names); }
std::string textOr(const JsonReader& in, Names names, std::string fallback) {
  return in.optionalOr<std::string>(names, std::move(fallback));
}
// An absent flag and a false one look the same to the caller. Where the difference matters, as for
// allow_multiple in TargetSchema, the optional is read directly.
bool flag(const JsonReader& in, Names names) { return in.optionalOr<bool>(names, false); }
// An absent list and [] both give an empty vector, which fits putNonEmpty: it leaves out the key
// in both cases.
std::vector<std::string> texts(const JsonReader& in, Names names) {
  return in.optionalOr<std::vector<std::string>>(names, {});
}

// A whole number as JSON writes one: 3.0 is a fractional number here, and fails.
std::optional<std::int64_t> integer(const JsonReader& in, Names names) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  if (!value) return std::nullopt;
  const json& raw = value->raw();
  // A stored unsigned value may exceed int64 and would wrap to a negative number when converted,
  // so it is compared first: 9223372036854775807 passes and 9223372036854775808 fails. Signed
  // values need no such test because nlohmann already holds them as int64.
  const bool fits =
      raw.is_number_integer() &&
      (!raw.is_number_unsigned() ||
       raw.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!fits) value->fail(std::string("expected an integer, found ") + engine::detail::jsonTypeName(raw));
  return raw.get<std::int64_t>();
}

// Absent gives nullopt, an object is converted, and any other kind of value fails the read; a
// malformed nested record is never quietly treated as missing.
template <typename Record>
std::optional<Record> record(const JsonReader& in, Names names) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  if (!value) return std::nullopt;
  requireObject(*value);
  return Record::fromJson(*value);
}

// Returns the reader and not the elements, so that records and objectElements can share the list
// check and still differ in how they treat each element.
std::optional<JsonReader> listOf(const JsonReader& in, Names names) {
  std::optional<JsonReader> value = in.optional<JsonReader>(names);
  if (value && !value->isArray())
    value->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(value->raw()));
  return value;
}

// Every element an object; anything else fails the read.
template <typename Record>
std::vector<Record> records(const JsonReader& in, Names names) {
  std::vector<Record> out;
  const std::optional<JsonReader> value = listOf(in, names);
  if (!value) return out;
  for (const JsonReader& element : value->elements()) {
    requireObject(element);
    out.push_back(Record::fromJson(element));
  }
  return out;
}

// The object elements; the others are skipped.
template <typename Record>
std::vector<Record> objectElements(const JsonReader& in, std::string_view name) {
  std::vector<Record> out;
  // The leniency covers the elements only. A value that is present but is no list still fails,
  // through listOf.
  const std::optional<JsonReader> value = listOf(in, {name});
  if (!value) return out;
  for (const JsonReader& element : value->elements()) {
    if (element.isObject()) out.push_back(Record::fromJson(element));
  }
  return out;
}

// Strings are taken as they are because dump() would put quotes around them. Other values become
// their JSON text: 5 gives "5", true gives "true" and null gives "null".
std::string textForm(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// An object's entries in their text forms; any other value is no map, and no failure.
std::optional<TextMap> lenientTextMap(const JsonReader& in, Names names) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  // The object test comes before the loop so that a list or a number means "no map" here and does
  // not fail the read. An empty object does give a map, with no entries.
  if (!value || !value->isObject()) return std::nullopt;
  TextMap out;
  for (const auto& [key, item] : value->raw().items()) out[key] = textForm(item);
  return out;
}

// Blank text counts as missing: "  job " gives "job", while a string of spaces gives nullopt. That
// lets callers add a fallback with value_or that also covers blank input.
std::optional<std::string> trimmedOrUnset(const JsonReader& in, std::string_view name) {
  std::optional<std::string> value = in.optional<std::string>(name);
  if (!value) return std::nullopt;
  std::string trimmed = utils::trimmedCopy(*value);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Turns the parser's FormatError into a failure of the reader, so that a bad date is raised in the
// same way as other bad members. No return follows the handler, as fail does not come back.
std::optional<utils::UtcInstant> timeOpt(const JsonReader& in, Names names) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  try {
    return record_json::parseDateTimeOpt(value);
  } catch (const FormatError&) {
    value->fail("expected an ISO 8601 date-time");
  }
}

// The counterpart for members that are not optional. The reader is handed on even when it is
// empty, so what an absent time yields is decided by parseDateTime and not here.
utils::UtcInstant time(const JsonReader& in, Names names) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  try {
    return record_json::parseDateTime(value);
  } catch (const FormatError&) {
    value->fail("expected an ISO 8601 date-time");
  }
}

// Tests only whether the value is set: an optional holding "" is still written as "".
// JobTemplate::toJson therefore has its own test for the two AI members.
void putWhenSet(json& out, const char* key, const std::optional<std::string>& value) {
  if (value) out[key] = *value;
}
// Zero is a value like any other here, so a max_retries of 0 is written and stays distinct from no
// setting.
void putWhenSet(json& out, const char* key, const std::optional<std::int64_t>& value) {
  if (value) out[key] = *value;
}
void putNonEmpty(json& out, const char* key, const std::vector<std::string>& value) {
  if (!value.empty()) out[key] = value;
}
// Leaving out false loses nothing on the way back, since `flag` reads a missing key as false.
void putTrue(json& out, const char* key, bool value) {
  if (value) out[key] = true;
}
// A record that is set but empty is written as {}, so its presence is kept. Lists differ:
// putRecords drops an empty one.
template <typename Record>
void putRecord(json& out, const char* key, const std::optional<Record>& value) {
  if (value) out[key] = value->toJson();
}
template <typename Record>
void putRecords(json& out, const char* key, const std::vector<Record>& value) {
  if (value.empty()) return;
  json list = json::array();
  for (const Record& one : value) list.push_back(one.toJson());
  out[key] = std::move(list);
}

}  // namespace

// The initializers are matched to the members by position, as in the other braced returns below,
// so a reordered member in the header needs the same change here.
TargetField TargetField::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"key", "Key"}, ""),
          text(in, {"label", "Label"}),
          text(in, {"type", "Type"}),
          flag(in, {"required", "Required"}),
          text(in, {"placeholder", "Placeholder"}),
          text(in, {"validation", "Validation"})};
}

json TargetField::toJson() const {
  // The key is written unconditionally, even if empty, because it is what names the field; the
  // rest is optional detail.
  json out{{"key", key}};
  putWhenSet(out, "label", label);
  putWhenSet(out, "type", type);
  putTrue(out, "required", required);
  putWhenSet(out, "placeholder", placeholder);
  putWhenSet(out, "validation", validation);
  return out;
}

TargetSchema TargetSchema::fromJson(const JsonReader& in) {
  requireObject(in);
  return {records<TargetField>(in, {"fields", "Fields"}),
          in.optional<bool>({"allow_multiple", "AllowMultiple"}), integer(in, {"min_targets", "MinTargets"}),
          integer(in, {"max_targets", "MaxTargets"}), text(in, {"default_target_type", "DefaultTargetType"})};
}

json TargetSchema::toJson() const {
  json out = json::object();
  putRecords(out, "fields", fields);
  // Written whenever it is set, so an explicit false goes out as false. putTrue would have dropped
  // it and merged two of the three states: unset, false and true.
  if (allowMultiple) out["allow_multiple"] = *allowMultiple;
  putWhenSet(out, "min_targets", minTargets);
  putWhenSet(out, "max_targets", maxTargets);
  putWhenSet(out, "default_target_type", defaultTargetType);
  return out;
}

// Strict and lenient reading meet here: static_info of the wrong type is ignored and its values
// are turned into text, while a wrong element in data_to_collect or questions fails the read.
MissionTemplate MissionTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"objective", "Objective"}),
          text(in, {"context", "Context"}),
          text(in, {"tone", "Tone"}),
          text(in, {"persona", "Persona"}),
          lenientTextMap(in, {"static_info", "StaticInfo"}),
          texts(in, {"dynamic_info_keys", "DynamicInfoKeys"}),
          records<DataFieldTemplate>(in, {"data_to_collect", "DataToCollect"}),
          records<QuestionTemplate>(in, {"questions", "Questions"})};
}

json MissionTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "objective", objective);
  putWhenSet(out, "context", context);
  putWhenSet(out, "tone", tone);
  putWhenSet(out, "persona", persona);
  // Needs both tests, as lenientTextMap returns a map that is set but empty for {}.
  if (staticInfo && !staticInfo->empty()) out["static_info"] = *staticInfo;
  putNonEmpty(out, "dynamic_info_keys", dynamicInfoKeys);
  putRecords(out, "data_to_collect", dataToCollect);
  putRecords(out, "questions", questions);
  return out;
}

SuccessCriteriaTemplate SuccessCriteriaTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"primary", "Primary"}), texts(in, {"required_data", "RequiredData"}),
          records<OutcomeTemplate>(in, {"possible_outcomes", "PossibleOutcomes"})};
}

json SuccessCriteriaTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "primary", primary);
  putNonEmpty(out, "required_data", requiredData);
  putRecords(out, "possible_outcomes", possibleOutcomes);
  return out;
}

// The start and end are kept as text; neither their format nor their order is checked at this
// point.
CallingWindow CallingWindow::fromJson(const JsonReader& in) {
  requireObject(in);
  return {texts(in, {"days", "Days"}), text(in, {"start_time", "StartTime"}),
          text(in, {"end_time", "EndTime"})};
}

json CallingWindow::toJson() const {
  json out = json::object();
  putNonEmpty(out, "days", days);
  putWhenSet(out, "start_time", startTime);
  putWhenSet(out, "end_time", endTime);
  return out;
}

RetryPolicyDefaults RetryPolicyDefaults::fromJson(const JsonReader& in) {
  requireObject(in);
  return {integer(in, {"max_retries", "MaxRetries"}),
          integer(in, {"retry_delay_minutes", "RetryDelayMinutes"}), texts(in, {"retry_on", "RetryOn"})};
}

// Only unset numbers are left out, so a policy of 0 retries is written as such and not lost.
json RetryPolicyDefaults::toJson() const {
  json out = json::object();
  putWhenSet(out, "max_retries", maxRetries);
  putWhenSet(out, "retry_delay_minutes", retryDelayMinutes);
  putNonEmpty(out, "retry_on", retryOn);
  return out;
}

SchedulingDefaults SchedulingDefaults::fromJson(const JsonReader& in) {
  requireObject(in);
  return {records<CallingWindow>(in, {"calling_windows", "CallingWindows"}),
          record<RetryPolicyDefaults>(in, {"retry_policy", "RetryPolicy"})};
}

// With no windows and no policy the result is {}, since the object is created before anything is
// added to it.
json SchedulingDefaults::toJson() const {
  json out = json::object();
  putRecords(out, "calling_windows", callingWindows);
  putRecord(out, "retry_policy", retryPolicy);
  return out;
}

// Despite its name, use_collected_datetime is read as text and not as a flag. The members of this
// record and of the two after it have only a snake_case spelling.
CalendarEventConfigTemplate CalendarEventConfigTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {flag(in, {"enabled"}), text(in, {"title_template"}), text(in, {"use_collected_datetime"})};
}

json CalendarEventConfigTemplate::toJson() const {
  json out = json::object();
  putTrue(out, "enabled", enabled);
  putWhenSet(out, "title_template", titleTemplate);
  putWhenSet(out, "use_collected_datetime", useCollectedDatetime);
  return out;
}

NotificationConfigTemplate NotificationConfigTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {texts(in, {"channels"}), texts(in, {"on_outcomes"})};
}

json NotificationConfigTemplate::toJson() const {
  json out = json::object();
  putNonEmpty(out, "channels", channels);
  putNonEmpty(out, "on_outcomes", onOutcomes);
  return out;
}

WebhookConfigTemplate WebhookConfigTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"url"}), flag(in, {"include_transcript"})};
}

json WebhookConfigTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "url", url);
  putTrue(out, "include_transcript", includeTranscript);
  return out;
}

// The three actions are independent: each is unset when its key is absent, and toJson writes just
// those that are set.
PostCallActionsTemplate PostCallActionsTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {record<CalendarEventConfigTemplate>(in, {"create_calendar_event"}),
          record<NotificationConfigTemplate>(in, {"send_notification"}),
          record<WebhookConfigTemplate>(in, {"trigger_webhook"})};
}

json PostCallActionsTemplate::toJson() const {
  json out = json::object();
  putRecord(out, "create_calendar_event", createCalendarEvent);
  putRecord(out, "send_notification", sendNotification);
  putRecord(out, "trigger_webhook", triggerWebhook);
  return out;
}

BatchSettingsTemplate BatchSettingsTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {integer(in, {"max_concurrent", "MaxConcurrent"}),
          integer(in, {"delay_between_ms", "DelayBetweenMs"}),
          flag(in, {"aggregate_results", "AggregateResults"})};
}

json BatchSettingsTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "max_concurrent", maxConcurrent);
  putWhenSet(out, "delay_between_ms", delayBetweenMs);
  putTrue(out, "aggregate_results", aggregateResults);
  return out;
}

// The batch settings are optional on their own, so a chain may carry a type and an attempt limit
// without them.
ChainConfigTemplate ChainConfigTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"type", "Type"}),
          integer(in, {"max_attempts_before_failure", "MaxAttemptsBeforeFailure"}),
          record<BatchSettingsTemplate>(in, {"batch_settings", "BatchSettings"})};
}

json ChainConfigTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "type", type);
  putWhenSet(out, "max_attempts_before_failure", maxAttemptsBeforeFailure);
  putRecord(out, "batch_settings", batchSettings);
  return out;
}

JobTemplateVariable JobTemplateVariable::fromJson(const JsonReader& in) {
  requireObject(in);
  JobTemplateVariable out;
  // The key is trimmed but may end up empty. It is not rejected here; JobTemplate::fromJson drops
  // such variables after reading them.
  out.key = utils::trimmedCopy(in.optionalOr<std::string>("key", ""));
  out.label = trimmedOrUnset(in, "label");
  out.description = trimmedOrUnset(in, "description");
  out.example = trimmedOrUnset(in, "example");
  // A missing source and a blank one both become "job", because trimmedOrUnset reports the two
  // alike.
  out.source = trimmedOrUnset(in, "source").value_or("job");
  out.optional = in.optionalOr<bool>("optional", false);
  return out;
}

JobTemplate JobTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  JobTemplate out;
  out.templateId = textOr(in, {"template_id", "TemplateId"}, "");
  out.name = text(in, {"name", "Name"});
  out.description = text(in, {"description", "Description"});
  out.icon = text(in, {"icon", "Icon"});
  out.category = text(in, {"category", "Category"});
  out.isSystem = flag(in, {"is_system", "IsSystem"});
  out.targetSchema = record<TargetSchema>(in, {"target_schema", "TargetSchema"});
  out.missionTemplate = record<MissionTemplate>(in, {"mission_template", "MissionTemplate"});
  out.successCriteriaTemplate =
      record<SuccessCriteriaTemplate>(in, {"success_criteria_template", "SuccessCriteriaTemplate"});
  out.constraintsTemplate = record<ConstraintsTemplate>(in, {"constraints_template", "ConstraintsTemplate"});
  out.schedulingDefaults = record<SchedulingDefaults>(in, {"scheduling_defaults", "SchedulingDefaults"});
  out.postCallActionsTemplate =
      record<PostCallActionsTemplate>(in, {"post_call_actions_template", "PostCallActionsTemplate"});
  out.chainConfig = record<ChainConfigTemplate>(in, {"chain_config", "ChainConfig"});
  out.usageCount = integer(in, {"usage_count", "UsageCount"});
  // The creation time goes through `time` and the update time through `timeOpt`, so only the
  // latter can be left unset.
  out.createdAt = time(in, {"created_at", "CreatedAt"});
  out.updatedAt = timeOpt(in, {"updated_at", "UpdatedAt"});
  out.tags = texts(in, {"tags", "Tags"});
  out.aiModel = text(in, {"ai_model", "AIModel"});
  out.aiVoice = text(in, {"ai_voice", "AIVoice"});
  out.mcpServerSelections = objectElements<MCPServerSelection>(in, "mcp_server_selections");
  // The vector returned by objectElements lives until the loop ends, so its elements can be moved
  // out one by one. A variable with the key " city " is kept as "city", and one whose key is blank
  // is left out. Repeated keys are all kept, in their order in the list.
  for (JobTemplateVariable& variable : objectElements<JobTemplateVariable>(in, "variables")) {
    if (!variable.key.empty()) out.variables.push_back(std::move(variable));
  }
  return out;
}

// The id, the system flag, the usage count, both times and the variables are not written, so
// reading the result back does not give an equal template.
json JobTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "name", name);
  putWhenSet(out, "description", description);
  putWhenSet(out, "icon", icon);
  putWhenSet(out, "category", category);
  putRecord(out, "target_schema", targetSchema);
  putRecord(out, "mission_template", missionTemplate);
  putRecord(out, "success_criteria_template", successCriteriaTemplate);
  putRecord(out, "constraints_template", constraintsTemplate);
  putRecord(out, "scheduling_defaults", schedulingDefaults);
  putRecord(out, "post_call_actions_template", postCallActionsTemplate);
  putRecord(out, "chain_config", chainConfig);
  putNonEmpty(out, "tags", tags);
  // Tested by hand because putWhenSet would write an empty string, and here an empty model or
  // voice is to look the same as none.
  if (aiModel && !aiModel->empty()) out["ai_model"] = *aiModel;
  if (aiVoice && !aiVoice->empty()) out["ai_voice"] = *aiVoice;
  putRecords(out, "mcp_server_selections", mcpServerSelections);
  return out;
}

// Runs toJson first and then overwrites three keys, so a new member added to toJson is included
// here too. For an unset model, an unset voice and no selections it gives "", "" and [], where
// toJson leaves out all three keys. An emptied member is thereby stated in the body.
json JobTemplate::toUpdateJson() const {
  json out = toJson();
  out["ai_model"] = aiModel.value_or("");
  out["ai_voice"] = aiVoice.value_or("");
  json selections = json::array();
  for (const MCPServerSelection& selection : mcpServerSelections) selections.push_back(selection.toJson());
  out["mcp_server_selections"] = std::move(selections);
  return out;
}

// Changes just the name and the system flag. The copy keeps the id, usage count and times of the
// source, but toJson does not write those, so they do not reach a body built from the copy.
JobTemplate JobTemplate::copyWith(std::string newName) const {
  JobTemplate copy = *this;
  copy.name = std::move(newName);
  copy.isSystem = false;
  return copy;
}

// Compares exactly, so case counts and a key with outer spaces finds nothing, the keys read by
// fromJson being trimmed. The first of several equal keys wins. The caller gets a copy, and
// changing it leaves the template as it is.
std::optional<JobTemplateVariable> JobTemplate::variable(std::string_view key) const {
  for (const JobTemplateVariable& one : variables) {
    if (one.key == key) return one;
  }
  return std::nullopt;
}

}  // namespace velmora
