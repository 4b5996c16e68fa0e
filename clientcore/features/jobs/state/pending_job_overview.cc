/*
 * Reads the journaled request's JSON leniently: a missing or wrongly typed field is left out
 * instead of raising an error.
 */
#include "clientcore/features/jobs/state/pending_job_overview.h"

#include <nlohmann/json.hpp>

namespace velmora::jobs {
namespace {

std::optional<std::string> nonEmptyText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

PendingJobOverview pendingJobOverview(const PendingJobSubmission& pending) {
  // The body is const, and nlohmann's const operator[] requires the key to exist, so contains()
  // comes first; it is also false when the body is no object.
  const nlohmann::json body = pending.body();
  PendingJobOverview shown;
  if (body.contains("mission")) shown.objective = nonEmptyText(body["mission"], "objective");
  if (body.contains("targets") && body["targets"].is_array()) {
    for (const nlohmann::json& target : body["targets"]) {
      PendingJobOverview::Recipient one{.name = nonEmptyText(target, "name"),
                                        .phone = nonEmptyText(target, "phone")};
      // A target that is no object yields neither text and is dropped here.
      if (one.name || one.phone) shown.recipients.push_back(std::move(one));
    }
  }
  return shown;
}

}  // namespace velmora::jobs
