#pragma once

// The bodies the client sends about jobs: a job creation (POST /me/jobs), a job update (PUT /me/jobs/<id>),
// the reschedule of one recipient (PATCH /me/jobs/<id>/targets/<index>/schedule) and the payload of a
// rehearsal call of a job draft. Each writes a fresh JSON object with snake_case keys in a fixed order; a
// key "when set" is written for any value (an empty text too), "when non-empty" needs an element, a flag is
// written only when true. Times are whole Unix seconds.
//
//   CreateJobRequest request{.requestId = id, .jobType = "single", .targets = ..., .mission = ...};
//   co_await createJob(api, request.toJson());
//   co_await createJob(api, request.withIgnoreCallingWindow().toJson());   // after the calling-window yes

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora::jobs {

struct CreateJobTarget {
  std::string phone;  // E.164
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<TextMap> targetVariables;

  bool operator==(const CreateJobTarget&) const = default;
  nlohmann::json toJson() const;
};

struct JobMissionRequest {
  std::string objective;
  std::optional<std::string> context;
  std::string tone;
  std::optional<std::string> persona;
  std::optional<std::vector<JobQuestion>> questions;
  std::optional<std::vector<JobDataField>> dataToCollect;
  std::optional<std::vector<std::string>> dynamicInfoKeys;
  std::optional<TextMap> userInfoToShare;

  bool operator==(const JobMissionRequest&) const = default;
  nlohmann::json toJson() const;
};

struct JobSuccessCriteriaRequest {
  std::optional<std::string> primary;
  std::optional<std::vector<std::string>> requiredData;
  std::vector<JobOutcome> possibleOutcomes;

  bool operator==(const JobSuccessCriteriaRequest&) const = default;
  nlohmann::json toJson() const;
};

struct CreateJobRequest {
  std::string requestId;  // time-ordered UUID; also the idempotency key
  std::string jobType = "single";
  std::optional<std::string> templateId;
  std::vector<CreateJobTarget> targets;
  JobMissionRequest mission;
  std::optional<JobSuccessCriteriaRequest> successCriteria;
  std::optional<JobConstraints> constraints;
  std::optional<TextMap> jobVariables;
  std::optional<utils::UtcInstant> startAt;
  std::optional<std::string> callerId;
  std::string aiModel;  // empty: the service's default
  std::string aiVoice;
  std::vector<MCPServerSelection> mcpServerSelections;
  bool ignoreCallingWindow = false;

  CreateJobRequest withIgnoreCallingWindow() const;
  bool operator==(const CreateJobRequest&) const = default;
  nlohmann::json toJson() const;
};

struct UpdateJobTarget {
  std::string targetId;
  std::string name;

  bool operator==(const UpdateJobTarget&) const = default;
  nlohmann::json toJson() const;
};

struct UpdateJobRequest {
  JobMissionRequest mission;
  std::optional<JobSuccessCriteriaRequest> successCriteria;
  std::optional<JobConstraints> constraints;
  std::optional<utils::UtcInstant> startAt;
  bool clearStartAt = false;  // the edit removes the scheduled start
  bool ignoreCallingWindow = false;
  std::optional<std::vector<UpdateJobTarget>> targets;  // only renamed recipients

  UpdateJobRequest withIgnoreCallingWindow() const;
  bool operator==(const UpdateJobRequest&) const = default;
  nlohmann::json toJson() const;
};

struct RescheduleTargetRequest {
  utils::UtcInstant scheduledAt{};
  bool ignoreCallingWindow = false;

  RescheduleTargetRequest withIgnoreCallingWindow() const;
  bool operator==(const RescheduleTargetRequest&) const = default;
  nlohmann::json toJson() const;
};

struct JobTestCallRequest {
  JobMissionRequest mission;
  std::optional<JobSuccessCriteriaRequest> successCriteria;
  std::optional<JobConstraints> constraints;
  std::optional<TextMap> jobVariables;
  std::optional<std::string> callerId;
  std::string aiModel;
  std::string aiVoice;
  std::vector<MCPServerSelection> mcpServerSelections;

  bool operator==(const JobTestCallRequest&) const = default;
  nlohmann::json toJson() const;
};

}  // namespace velmora::jobs
