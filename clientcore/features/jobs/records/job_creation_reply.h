#pragma once

// JobCreationReply: what the service answers to a job creation (POST /me/jobs) and to the look-up of an
// earlier creation request (GET /me/jobs/requests/<id>): the created job, or the status of the request that
// created it. Only its identity is read strictly enough to be trusted: the submission accepts an answer only
// when it names its own request (names()), so an identity member that is absent, empty or of another type
// than text never verifies an answer, and the reading itself never fails on it.
//
//   JobCreationReply reply = JobCreationReply::fromJson(ApiClient::object(response));
//   if (!reply.names(requestId)) throw StateError(...);
//   if (reply.row) jobsList.upsert(*reply.row);

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/features/jobs/records/job_summary.h"

namespace velmora::jobs {

struct JobCreationReply {
  // "job_id" (else "JobId") when it is a non-empty text.
  std::optional<std::string> jobId;
  // The request the answer names: "request_id" (else "RequestId"); empty when it names none.
  std::string requestId;
  // The answer named its request with a value of another type than text: it names no request of ours.
  bool requestIdMalformed = false;
  // The created job as a row of the jobs lists, when the answer carries its targets or their count and reads
  // as one.
  std::optional<JobSummary> row;

  // Whether the answer names the request `ownRequestId`: a job id, and the echoed request id; without an
  // echoed one, only a job id that is the request id itself.
  bool names(std::string_view ownRequestId) const;

  // Never fails: an answer that is not an object names nothing.
  static JobCreationReply fromJson(const nlohmann::json& answer);

  bool operator==(const JobCreationReply&) const = default;
};

}  // namespace velmora::jobs
