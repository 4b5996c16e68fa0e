#pragma once

// JobSummary: the row of the jobs lists, just enough of a job to show its objective, status and progress and
// to sort and filter it. It comes from a row of the summary page of GET /me/jobs (or a full job where the
// service sends one instead), from a loaded JobResponse, or from a live "job_status" event.
//
//   JobSummary row = JobSummary::fromJson(engine::JsonReader(element));   // fails only without a job id
//   std::optional<JobSummary> fresh = JobSummary::fromEvent(event, now);  // none without id/status/total
//   JobSummary next = row.withEvent(event, now);                          // keeps what the event lacks
//
// The reading is lenient: a bad count or time falls back to a default and only a missing job id rejects a
// row. Counts take whole numbers, fractions (cut toward zero) and texts of decimal whole numbers; a count
// below 0 counts as none. Equality ignores countsReported.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::jobs {

struct JobSummary {
  std::string jobId;
  std::string status = job_status::draft;
  std::string objective;
  utils::UtcInstant createdAt{};
  utils::UtcInstant updatedAt{};
  std::int64_t totalTargets = 0;
  std::int64_t finishedTargets = 0;
  // The counts came from the service's summary or event fields, not from counting a full job's targets.
  bool countsReported = false;

  // A summary row; a row that holds a target list and no total is read as a full job. Fails with
  // engine::JsonDecodeError "Job summary without a job_id" (at the row's path), or as JobResponse::fromJson.
  static JobSummary fromJson(const engine::JsonReader& in);
  static JobSummary fromJob(const JobResponse& job);
  // None when the event lacks a job id, a status or a readable "total_targets".
  static std::optional<JobSummary> fromEvent(const nlohmann::json& event, utils::UtcInstant now);
  JobSummary withEvent(const nlohmann::json& event, utils::UtcInstant now) const;
  static bool eventHasCounts(const nlohmann::json& event);

  // All jobs (no filter), or exactly the filter's status.
  bool matches(const std::optional<std::string>& filter) const { return !filter || status == *filter; }

  bool operator==(const JobSummary& other) const {
    return jobId == other.jobId && status == other.status && objective == other.objective &&
           createdAt == other.createdAt && updatedAt == other.updatedAt &&
           totalTargets == other.totalTargets && finishedTargets == other.finishedTargets;
  }
  // "JobSummary(j1, queued, 2/5)"
  std::string describe() const;
};

std::ostream& operator<<(std::ostream& out, const JobSummary& summary);

// The rows of a summary page: its "jobs" list (else "Jobs"; neither gives no rows, another type fails with
// JsonDecodeError). Elements that are not objects are skipped; a row that does not read is handed to
// `skipped` and left out.
std::vector<JobSummary> readJobSummaryPage(const nlohmann::json& page,
                                           const std::function<void(const std::exception&)>& skipped);

namespace job_summary_detail {
// The lenient readers: never fail.
std::optional<utils::UtcInstant> time(const nlohmann::json* value);
std::optional<std::int64_t> count(const nlohmann::json* value);
}  // namespace job_summary_detail

}  // namespace velmora::jobs

template <>
struct std::hash<velmora::jobs::JobSummary> {
  std::size_t operator()(const velmora::jobs::JobSummary& summary) const noexcept;
};
