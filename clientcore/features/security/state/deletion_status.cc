/*
 * Reads the account service's deletion reply into a DeletionStatus, maps its status word to a
 * screen body, and formats the notice date. Both date paths share one parser. A text it rejects
 * becomes an empty time in the status, but stays as received in the notice.
 */
#include "clientcore/features/security/state/deletion_status.h"

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::security {

namespace {

std::optional<std::chrono::system_clock::time_point> timeOf(std::string_view text) {
  const std::optional<utils::UtcInstant> instant = utils::parseDateTime(text);
  // Two steps can come up empty: the parse, and the conversion of a parsed instant to the system
  // clock's time. Callers see the same nullopt for both.
  return instant ? utils::systemTimeOf(*instant) : std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> timeOf(const engine::JsonReader& in,
                                                            std::string_view key) {
  const std::optional<std::string> text = in.optional<std::string>(key);
  return text ? timeOf(*text) : std::nullopt;
}

}  // namespace

DeletionStatus::Body DeletionStatus::body() const {
  if (status == "pending") return Body::pending;
  // A finished deletion shares the running one's body; an unknown word such as "paused" falls
  // through to noPending.
  if (status == "in_progress" || status == "completed") return Body::inProgress;
  return Body::noPending;
}

DeletionStatus DeletionStatus::fromJson(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  if (!in.isObject()) in.fail("expected an object");
  DeletionStatus result;
  result.status = in.optionalOr<std::string>("status", "none");
  result.scheduledFor = timeOf(in, "scheduled_for");
  result.requestedAt = timeOf(in, "requested_at");
  return result;
}

std::string deletionDateText(const std::string& scheduledFor) {
  if (std::optional<std::chrono::system_clock::time_point> time = timeOf(scheduledFor))
    return i18n::formatLongDate(*time);
  return scheduledFor;
}

}  // namespace velmora::security
