#include "clientcore/core/models/jobs/job_mission.h"

#include "clientcore/core/models/jobs/record_members.h"

namespace velmora {

using engine::JsonReader;

using namespace record_members;

ExtractionExample ExtractionExample::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"input", "Input"}, ""), textOr(in, {"output", "Output"}, "")};
}

nlohmann::json ExtractionExample::toJson() const { return {{"input", input}, {"output", output}}; }

ExtractionHints ExtractionHints::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textList(in, {"patterns", "Patterns"}), textList(in, {"synonyms", "Synonyms"}),
          recordList<ExtractionExample>(in, {"examples", "Examples"}),
          text(in, {"normalize_to", "NormalizeTo"})};
}

nlohmann::json ExtractionHints::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putNonEmpty(out, "patterns", patterns);
  putNonEmpty(out, "synonyms", synonyms);
  if (examples && !examples->empty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const ExtractionExample& example : *examples) list.push_back(example.toJson());
    out["examples"] = list;
  }
  putWhenSet(out, "normalize_to", normalizeTo);
  return out;
}

VerificationConfig VerificationConfig::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"verify_speaking_to", "VerifySpeakingTo"}),
          flag(in, {"security_questions", "SecurityQuestions"})};
}

nlohmann::json VerificationConfig::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putWhenSet(out, "verify_speaking_to", verifySpeakingTo);
  putTrue(out, "security_questions", securityQuestions);
  return out;
}

JobTranscriptTurn JobTranscriptTurn::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"role", "Role"}, "ai"), textOr(in, {"text", "Text"}, ""),
          velmora::text(in, {"offset", "Offset"})};
}

JobQuestionResponse JobQuestionResponse::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"question", "Question"}, ""), text(in, {"store_as", "StoreAs"}),
          text(in, {"response", "Response"}), text(in, {"analysis", "Analysis"})};
}

JobQuestion JobQuestion::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"question", "Question"}, ""), text(in, {"purpose", "Purpose"}),
          text(in, {"follow_up", "FollowUp"}), text(in, {"store_as", "StoreAs"})};
}

nlohmann::json JobQuestion::toJson() const {
  nlohmann::json out{{"question", question}};
  putWhenSet(out, "purpose", purpose);
  putWhenSet(out, "follow_up", followUp);
  putWhenSet(out, "store_as", storeAs);
  return out;
}

JobDataField JobDataField::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"key", "Key"}, ""),
          text(in, {"description", "Description"}),
          text(in, {"type", "Type"}),
          textList(in, {"enum_values", "EnumValues"}),
          flag(in, {"required", "Required"}),
          flag(in, {"ask_directly", "AskDirectly"}),
          record<ExtractionHints>(in, {"extraction_hints", "ExtractionHints"})};
}

nlohmann::json JobDataField::toJson() const {
  nlohmann::json out{{"key", key}};
  putWhenSet(out, "description", description);
  putWhenSet(out, "type", type);
  putNonEmpty(out, "enum_values", enumValues);
  putTrue(out, "required", required);
  putTrue(out, "ask_directly", askDirectly);
  if (extractionHints) out["extraction_hints"] = extractionHints->toJson();
  return out;
}

JobOutcome JobOutcome::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"outcome", "Outcome"}, ""), text(in, {"description", "Description"}),
          flag(in, {"is_success", "IsSuccess"}), text(in, {"next_action", "NextAction"})};
}

nlohmann::json JobOutcome::toJson() const {
  nlohmann::json out{{"outcome", outcome}};
  putWhenSet(out, "description", description);
  putTrue(out, "is_success", isSuccess);
  putWhenSet(out, "next_action", nextAction);
  return out;
}

JobMission JobMission::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"objective", "Objective"}),
          text(in, {"context", "Context"}),
          text(in, {"tone", "Tone"}),
          text(in, {"persona", "Persona"}),
          textMap(in, {"user_info_to_share", "UserInfoToShare"}),
          recordList<JobDataField>(in, {"data_to_collect", "DataToCollect"}),
          recordList<JobQuestion>(in, {"questions", "Questions"})};
}

JobSuccessCriteria JobSuccessCriteria::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"primary", "Primary"}), textList(in, {"required_data", "RequiredData"}),
          recordList<JobOutcome>(in, {"possible_outcomes", "PossibleOutcomes"})};
}

JobConstraints JobConstraints::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textList(in, {"do_not_share", "DoNotShare"}), textList(in, {"do_not_discuss", "DoNotDiscuss"}),
          in.optional<std::int64_t>({"max_duration_seconds", "MaxDurationSeconds"}),
          record<VerificationConfig>(in, {"verification_required", "VerificationRequired"})};
}

nlohmann::json JobConstraints::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putNonEmpty(out, "do_not_share", doNotShare);
  putNonEmpty(out, "do_not_discuss", doNotDiscuss);
  if (maxDurationSeconds && *maxDurationSeconds > 0) out["max_duration_seconds"] = *maxDurationSeconds;
  if (verificationRequired) out["verification_required"] = verificationRequired->toJson();
  return out;
}

JobRetryPolicy JobRetryPolicy::fromJson(const JsonReader& in) {
  requireObject(in);
  return {in.optional<std::int64_t>({"max_retries", "MaxRetries"}),
          in.optional<std::int64_t>({"retry_delay_minutes", "RetryDelayMinutes"}),
          textList(in, {"retry_on", "RetryOn"})};
}

JobScheduling JobScheduling::fromJson(const JsonReader& in) {
  requireObject(in);
  return {timeOpt(in, {"start_at", "StartAt"}), timeOpt(in, {"end_at", "EndBy"}),
          text(in, {"timezone", "Timezone"}), record<JobRetryPolicy>(in, {"retry_policy", "RetryPolicy"}),
          flag(in, {"ignore_calling_window", "IgnoreCallingWindow"})};
}

JobExecutionConfig JobExecutionConfig::fromJson(const JsonReader& in) {
  requireObject(in);
  return {in.optional<std::int64_t>({"max_concurrent", "MaxConcurrent"}),
          in.optional<std::int64_t>({"delay_between_ms", "DelayBetweenMs"}),
          textList(in, {"stop_on_outcomes", "StopOnOutcomes"}),
          textList(in, {"continue_on_outcomes", "ContinueOnOutcomes"})};
}

WebhookConfig WebhookConfig::fromJson(const JsonReader& in) {
  requireObject(in);
  return {text(in, {"url"}), flag(in, {"include_transcript"})};
}

nlohmann::json WebhookConfig::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putWhenSet(out, "url", url);
  putTrue(out, "include_transcript", includeTranscript);
  return out;
}

OnEachTargetCompleteActions OnEachTargetCompleteActions::fromJson(const JsonReader& in) {
  requireObject(in);
  return {flag(in, {"notify_immediately"}), textList(in, {"notification_filter"})};
}

nlohmann::json OnEachTargetCompleteActions::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putTrue(out, "notify_immediately", notifyImmediately);
  putNonEmpty(out, "notification_filter", notificationFilter);
  return out;
}

OnAllCompleteActions OnAllCompleteActions::fromJson(const JsonReader& in) {
  requireObject(in);
  return {flag(in, {"send_summary_report"}), text(in, {"report_format"}), text(in, {"report_email"}),
          record<WebhookConfig>(in, {"trigger_webhook"})};
}

nlohmann::json OnAllCompleteActions::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putTrue(out, "send_summary_report", sendSummaryReport);
  putWhenSet(out, "report_format", reportFormat);
  putWhenSet(out, "report_email", reportEmail);
  if (triggerWebhook) out["trigger_webhook"] = triggerWebhook->toJson();
  return out;
}

JobPostJobActions JobPostJobActions::fromJson(const JsonReader& in) {
  requireObject(in);
  return {record<OnAllCompleteActions>(in, {"on_all_complete"}),
          record<OnEachTargetCompleteActions>(in, {"on_each_target_complete"}),
          flag(in, {"create_calendar_events", "CreateCalendarEvents"})};
}

nlohmann::json JobPostJobActions::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  if (onAllComplete) out["on_all_complete"] = onAllComplete->toJson();
  if (onEachTargetComplete) out["on_each_target_complete"] = onEachTargetComplete->toJson();
  putTrue(out, "create_calendar_events", createCalendarEvents);
  return out;
}

}  // namespace velmora
