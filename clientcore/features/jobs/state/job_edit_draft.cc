/*
 * Copies a job into plain editable values and later turns these, together with the job, into one
 * update request. The job's status decides which parts are sent at all, and its own values fill in
 * what the draft does not hold. Both functions only compute; sending is left to the caller.
 */
#include "clientcore/features/jobs/state/job_edit_draft.h"

#include "clientcore/core/utils/text_trim.h"

namespace velmora::jobs {
namespace {

std::optional<std::string> unlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

JobEditDraft JobEditDraft::from(const JobResponse& job) {
  JobEditDraft draft;
  if (job.mission) {
    draft.objective = job.mission->objective.value_or("");
    draft.context = job.mission->context.value_or("");
    // The same fallback as the draft's default, so a job without a mission and one without a tone
    // open alike.
    draft.tone = job.mission->tone.value_or("professional");
    draft.persona = job.mission->persona.value_or("");
    draft.questions = job.mission->questions.value_or(std::vector<JobQuestion>{});
    draft.dataFields = job.mission->dataToCollect.value_or(std::vector<JobDataField>{});
  }
  if (job.successCriteria)
    draft.outcomes = job.successCriteria->possibleOutcomes.value_or(std::vector<JobOutcome>{});
  draft.constraints = job.constraints.value_or(JobConstraints{});
  if (job.scheduling) draft.scheduledAt = job.scheduling->startAt;
  // Each recipient gets an entry, an unnamed one with empty text, so the later comparison can tell
  // a typed name from an untouched one.
  for (const JobTarget& target : job.targets) draft.targetNames[target.targetId] = target.name.value_or("");
  return draft;
}

bool jobMissionListsEditable(const JobResponse& job) { return !job.isTerminal() && !job.isInProgress(); }

bool jobConstraintsWorthSending(const JobConstraints& constraints) {
  // A present but empty list does not count, nor does a maximum of 0: that alone gives false, a
  // maximum of 1 gives true.
  return (constraints.doNotShare && !constraints.doNotShare->empty()) ||
         (constraints.doNotDiscuss && !constraints.doNotDiscuss->empty()) ||
         (constraints.maxDurationSeconds && *constraints.maxDurationSeconds >= 1);
}

UpdateJobRequest jobUpdateRequest(const JobResponse& job, const JobEditDraft& draft) {
  const bool lists = jobMissionListsEditable(job);
  UpdateJobRequest request;
  // The objective is sent even when blank, whereas a context or persona of nothing but spaces is
  // left out.
  request.mission.objective = utils::trimmedCopy(draft.objective);
  request.mission.context = unlessEmpty(utils::trimmedCopy(draft.context));
  request.mission.tone = draft.tone;
  request.mission.persona = unlessEmpty(utils::trimmedCopy(draft.persona));
  if (lists && !draft.questions.empty()) request.mission.questions = draft.questions;
  if (lists && !draft.dataFields.empty()) request.mission.dataToCollect = draft.dataFields;
  // What the form does not show goes back as it came.
  if (job.mission) request.mission.userInfoToShare = job.mission->userInfoToShare;
  if (lists && !draft.outcomes.empty()) {
    JobSuccessCriteriaRequest criteria;
    // The criteria travel as one record, so the parts the draft lacks are copied from the job
    // beside the edited outcomes.
    if (job.successCriteria) {
      criteria.primary = job.successCriteria->primary;
      criteria.requiredData = job.successCriteria->requiredData;
    }
    criteria.possibleOutcomes = draft.outcomes;
    request.successCriteria = std::move(criteria);
  }
  if (lists && jobConstraintsWorthSending(draft.constraints)) request.constraints = draft.constraints;
  if (job.isScheduleEditable()) {
    request.startAt = draft.scheduledAt;
    // An empty startAt alone cannot tell "no start before or now" from "start removed". The flag
    // is true only for the second: the job had a start and the draft has none.
    request.clearStartAt = job.scheduling && job.scheduling->startAt && !draft.scheduledAt;
    std::vector<UpdateJobTarget> renamed;
    for (const JobTarget& target : job.targets) {
      const auto typed = draft.targetNames.find(target.targetId);
      // A recipient missing from the draft is left unchanged and not treated as one whose name was
      // cleared. A cleared name does go out, as empty text.
      if (typed == draft.targetNames.end()) continue;
      const std::string name = utils::trimmedCopy(typed->second);
      if (name != target.name.value_or("")) renamed.push_back({target.targetId, name});
    }
    if (!renamed.empty()) request.targets = std::move(renamed);
  }
  return request;
}

}  // namespace velmora::jobs
