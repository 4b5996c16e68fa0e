#include "clientcore/features/jobs/records/job_creation_reply.h"

#include "engine/json/json_reader.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

// The member `key`, unless it is absent or null.
const json* memberOf(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The first of the two spellings the service uses that is present.
const json* eitherOf(const json& object, const char* snake, const char* pascal) {
  const json* value = memberOf(object, snake);
  return value ? value : memberOf(object, pascal);
}

std::optional<JobSummary> rowOf(const json& answer) {
  if (!answer.contains("targets") && !answer.contains("total_targets")) return std::nullopt;
  try {
    return JobSummary::fromJson(engine::JsonReader(answer));
  } catch (const std::exception&) {
    // An answer that does not read as a row still creates the job; the lists learn of it on their refresh.
    return std::nullopt;
  }
}

}  // namespace

bool JobCreationReply::names(std::string_view ownRequestId) const {
  if (!jobId || requestIdMalformed) return false;
  return requestId.empty() ? *jobId == ownRequestId : requestId == ownRequestId;
}

JobCreationReply JobCreationReply::fromJson(const json& answer) {
  JobCreationReply out;
  if (!answer.is_object()) return out;
  if (const json* id = eitherOf(answer, "job_id", "JobId");
      id && id->is_string() && !id->get_ref<const std::string&>().empty())
    out.jobId = id->get<std::string>();
  if (const json* echoed = eitherOf(answer, "request_id", "RequestId")) {
    if (echoed->is_string()) {
      out.requestId = echoed->get<std::string>();
    } else {
      out.requestIdMalformed = true;
    }
  }
  out.row = rowOf(answer);
  return out;
}

}  // namespace velmora::jobs
