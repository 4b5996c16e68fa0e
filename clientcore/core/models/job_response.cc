/*
 * Turns the JSON of a job into typed records and writes some of those records back as JSON.
 * JobResponse::fromJson is the root: it reads its own members and hands nested objects to the
 * fromJson of the mission, the targets, the aggregate results and so on, which go further down,
 * for example from a target to its attempts and from its result to the transcript turns. Each
 * fromJson first insists on an object and then looks members up by name, many of them under both a
 * snake_case and a PascalCase spelling. The toJson methods write snake_case keys only. Nothing is
 * shared between calls: a record is built from the reader it is given and from nothing else.
 */
#include "clientcore/core/models/job_response.h"

#include <algorithm>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/record_members.h"

namespace velmora {
namespace {

using engine::JsonReader;

using namespace record_members;

// Leaves the conversion wholly to the reader and adds no check of its own, unlike the function of
// the same name in job_template.cc, which looks at how the number is stored first.
std::optional<std::int64_t> integer(const JsonReader& in, Names names) {
  return in.optional<std::int64_t>(names);
}

// The first of the names whose value is not absent or null.
const nlohmann::json* rawOf(const JsonReader& in, Names names) {
  // Order matters: with {"cost_pending", "CostPending"} the second spelling is looked at only when
  // the first is absent or null. A first value of the wrong type still wins, so callers have to
  // judge the type themselves.
  for (std::string_view name : names) {
    const auto found = in.raw().find(std::string(name));
    // The pointer leads into the reader's own JSON, so it must not outlive that document.
    if (found != in.raw().end() && !found->is_null()) return &*found;
  }
  return nullptr;
}

// A flag that holds for any value but JSON false.
bool anythingButFalse(const JsonReader& in, Names names) {
  const nlohmann::json* value = rawOf(in, names);
  // Absent and null give false, as rawOf returns no value for them. Everything else but a literal
  // false gives true, so 0, "" and even the string "false" all count as set.
  return value && !(value->is_boolean() && !value->get<bool>());
}

// A map of whole numbers, each value read by `count`.
template <typename Count>
std::optional<std::vector<std::pair<std::string, std::int64_t>>> counts(const JsonReader& in, Names names,
                                                                        Count count) {
  // An absent map stays distinct from an empty one: no key gives nullopt, while {} gives a vector
  // with no entries.
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  if (!value) return std::nullopt;
  requireObject(*value);
  std::vector<std::pair<std::string, std::int64_t>> out;
  // Only the key is taken from the iteration. The value is fetched again through member() so that
  // `count` receives a reader, on which it can call fail, and not bare JSON.
  for (const auto& [key, item] : value->raw().items()) {
    (void)item;
    out.emplace_back(key, count(value->member(key)));
  }
  return out;
}

}  // namespace

ExtractionExample ExtractionExample::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"input", "Input"}, ""), textOr(in, {"output", "Output"}, "")};
}

// Both keys are written even when their strings are empty, so an example always has the same
// shape.
nlohmann::json ExtractionExample::toJson() const { return {{"input", input}, {"output", output}}; }

// The braces fill the record by position, here and in the other fromJson methods that return a
// braced list. The order must follow the member declarations in the header: two neighbours of the
// same type, such as patterns and synonyms, could be swapped without a compile error.
ExtractionHints ExtractionHints::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textList(in, {"patterns", "Patterns"}), textList(in, {"synonyms", "Synonyms"}),
          recordList<ExtractionExample>(in, {"examples", "Examples"}),
          text(in, {"normalize_to", "NormalizeTo"})};
}

nlohmann::json ExtractionHints::toJson() const {
  // Starting from an explicit object matters because a default nlohmann value is null. With no
  // member to write, the result is then {} and not null, which fromJson would reject through
  // requireObject.
  nlohmann::json out = nlohmann::json::object();
  putNonEmpty(out, "patterns", patterns);
  putNonEmpty(out, "synonyms", synonyms);
  // An unset list and an empty one are both left out, so a list read as [] does not come back when
  // the record is written.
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
  // The qualification makes lookup skip the class scope, where a member called `text` would hide
  // the helper function. A turn without a role is taken to be spoken by "ai".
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

// The question itself is written in any case, even when empty; the other members appear only if
// there is something to say.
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
  // Presence is what counts: hints that are set but hold nothing are written as {}, so a reader of
  // the output can still tell them from no hints.
  if (extractionHints) out["extraction_hints"] = extractionHints->toJson();
  return out;
}

JobOutcome JobOutcome::fromJson(const JsonReader& in) {
  requireObject(in);
  return {textOr(in, {"outcome", "Outcome"}, ""), text(in, {"description", "Description"}),
          flag(in, {"is_success", "IsSuccess"}), text(in, {"next_action", "NextAction"})};
}

// The outcome name is the one key that is always there, matching fromJson, which falls back to ""
// when it is missing.
nlohmann::json JobOutcome::toJson() const {
  nlohmann::json out{{"outcome", outcome}};
  putWhenSet(out, "description", description);
  putTrue(out, "is_success", isSuccess);
  putWhenSet(out, "next_action", nextAction);
  return out;
}

// Besides plain texts, this pulls in two lists of records, so a mission read here carries its data
// fields with their extraction hints, and its questions, fully converted.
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
          integer(in, {"max_duration_seconds", "MaxDurationSeconds"}),
          record<VerificationConfig>(in, {"verification_required", "VerificationRequired"})};
}

nlohmann::json JobConstraints::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  putNonEmpty(out, "do_not_share", doNotShare);
  putNonEmpty(out, "do_not_discuss", doNotDiscuss);
  // Zero and negative limits are dropped on writing although fromJson takes them in: 300 is
  // written as 300, while 0 leaves the key out just as an unset limit does.
  if (maxDurationSeconds && *maxDurationSeconds > 0) out["max_duration_seconds"] = *maxDurationSeconds;
  if (verificationRequired) out["verification_required"] = verificationRequired->toJson();
  return out;
}

JobRetryPolicy JobRetryPolicy::fromJson(const JsonReader& in) {
  requireObject(in);
  return {integer(in, {"max_retries", "MaxRetries"}),
          integer(in, {"retry_delay_minutes", "RetryDelayMinutes"}), textList(in, {"retry_on", "RetryOn"})};
}

JobScheduling JobScheduling::fromJson(const JsonReader& in) {
  requireObject(in);
  return {timeOpt(in, {"start_at", "StartAt"}), timeOpt(in, {"end_at", "EndBy"}),
          text(in, {"timezone", "Timezone"}), record<JobRetryPolicy>(in, {"retry_policy", "RetryPolicy"}),
          flag(in, {"ignore_calling_window", "IgnoreCallingWindow"})};
}

// The two outcome lists are read independently and kept as sent; nothing here compares them with
// each other.
JobExecutionConfig JobExecutionConfig::fromJson(const JsonReader& in) {
  requireObject(in);
  return {integer(in, {"max_concurrent", "MaxConcurrent"}),
          integer(in, {"delay_between_ms", "DelayBetweenMs"}),
          textList(in, {"stop_on_outcomes", "StopOnOutcomes"}),
          textList(in, {"continue_on_outcomes", "ContinueOnOutcomes"})};
}

// Only the snake_case spelling is accepted from here through OnAllCompleteActions. A PascalCase
// key such as "Url" is not looked up and has no effect.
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
  // A webhook that is set is written even if its own toJson yields {}, so the choice to have one
  // survives the round trip.
  if (triggerWebhook) out["trigger_webhook"] = triggerWebhook->toJson();
  return out;
}

// The two nested action records are found under their snake_case names alone, while
// create_calendar_events also has a PascalCase form. Keep that difference in mind when adding a
// member.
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

AggregatedField AggregatedField::fromJson(const JsonReader& in) {
  requireObject(in);
  AggregatedField field;
  // A field that does not state its type is treated as "sample".
  field.type = textOr(in, {"type"}, "sample");
  // Each frequency is any JSON number, cut to its integer part.
  field.frequency = counts(in, {"frequency"}, [](const JsonReader& value) {
    // Reading as double lets fractional counts through. The cast then cuts towards zero: 3.9
    // becomes 3 and -3.9 becomes -3.
    const double n = value.get<double>();
    // Casting a double outside the range of int64 is undefined behaviour, so the limit is checked
    // before the cast. 9.2e18 lies just under the largest int64, about 9.223e18, which leaves a
    // small margin for rounding. The cast is kept from such values only because fail does not
    // return.
    if (n >= 9.2e18 || n <= -9.2e18) value.fail("expected a number in range");
    return static_cast<std::int64_t>(n);
  });
  field.min = in.optional<double>("min");
  field.max = in.optional<double>("max");
  field.avg = in.optional<double>("avg");
  // The counts fall back to 0, whereas min, max and avg stay unset when missing, so a missing
  // average cannot be mistaken for an average of 0.
  field.trueCount = in.optionalOr<std::int64_t>("true_count", 0);
  field.falseCount = in.optionalOr<std::int64_t>("false_count", 0);
  field.samples = textList(in, {"samples"});
  field.totalCount = in.optionalOr<std::int64_t>("total_count", 0);
  return field;
}

// The target counters fall back to 0, so they can be added and compared without a test. The
// duration and cost totals remain optional, which keeps "not given" apart from zero.
JobAggregateResults JobAggregateResults::fromJson(const JsonReader& in) {
  requireObject(in);
  JobAggregateResults results;
  results.totalTargets = in.optionalOr<std::int64_t>({"total_targets", "TotalTargets"}, 0);
  results.completed = in.optionalOr<std::int64_t>({"completed", "Completed"}, 0);
  results.successful = in.optionalOr<std::int64_t>({"successful", "Successful"}, 0);
  results.failed = in.optionalOr<std::int64_t>({"failed", "Failed"}, 0);
  results.pending = in.optionalOr<std::int64_t>({"pending", "Pending"}, 0);
  results.outcomes = counts(in, {"outcomes", "Outcomes"}, [](const JsonReader& value) {
    // Stricter than the frequencies of AggregatedField: nlohmann stores 3.0 as a floating-point
    // number, so it fails here, while 3 passes.
    if (!value.raw().is_number_integer()) value.fail("expected a whole number");
    return value.get<std::int64_t>();
  });
  // The vector is assigned only if the key is present, so aggregatedData keeps its initial value
  // when there is no data and becomes an empty list for {}.
  if (const std::optional<JsonReader> data = in.optional<JsonReader>({"aggregated_data", "AggregatedData"})) {
    requireObject(*data);
    std::vector<std::pair<std::string, AggregatedField>> fields;
    for (const auto& [key, item] : data->raw().items()) {
      (void)item;
      // Taking the entry through member() gives AggregatedField a reader of its own. One entry
      // that is not an object fails the whole read; it is not skipped.
      const JsonReader field = data->member(key);
      requireObject(field);
      fields.emplace_back(key, AggregatedField::fromJson(field));
    }
    results.aggregatedData = std::move(fields);
  }
  results.firstCallAt = timeOpt(in, {"first_call_at", "FirstCallAt"});
  results.lastCallAt = timeOpt(in, {"last_call_at", "LastCallAt"});
  results.totalDurationSeconds = integer(in, {"total_duration_seconds", "TotalDurationSeconds"});
  results.totalCostCents = integer(in, {"total_cost_cents", "TotalCostCents"});
  // A lenient reading: a value of an unexpected type marks the cost as pending and does not fail
  // the read.
  results.costPending = anythingButFalse(in, {"cost_pending", "CostPending"});
  // Read for their type only.
  (void)text(in, {"report_s3_key", "ReportS3Key"});
  (void)text(in, {"report_status", "ReportStatus"});
  return results;
}

JobAttempt JobAttempt::fromJson(const JsonReader& in) {
  requireObject(in);
  JobAttempt attempt;
  attempt.attemptNumber = in.optionalOr<std::int64_t>({"attempt_number", "AttemptNumber"}, 0);
  attempt.startedAt = time(in, {"started_at", "StartedAt"});
  attempt.endedAt = timeOpt(in, {"ended_at", "EndedAt"});
  attempt.durationSeconds = integer(in, {"duration_seconds", "DurationSeconds"});
  attempt.disposition = text(in, {"disposition", "Disposition"});
  attempt.callSid = text(in, {"call_sid", "CallSid"});
  // Three spellings are tried here, since the last two differ only in the case of "Id" and names
  // are matched exactly.
  attempt.conversationId = text(in, {"conversation_id", "ConversationId", "ConversationID"});
  attempt.recordingS3Key = text(in, {"recording_s3_key", "RecordingS3Key"});
  attempt.costCents = integer(in, {"cost_cents", "CostCents"});
  attempt.costPending = anythingButFalse(in, {"cost_pending", "CostPending"});
  attempt.failureReason = text(in, {"failure_reason", "FailureReason"});
  attempt.failureCode = text(in, {"failure_code", "FailureCode"});
  return attempt;
}

JobTargetResult JobTargetResult::fromJson(const JsonReader& in) {
  requireObject(in);
  JobTargetResult result;
  // The transcript has to be read before the omission mark below, because the mark is checked
  // against the number of turns.
  result.transcript = recordList<JobTranscriptTurn>(in, {"transcript", "Transcript"});
  if (const nlohmann::json* omitted = rawOf(in, {"transcript_omitted_after", "TranscriptOmittedAfter"})) {
    // Without a transcript the count is 0, so 0 is then the only mark that can be accepted.
    const std::int64_t turns = result.transcript ? static_cast<std::int64_t>(result.transcript->size()) : 0;
    if (omitted->is_number_integer()) {
      // The unsigned case is decided first because a stored value above the int64 maximum would
      // turn negative in get<std::int64_t>().
      const bool negative = omitted->is_number_unsigned() ? false : omitted->get<std::int64_t>() < 0;
      // The comparison is made in uint64 so that a huge value stays huge. With 12 turns, 12 is
      // taken and 13 is not. A mark that is negative, too large or not an integer leaves the field
      // untouched without failing the read.
      if (!negative && omitted->get<std::uint64_t>() <= static_cast<std::uint64_t>(turns))
        result.transcriptOmittedAfter = omitted->get<std::int64_t>();
    }
  }
  result.outcome = text(in, {"outcome", "Outcome"});
  if (const std::optional<JsonReader> data = in.optional<JsonReader>({"collected_data", "CollectedData"})) {
    requireObject(*data);
    // The collected data must be an object, but its values are kept as raw JSON and not checked,
    // so code that uses them has to test their types.
    result.collectedData = data->raw();
  }
  result.questionResponses = recordList<JobQuestionResponse>(in, {"question_responses", "QuestionResponses"});
  result.summary = text(in, {"summary", "Summary"});
  result.aiAnalysis = text(in, {"ai_analysis", "AIAnalysis"});
  return result;
}

JobTarget JobTarget::fromJson(const JsonReader& in) {
  requireObject(in);
  JobTarget target;
  target.targetId = textOr(in, {"target_id", "TargetId"}, "");
  target.sequence = integer(in, {"sequence", "Sequence"});
  target.phone = textOr(in, {"phone", "Phone"}, "");
  target.name = text(in, {"name", "Name"});
  target.type = text(in, {"type", "Type"});
  target.targetVariables = textMap(in, {"target_variables", "TargetVariables"});
  // A target without a status counts as "pending", and its id and phone become "" when missing. No
  // error is raised here for either, so users of the record must expect empty strings.
  target.status = textOr(in, {"status", "Status"}, "pending");
  target.attempts = recordList<JobAttempt>(in, {"attempts", "Attempts"});
  target.currentAttempt = integer(in, {"current_attempt", "CurrentAttempt"});
  target.lastAttemptAt = timeOpt(in, {"last_attempt_at", "LastAttemptAt"});
  target.result = record<JobTargetResult>(in, {"result", "Result"});
  target.scheduledAt = timeOpt(in, {"scheduled_at", "ScheduledAt"});
  target.ignoreCallingWindow = flag(in, {"ignore_calling_window", "IgnoreCallingWindow"});
  target.targetTimezone = text(in, {"target_timezone", "TargetTimezone"});
  target.dependsOnTargetId = text(in, {"depends_on_target_id", "DependsOnTargetId"});
  target.dependsOnOutcome = text(in, {"depends_on_outcome", "DependsOnOutcome"});
  return target;
}

// Counted afresh on each call by asking every target whether it is terminal, so the result follows
// changes to `targets` and costs one pass over the list.
std::int64_t JobResponse::finishedTargets() const {
  return std::count_if(targets.begin(), targets.end(), [](const JobTarget& t) { return t.isTerminal(); });
}

std::string JobResponse::objective() const {
  // An empty string stands for no mission, for a mission without an objective and for an objective
  // that is itself empty; callers cannot tell these apart.
  return mission && mission->objective ? *mission->objective : std::string();
}

JobResponse JobResponse::fromJson(const JsonReader& in) {
  requireObject(in);
  JobResponse job;
  // The one member in this file read through `required`: the others have a fallback, stay unset or
  // go through a helper, but a job is not built without its id.
  job.jobId = in.required<std::string>({"job_id", "JobId"});
  job.templateId = text(in, {"template_id", "TemplateId"});
  job.jobType = textOr(in, {"job_type", "JobType"}, "single");
  job.status = textOr(in, {"status", "Status"}, job_status::draft);
  job.pauseReason = text(in, {"pause_reason", "PauseReason"});
  const nlohmann::json* reconciliation = rawOf(in, {"reconciliation_required", "ReconciliationRequired"});
  // The strict counterpart of anythingButFalse: only a literal true sets the flag. The number 1 or
  // the string "true" gives false, and neither fails the read.
  job.reconciliationRequired = reconciliation && reconciliation->is_boolean() && reconciliation->get<bool>();
  job.jobVariables = textMap(in, {"job_variables"});
  // A missing list becomes an empty one, so finishedTargets and other users can walk `targets`
  // without testing for it.
  job.targets = recordList<JobTarget>(in, {"targets", "Targets"}).value_or(std::vector<JobTarget>{});
  job.mission = record<JobMission>(in, {"mission", "Mission"});
  job.successCriteria = record<JobSuccessCriteria>(in, {"success_criteria", "SuccessCriteria"});
  job.constraints = record<JobConstraints>(in, {"constraints", "Constraints"});
  job.executionConfig = record<JobExecutionConfig>(in, {"execution_config", "ExecutionConfig"});
  job.postJobActions = record<JobPostJobActions>(in, {"post_job_actions", "PostJobActions"});
  job.scheduling = record<JobScheduling>(in, {"scheduling", "Scheduling"});
  job.aggregateResults = record<JobAggregateResults>(in, {"aggregate_results", "AggregateResults"});
  job.createdAt = time(in, {"created_at", "CreatedAt"});
  job.updatedAt = time(in, {"updated_at", "UpdatedAt"});
  job.tags = textList(in, {"tags", "Tags"});
  job.callerId = text(in, {"caller_id", "CallerId"});
  job.aiModel = text(in, {"ai_model", "AIModel"});
  job.aiVoice = text(in, {"ai_voice", "AIVoice"});
  if (const std::optional<JsonReader> selections = in.optional<JsonReader>("mcp_server_selections")) {
    // A value that is present but is no list fails the read, while an absent one leaves the
    // selections empty.
    if (!selections->isArray())
      selections->fail(std::string("expected a list, found ") +
                       engine::detail::jsonTypeName(selections->raw()));
    for (const JsonReader& element : selections->elements()) {
      // Elements that are not objects are passed over, so a list of an object, the number 5 and
      // another object yields two selections.
      if (element.isObject()) job.mcpServerSelections.push_back(MCPServerSelection::fromJson(element));
    }
  }
  return job;
}

}  // namespace velmora
