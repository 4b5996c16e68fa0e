#pragma once

// JobEditDraft: what the job detail's edit form holds of a call task that has not ended: the mission texts
// always; the questions, outcomes, data fields and limits while the task is not calling; the start time and
// the recipients' names while its schedule may change. jobUpdateRequest turns it into the one update the
// form sends: the mission always (with what the form does not show, such as the details to share, as it
// came), each list only when it may change and is not empty, the limits only when they hold a topic or a
// maximum of a second or more, the start as set or cleared, and only the recipients whose name changed.
//
//   JobEditDraft draft = JobEditDraft::from(job);
//   draft.objective = "Confirm Friday";
//   co_await updateJob(api, job.jobId, jobUpdateRequest(job, draft));            // api/jobs_requests.h

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/jobs/records/job_requests.h"

namespace velmora::jobs {

struct JobEditDraft {
  std::string objective;
  std::string context;
  std::string tone = "professional";
  std::string persona;
  std::optional<utils::UtcInstant> scheduledAt;
  // By recipient id.
  std::map<std::string, std::string> targetNames;
  std::vector<JobQuestion> questions;
  std::vector<JobOutcome> outcomes;
  std::vector<JobDataField> dataFields;
  JobConstraints constraints;

  static JobEditDraft from(const JobResponse& job);
  bool operator==(const JobEditDraft&) const = default;
};

// The questions, outcomes, data fields and limits may change (the task is neither over nor calling).
bool jobMissionListsEditable(const JobResponse& job);
// Limits worth sending: a topic not to share or discuss, or a maximum of a second or more.
bool jobConstraintsWorthSending(const JobConstraints& constraints);
UpdateJobRequest jobUpdateRequest(const JobResponse& job, const JobEditDraft& draft);

}  // namespace velmora::jobs
