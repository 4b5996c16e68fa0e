/*
 * Turns the request structs into the JSON bodies sent to the service. Each toJson() builds its
 * object from the required members and adds the optional ones through the small helpers above it,
 * which leave a key out instead of writing null. Nested parts such as the mission and the success
 * criteria write themselves, so creation, update and test call share their form. The
 * withIgnoreCallingWindow() methods return a changed copy and leave the original request as it
 * was.
 */
#include "clientcore/features/jobs/records/job_requests.h"

#include "clientcore/core/models/agents/record_json_readers.h"

namespace velmora::jobs {
namespace {

// Starts from an explicit array, so that no records give [] and not null.
template <typename Record>
nlohmann::json listJson(const std::vector<Record>& records) {
  nlohmann::json out = nlohmann::json::array();
  for (const Record& record : records) out.push_back(record.toJson());
  return out;
}

void putWhenSet(nlohmann::json& out, const char* key, const std::optional<std::string>& value) {
  if (value) out[key] = *value;
}
// For lists and maps that the JSON library converts by itself; unset and empty are treated alike.
template <typename List>
void putNonEmpty(nlohmann::json& out, const char* key, const std::optional<List>& value) {
  if (value && !value->empty()) out[key] = *value;
}
// Like putNonEmpty(), but for records that have to be written through their own toJson().
template <typename Record>
void putRecords(nlohmann::json& out, const char* key, const std::optional<std::vector<Record>>& value) {
  if (value && !value->empty()) out[key] = listJson(*value);
}
void putSelections(nlohmann::json& out, const std::vector<MCPServerSelection>& selections) {
  if (!selections.empty()) out["mcp_server_selections"] = listJson(selections);
}

}  // namespace

nlohmann::json CreateJobTarget::toJson() const {
  nlohmann::json out{{"phone", phone}};
  putWhenSet(out, "name", name);
  putWhenSet(out, "type", type);
  // Written even when the map is empty; only an unset one leaves the key out.
  if (targetVariables) out["target_variables"] = *targetVariables;
  return out;
}

nlohmann::json JobMissionRequest::toJson() const {
  nlohmann::json out{{"objective", objective}};
  putWhenSet(out, "context", context);
  out["tone"] = tone;
  putWhenSet(out, "persona", persona);
  putRecords(out, "questions", questions);
  putRecords(out, "data_to_collect", dataToCollect);
  putNonEmpty(out, "dynamic_info_keys", dynamicInfoKeys);
  putNonEmpty(out, "user_info_to_share", userInfoToShare);
  return out;
}

nlohmann::json JobSuccessCriteriaRequest::toJson() const {
  // An explicit object, so criteria with nothing set are written as {} and not as null.
  nlohmann::json out = nlohmann::json::object();
  putWhenSet(out, "primary", primary);
  putNonEmpty(out, "required_data", requiredData);
  if (!possibleOutcomes.empty()) out["possible_outcomes"] = listJson(possibleOutcomes);
  return out;
}

// The copy keeps requestId, so sending it again repeats the same creation request.
CreateJobRequest CreateJobRequest::withIgnoreCallingWindow() const {
  CreateJobRequest copy = *this;
  copy.ignoreCallingWindow = true;
  return copy;
}

nlohmann::json CreateJobRequest::toJson() const {
  nlohmann::json out{{"request_id", requestId}, {"job_type", jobType}};
  putWhenSet(out, "template_id", templateId);
  out["targets"] = listJson(targets);
  out["mission"] = mission.toJson();
  if (successCriteria) out["success_criteria"] = successCriteria->toJson();
  if (constraints) out["constraints"] = constraints->toJson();
  // Written also when empty: the service tells "no variables" from "not given".
  if (jobVariables) out["job_variables"] = nlohmann::json(*jobVariables);
  putWhenSet(out, "caller_id", callerId);
  if (!aiModel.empty()) out["ai_model"] = aiModel;
  if (!aiVoice.empty()) out["ai_voice"] = aiVoice;
  putSelections(out, mcpServerSelections);
  // The flag is enough here: without a start the object is {"ignore_calling_window": true}.
  if (startAt || ignoreCallingWindow) {
    nlohmann::json scheduling = nlohmann::json::object();
    if (startAt) scheduling["start_at"] = record_json::unixSeconds(*startAt);
    if (ignoreCallingWindow) scheduling["ignore_calling_window"] = true;
    out["scheduling"] = scheduling;
  }
  return out;
}

nlohmann::json UpdateJobTarget::toJson() const { return {{"target_id", targetId}, {"name", name}}; }

UpdateJobRequest UpdateJobRequest::withIgnoreCallingWindow() const {
  UpdateJobRequest copy = *this;
  copy.ignoreCallingWindow = true;
  return copy;
}

nlohmann::json UpdateJobRequest::toJson() const {
  nlohmann::json out{{"mission", mission.toJson()}};
  if (successCriteria) out["success_criteria"] = successCriteria->toJson();
  if (constraints) out["constraints"] = constraints->toJson();
  // The flag alone never makes a scheduling object: it only goes with a new or a removed start.
  if (startAt || clearStartAt) {
    // An edit that only removes the start writes an empty scheduling object, which is why it must
    // begin as an object and not as null. If startAt is set too, the start is written and
    // clearStartAt has no further effect.
    nlohmann::json scheduling = nlohmann::json::object();
    if (startAt) scheduling["start_at"] = record_json::unixSeconds(*startAt);
    if (ignoreCallingWindow) scheduling["ignore_calling_window"] = true;
    out["scheduling"] = scheduling;
  }
  // A set but empty list is written as [].
  if (targets) out["targets"] = listJson(*targets);
  return out;
}

RescheduleTargetRequest RescheduleTargetRequest::withIgnoreCallingWindow() const {
  RescheduleTargetRequest copy = *this;
  copy.ignoreCallingWindow = true;
  return copy;
}

nlohmann::json RescheduleTargetRequest::toJson() const {
  nlohmann::json out{{"scheduled_at", record_json::unixSeconds(scheduledAt)}};
  if (ignoreCallingWindow) out["ignore_calling_window"] = true;
  return out;
}

nlohmann::json JobTestCallRequest::toJson() const {
  nlohmann::json out{{"mission", mission.toJson()}};
  if (successCriteria) out["success_criteria"] = successCriteria->toJson();
  if (constraints) out["constraints"] = constraints->toJson();
  // Unlike in a job creation, empty variables are left out here.
  putNonEmpty(out, "job_variables", jobVariables);
  putWhenSet(out, "caller_id", callerId);
  if (!aiModel.empty()) out["ai_model"] = aiModel;
  if (!aiVoice.empty()) out["ai_voice"] = aiVoice;
  putSelections(out, mcpServerSelections);
  return out;
}

}  // namespace velmora::jobs
