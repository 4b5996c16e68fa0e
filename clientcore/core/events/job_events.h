#pragma once

// The live events of call tasks (jobs): a job's status changed, or a budget hint for one of its calls. A
// status change marks the job (its detail reloads it) and, once the job has ended, may become a desktop
// notification; the jobs list that will apply the rest does not exist yet, so the record keeps the event's
// data as sent. The service names the status fields in snake_case or in PascalCase; snake_case wins.
//
// Budget hints may be lost while the stream is down: a holder of job budgets also listens to the stream's
// own events (stream_events.h) and reads its budgets again when the stream is confirmed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "clientcore/core/models/jobs/job_budget.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "job_status". Missing texts are empty.
struct JobStatusChanged {
  std::optional<std::string> jobId;
  std::string status;
  std::string objective;
  nlohmann::json body;

  static JobStatusChanged fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {optionalIdentifier(in, {"job_id", "JobId"}), in.optionalOr<std::string>({"status", "Status"}, ""),
            in.optionalOr<std::string>({"objective", "Objective"}, ""), payload};
  }
  bool operator==(const JobStatusChanged&) const = default;
};

// "job_budget": read by JobBudgetHint's own rules (its FormatErrors make the event malformed).
struct JobBudget {
  JobBudgetHint hint;
  static JobBudget fromJson(const nlohmann::json& payload) { return {JobBudgetHint::fromJson(payload)}; }
  bool operator==(const JobBudget&) const = default;
};

using JobEvent = std::variant<JobStatusChanged, JobBudget>;

inline const LiveEventDomain<JobEvent> jobEvents{"jobEvents",
                                                 {
                                                     liveEvent<JobStatusChanged>("job_status"),
                                                     liveEvent<JobBudget>("job_budget"),
                                                 }};

}  // namespace velmora::live
