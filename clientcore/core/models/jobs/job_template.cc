#include "clientcore/core/models/jobs/job_template.h"

#include <limits>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/jobs/record_members.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora {
namespace {

using engine::JsonReader;
using nlohmann::json;

using namespace record_members;

std::optional<std::string> trimmedOrUnset(const JsonReader& in, std::string_view name) {
  std::optional<std::string> value = in.optional<std::string>(name);
  if (!value) return std::nullopt;
  std::string trimmed = utils::trimmedCopy(*value);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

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
  return {recordListOr<TargetField>(in, {"fields", "Fields"}),
          in.optional<bool>({"allow_multiple", "AllowMultiple"}),
          wholeNumber(in, {"min_targets", "MinTargets"}), wholeNumber(in, {"max_targets", "MaxTargets"}),
          text(in, {"default_target_type", "DefaultTargetType"})};
}

json TargetSchema::toJson() const {
  json out = json::object();
  putRecords(out, "fields", fields);
  if (allowMultiple) out["allow_multiple"] = *allowMultiple;
  putWhenSet(out, "min_targets", minTargets);
  putWhenSet(out, "max_targets", maxTargets);
  putWhenSet(out, "default_target_type", defaultTargetType);
  return out;
}

MissionTemplate MissionTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"objective", "Objective"}),
          text(in, {"context", "Context"}),
          text(in, {"tone", "Tone"}),
          text(in, {"persona", "Persona"}),
          lenientTextMap(in, {"static_info", "StaticInfo"}),
          textListOr(in, {"dynamic_info_keys", "DynamicInfoKeys"}),
          recordListOr<DataFieldTemplate>(in, {"data_to_collect", "DataToCollect"}),
          recordListOr<QuestionTemplate>(in, {"questions", "Questions"})};
}

json MissionTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "objective", objective);
  putWhenSet(out, "context", context);
  putWhenSet(out, "tone", tone);
  putWhenSet(out, "persona", persona);
  if (staticInfo && !staticInfo->empty()) out["static_info"] = *staticInfo;
  putNonEmpty(out, "dynamic_info_keys", dynamicInfoKeys);
  putRecords(out, "data_to_collect", dataToCollect);
  putRecords(out, "questions", questions);
  return out;
}

SuccessCriteriaTemplate SuccessCriteriaTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"primary", "Primary"}), textListOr(in, {"required_data", "RequiredData"}),
          recordListOr<OutcomeTemplate>(in, {"possible_outcomes", "PossibleOutcomes"})};
}

json SuccessCriteriaTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "primary", primary);
  putNonEmpty(out, "required_data", requiredData);
  putRecords(out, "possible_outcomes", possibleOutcomes);
  return out;
}

CallingWindow CallingWindow::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textListOr(in, {"days", "Days"}), text(in, {"start_time", "StartTime"}),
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
  return {wholeNumber(in, {"max_retries", "MaxRetries"}),
          wholeNumber(in, {"retry_delay_minutes", "RetryDelayMinutes"}),
          textListOr(in, {"retry_on", "RetryOn"})};
}

json RetryPolicyDefaults::toJson() const {
  json out = json::object();
  putWhenSet(out, "max_retries", maxRetries);
  putWhenSet(out, "retry_delay_minutes", retryDelayMinutes);
  putNonEmpty(out, "retry_on", retryOn);
  return out;
}

SchedulingDefaults SchedulingDefaults::fromJson(const JsonReader& in) {
  requireObject(in);
  return {recordListOr<CallingWindow>(in, {"calling_windows", "CallingWindows"}),
          record<RetryPolicyDefaults>(in, {"retry_policy", "RetryPolicy"})};
}

json SchedulingDefaults::toJson() const {
  json out = json::object();
  putRecords(out, "calling_windows", callingWindows);
  putRecord(out, "retry_policy", retryPolicy);
  return out;
}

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
  return {textListOr(in, {"channels"}), textListOr(in, {"on_outcomes"})};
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
  return {wholeNumber(in, {"max_concurrent", "MaxConcurrent"}),
          wholeNumber(in, {"delay_between_ms", "DelayBetweenMs"}),
          flag(in, {"aggregate_results", "AggregateResults"})};
}

json BatchSettingsTemplate::toJson() const {
  json out = json::object();
  putWhenSet(out, "max_concurrent", maxConcurrent);
  putWhenSet(out, "delay_between_ms", delayBetweenMs);
  putTrue(out, "aggregate_results", aggregateResults);
  return out;
}

ChainConfigTemplate ChainConfigTemplate::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"type", "Type"}),
          wholeNumber(in, {"max_attempts_before_failure", "MaxAttemptsBeforeFailure"}),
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
  out.key = utils::trimmedCopy(in.optionalOr<std::string>("key", ""));
  out.label = trimmedOrUnset(in, "label");
  out.description = trimmedOrUnset(in, "description");
  out.example = trimmedOrUnset(in, "example");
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
  out.usageCount = wholeNumber(in, {"usage_count", "UsageCount"});
  out.createdAt = time(in, {"created_at", "CreatedAt"});
  out.updatedAt = timeOpt(in, {"updated_at", "UpdatedAt"});
  out.tags = textListOr(in, {"tags", "Tags"});
  out.aiModel = text(in, {"ai_model", "AIModel"});
  out.aiVoice = text(in, {"ai_voice", "AIVoice"});
  out.mcpServerSelections = objectElements<MCPServerSelection>(in, "mcp_server_selections");
  for (JobTemplateVariable& variable : objectElements<JobTemplateVariable>(in, "variables")) {
    if (!variable.key.empty()) out.variables.push_back(std::move(variable));
  }
  return out;
}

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
  if (aiModel && !aiModel->empty()) out["ai_model"] = *aiModel;
  if (aiVoice && !aiVoice->empty()) out["ai_voice"] = *aiVoice;
  putRecords(out, "mcp_server_selections", mcpServerSelections);
  return out;
}

json JobTemplate::toUpdateJson() const {
  json out = toJson();
  out["ai_model"] = aiModel.value_or("");
  out["ai_voice"] = aiVoice.value_or("");
  json selections = json::array();
  for (const MCPServerSelection& selection : mcpServerSelections) selections.push_back(selection.toJson());
  out["mcp_server_selections"] = std::move(selections);
  return out;
}

JobTemplate JobTemplate::copyWith(std::string newName) const {
  JobTemplate copy = *this;
  copy.name = std::move(newName);
  copy.isSystem = false;
  return copy;
}

std::optional<JobTemplateVariable> JobTemplate::variable(std::string_view key) const {
  for (const JobTemplateVariable& one : variables) {
    if (one.key == key) return one;
  }
  return std::nullopt;
}

}  // namespace velmora
