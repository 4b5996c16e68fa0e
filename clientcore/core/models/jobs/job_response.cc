#include "clientcore/core/models/jobs/job_response.h"

#include <algorithm>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/jobs/record_members.h"

namespace velmora {
namespace {

using engine::JsonReader;

using namespace record_members;

std::optional<std::int64_t> integer(const JsonReader& in, Names names) {
  return in.optional<std::int64_t>(names);
}

// The first of the names whose value is not absent or null.
const nlohmann::json* rawOf(const JsonReader& in, Names names) {
  for (std::string_view name : names) {
    const auto found = in.raw().find(std::string(name));
    if (found != in.raw().end() && !found->is_null()) return &*found;
  }
  return nullptr;
}

// A flag that holds for any value but JSON false.
bool anythingButFalse(const JsonReader& in, Names names) {
  const nlohmann::json* value = rawOf(in, names);
  return value && !(value->is_boolean() && !value->get<bool>());
}

// A map of whole numbers, each value read by `count`.
template <typename Count>
std::optional<std::vector<std::pair<std::string, std::int64_t>>> counts(const JsonReader& in, Names names,
                                                                        Count count) {
  const std::optional<JsonReader> value = in.optional<JsonReader>(names);
  if (!value) return std::nullopt;
  requireObject(*value);
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& [key, item] : value->raw().items()) {
    (void)item;
    out.emplace_back(key, count(value->member(key)));
  }
  return out;
}

}  // namespace

AggregatedField AggregatedField::fromJson(const JsonReader& in) {
  requireObject(in);
  AggregatedField field;
  field.type = textOr(in, {"type"}, "sample");
  // Each frequency is any JSON number, cut to its integer part.
  field.frequency = counts(in, {"frequency"}, [](const JsonReader& value) {
    const double n = value.get<double>();
    if (n >= 9.2e18 || n <= -9.2e18) value.fail("expected a number in range");
    return static_cast<std::int64_t>(n);
  });
  field.min = in.optional<double>("min");
  field.max = in.optional<double>("max");
  field.avg = in.optional<double>("avg");
  field.trueCount = in.optionalOr<std::int64_t>("true_count", 0);
  field.falseCount = in.optionalOr<std::int64_t>("false_count", 0);
  field.samples = textList(in, {"samples"});
  field.totalCount = in.optionalOr<std::int64_t>("total_count", 0);
  return field;
}

JobAggregateResults JobAggregateResults::fromJson(const JsonReader& in) {
  requireObject(in);
  JobAggregateResults results;
  results.totalTargets = in.optionalOr<std::int64_t>({"total_targets", "TotalTargets"}, 0);
  results.completed = in.optionalOr<std::int64_t>({"completed", "Completed"}, 0);
  results.successful = in.optionalOr<std::int64_t>({"successful", "Successful"}, 0);
  results.failed = in.optionalOr<std::int64_t>({"failed", "Failed"}, 0);
  results.pending = in.optionalOr<std::int64_t>({"pending", "Pending"}, 0);
  results.outcomes = counts(in, {"outcomes", "Outcomes"}, [](const JsonReader& value) {
    if (!value.raw().is_number_integer()) value.fail("expected a whole number");
    return value.get<std::int64_t>();
  });
  if (const std::optional<JsonReader> data = in.optional<JsonReader>({"aggregated_data", "AggregatedData"})) {
    requireObject(*data);
    std::vector<std::pair<std::string, AggregatedField>> fields;
    for (const auto& [key, item] : data->raw().items()) {
      (void)item;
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
  result.transcript = recordList<JobTranscriptTurn>(in, {"transcript", "Transcript"});
  if (const nlohmann::json* omitted = rawOf(in, {"transcript_omitted_after", "TranscriptOmittedAfter"})) {
    const std::int64_t turns = result.transcript ? static_cast<std::int64_t>(result.transcript->size()) : 0;
    if (omitted->is_number_integer()) {
      const bool negative = omitted->is_number_unsigned() ? false : omitted->get<std::int64_t>() < 0;
      if (!negative && omitted->get<std::uint64_t>() <= static_cast<std::uint64_t>(turns))
        result.transcriptOmittedAfter = omitted->get<std::int64_t>();
    }
  }
  result.outcome = text(in, {"outcome", "Outcome"});
  if (const std::optional<JsonReader> data = in.optional<JsonReader>({"collected_data", "CollectedData"})) {
    requireObject(*data);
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

std::int64_t JobResponse::finishedTargets() const {
  return std::count_if(targets.begin(), targets.end(), [](const JobTarget& t) { return t.isTerminal(); });
}

std::string JobResponse::objective() const {
  return mission && mission->objective ? *mission->objective : std::string();
}

JobResponse JobResponse::fromJson(const JsonReader& in) {
  requireObject(in);
  JobResponse job;
  job.jobId = in.required<std::string>({"job_id", "JobId"});
  job.templateId = text(in, {"template_id", "TemplateId"});
  job.jobType = textOr(in, {"job_type", "JobType"}, "single");
  job.status = textOr(in, {"status", "Status"}, job_status::draft);
  job.pauseReason = text(in, {"pause_reason", "PauseReason"});
  const nlohmann::json* reconciliation = rawOf(in, {"reconciliation_required", "ReconciliationRequired"});
  job.reconciliationRequired = reconciliation && reconciliation->is_boolean() && reconciliation->get<bool>();
  job.jobVariables = textMap(in, {"job_variables"});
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
    if (!selections->isArray())
      selections->fail(std::string("expected a list, found ") +
                       engine::detail::jsonTypeName(selections->raw()));
    for (const JsonReader& element : selections->elements()) {
      if (element.isObject()) job.mcpServerSelections.push_back(MCPServerSelection::fromJson(element));
    }
  }
  return job;
}

}  // namespace velmora
