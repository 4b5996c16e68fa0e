#include "clientcore/features/security/state/deletion_status.h"

#include "clientcore/core/auth/passkey_info.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "engine/json/json_reader.h"

namespace velmora {

namespace {

std::optional<std::chrono::system_clock::time_point> timeOf(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return parseIsoTimestamp(found->get<std::string>());
}

}  // namespace

DeletionStatus::Body DeletionStatus::body() const {
  if (status == "pending") return Body::pending;
  if (status == "in_progress" || status == "completed") return Body::inProgress;
  return Body::noPending;
}

DeletionStatus DeletionStatus::fromJson(const nlohmann::json& body) {
  if (!body.is_object()) throw engine::JsonDecodeError("$", "expected an object");
  DeletionStatus result;
  if (const auto found = body.find("status"); found != body.end() && found->is_string())
    result.status = found->get<std::string>();
  result.scheduledFor = timeOf(body, "scheduled_for");
  result.requestedAt = timeOf(body, "requested_at");
  return result;
}

std::string deletionDateText(const std::string& scheduledFor) {
  if (std::optional<std::chrono::system_clock::time_point> time = parseIsoTimestamp(scheduledFor))
    return i18n::formatLongDate(*time);
  return scheduledFor;
}

}  // namespace velmora
