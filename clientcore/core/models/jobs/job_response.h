#pragma once

// JobResponse: one calling job ("call task") as the service returns it from GET /me/jobs/<id>, with its
// recipients, their attempts and results, the mission and the server-side totals. The job screens, the
// jobs list (when the service answers with full jobs), the actions feed and the job templates read it.
//
//   JobResponse job = JobResponse::fromJson(engine::JsonReader(body));   // JsonDecodeError, FormatError
//   if (job.isActive()) ...
//   for (const JobTarget& target : job.targets) if (target.isReschedulable()) ...
//
// Reading: every member is looked up in snake_case first and in PascalCase when the first is absent or null
// (a few read one spelling only, as the comments say). Members are strictly typed: a value of another JSON
// type anywhere, a list element of a record list that is not an object, or a malformed ISO-8601 time fails
// the whole read, with the path of the member; no partial job is ever produced. Required times that are
// absent read as now. The exceptions to the strictness are spelled out at their members
// (reconciliationRequired, costPending, transcriptOmittedAfter, mcpServerSelections).
//
// Writing: the part records that go back to the service (JobQuestion, JobDataField, JobOutcome,
// JobConstraints, JobPostJobActions and its parts, ExtractionHints, VerificationConfig) write snake_case
// keys in a fixed order; a flag is written only when true; the request bodies (job_requests.h) embed them.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/models/jobs/job_mission.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

// The job statuses the client tells apart; others are kept as they came.
namespace job_status {
inline constexpr const char* draft = "draft";
inline constexpr const char* scheduled = "scheduled";
inline constexpr const char* queued = "queued";
inline constexpr const char* inProgress = "in_progress";
inline constexpr const char* paused = "paused";
inline constexpr const char* completed = "completed";
inline constexpr const char* partiallyCompleted = "partially_completed";
inline constexpr const char* failed = "failed";
inline constexpr const char* cancelled = "cancelled";
}  // namespace job_status

// The aggregate of one collected data key over a batch job ("snake_case keys only").
struct AggregatedField {
  std::string type = "sample";  // "boolean", "numeric", "frequency"; anything else shows as samples
  std::optional<std::vector<std::pair<std::string, std::int64_t>>> frequency;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> avg;
  std::int64_t trueCount = 0;
  std::int64_t falseCount = 0;
  std::optional<std::vector<std::string>> samples;
  std::int64_t totalCount = 0;

  bool isBoolean() const { return type == "boolean"; }
  bool isNumeric() const { return type == "numeric"; }
  bool isFrequency() const { return type == "frequency"; }

  bool operator==(const AggregatedField&) const = default;
  static AggregatedField fromJson(const engine::JsonReader& in);
};

// The service's totals of a batch job.
struct JobAggregateResults {
  std::int64_t totalTargets = 0;
  std::int64_t completed = 0;
  std::int64_t successful = 0;
  std::int64_t failed = 0;
  std::int64_t pending = 0;
  std::optional<std::vector<std::pair<std::string, std::int64_t>>> outcomes;
  // One entry per collected data key, in the order the decoded object iterates (by key).
  std::optional<std::vector<std::pair<std::string, AggregatedField>>> aggregatedData;
  std::optional<utils::UtcInstant> firstCallAt;
  std::optional<utils::UtcInstant> lastCallAt;
  std::optional<std::int64_t> totalDurationSeconds;
  std::optional<std::int64_t> totalCostCents;
  bool costPending = false;

  bool operator==(const JobAggregateResults&) const = default;
  static JobAggregateResults fromJson(const engine::JsonReader& in);
};

struct JobAttempt {
  std::int64_t attemptNumber = 0;
  utils::UtcInstant startedAt{};
  std::optional<utils::UtcInstant> endedAt;
  std::optional<std::int64_t> durationSeconds;
  std::optional<std::string> disposition;
  std::optional<std::string> callSid;
  std::optional<std::string> conversationId;  // "conversation_id", "ConversationId", "ConversationID"
  std::optional<std::string> recordingS3Key;
  std::optional<std::int64_t> costCents;
  // True for any value but JSON false (a number or a text too): the cost is not final yet.
  bool costPending = false;
  std::optional<std::string> failureReason;
  std::optional<std::string> failureCode;

  bool operator==(const JobAttempt&) const = default;
  static JobAttempt fromJson(const engine::JsonReader& in);
};

struct JobTargetResult {
  std::optional<std::vector<JobTranscriptTurn>> transcript;
  // Kept only for a whole number within 0 and the number of turns; anything else reads as none.
  std::optional<std::int64_t> transcriptOmittedAfter;
  std::optional<std::string> outcome;
  std::optional<nlohmann::json> collectedData;  // an object, values as sent
  std::optional<std::vector<JobQuestionResponse>> questionResponses;
  std::optional<std::string> summary;
  std::optional<std::string> aiAnalysis;

  bool operator==(const JobTargetResult&) const = default;
  static JobTargetResult fromJson(const engine::JsonReader& in);
};

struct JobTarget {
  std::string targetId;
  std::optional<std::int64_t> sequence;
  std::string phone;
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<TextMap> targetVariables;
  std::string status = "pending";
  std::optional<std::vector<JobAttempt>> attempts;
  std::optional<std::int64_t> currentAttempt;
  std::optional<utils::UtcInstant> lastAttemptAt;
  std::optional<JobTargetResult> result;
  std::optional<utils::UtcInstant> scheduledAt;
  bool ignoreCallingWindow = false;
  std::optional<std::string> targetTimezone;
  std::optional<std::string> dependsOnTargetId;
  std::optional<std::string> dependsOnOutcome;

  bool isPending() const { return status == "pending"; }
  bool isQueued() const { return status == "queued"; }
  bool isInProgress() const { return status == "in_progress"; }
  bool isCompleted() const { return status == "completed"; }
  bool isFailed() const { return status == "failed"; }
  bool isSkipped() const { return status == "skipped"; }
  bool isCancelled() const { return status == "cancelled"; }
  bool isTerminal() const { return isCompleted() || isFailed() || isSkipped() || isCancelled(); }
  bool isReschedulable() const { return isPending() || isQueued(); }

  bool operator==(const JobTarget&) const = default;
  static JobTarget fromJson(const engine::JsonReader& in);
};

struct JobResponse {
  std::string jobId;
  std::optional<std::string> templateId;
  std::string jobType = "single";  // "single" or "parallel_batch"
  std::string status = job_status::draft;
  std::optional<std::string> pauseReason;
  // True only for JSON true.
  bool reconciliationRequired = false;
  std::optional<TextMap> jobVariables;  // "job_variables" only
  std::vector<JobTarget> targets;
  std::optional<JobMission> mission;
  std::optional<JobSuccessCriteria> successCriteria;
  std::optional<JobConstraints> constraints;
  std::optional<JobExecutionConfig> executionConfig;
  std::optional<JobPostJobActions> postJobActions;
  std::optional<JobScheduling> scheduling;
  std::optional<JobAggregateResults> aggregateResults;
  utils::UtcInstant createdAt{};
  utils::UtcInstant updatedAt{};
  std::optional<std::vector<std::string>> tags;
  std::optional<std::string> callerId;
  std::optional<std::string> aiModel;
  std::optional<std::string> aiVoice;
  // "mcp_server_selections" only; elements that are not objects are skipped.
  std::vector<MCPServerSelection> mcpServerSelections;

  bool isQueued() const { return status == job_status::queued; }
  bool isInProgress() const { return status == job_status::inProgress; }
  bool isActive() const { return isQueued() || isInProgress(); }
  bool isPaused() const { return status == job_status::paused; }
  bool isScheduled() const { return status == job_status::scheduled; }
  bool isCompleted() const { return status == job_status::completed; }
  bool isPartiallyCompleted() const { return status == job_status::partiallyCompleted; }
  bool isFailed() const { return status == job_status::failed; }
  bool isCancelled() const { return status == job_status::cancelled; }
  bool isTerminal() const { return isCompleted() || isPartiallyCompleted() || isFailed() || isCancelled(); }
  bool isEditable() const { return !isTerminal(); }
  bool isScheduleEditable() const { return !isTerminal() && !isInProgress(); }
  bool isBatch() const { return jobType == "parallel_batch"; }
  // The targets in a terminal state.
  std::int64_t finishedTargets() const;
  // The mission's objective, or the empty text.
  std::string objective() const;

  bool operator==(const JobResponse&) const = default;
  // Fails with JsonDecodeError (naming the member's path) for a missing job id or any unreadable member.
  static JobResponse fromJson(const engine::JsonReader& in);
};

}  // namespace velmora
