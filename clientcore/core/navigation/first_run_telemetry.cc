/*
 * Builds the log record of a first-run event and writes it as an info line. The event's position
 * in the enumeration selects its wire name, which serves both as the message and as a payload
 * field. The payload then takes the variant and attempt id from the context and the capabilities
 * from the caller. The container overload only looks up the shared context and passes on to the
 * other one.
 */
#include "clientcore/core/navigation/first_run_telemetry.h"

#include <array>
#include <string>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

// Live call notes count as calling.
std::optional<VelmoraCapability> asSelectable(std::optional<VelmoraCapability> capability) {
  // Only the primary capability goes through this mapping; a primary of liveCallNotes is reported
  // under the id of calling, and no value stays no value.
  if (capability == VelmoraCapability::liveCallNotes) return VelmoraCapability::calling;
  return capability;
}

}  // namespace

std::string_view firstRunEventName(FirstRunEvent event) {
  // The order must match FirstRunEvent, because the cast value is the index: firstResultStarted is
  // 7 and gives "first_run.first_result_started". A new event needs a name at the same position
  // and a larger array size. The returned view points at a literal, so it stays valid.
  static constexpr std::array<std::string_view, 15> kNames = {"first_run.outcomes_viewed",
                                                              "first_run.outcomes_submitted",
                                                              "first_run.outcomes_skipped",
                                                              "first_run.primary_viewed",
                                                              "first_run.start_viewed",
                                                              "first_run.try_now",
                                                              "first_run.setup_later",
                                                              "first_run.first_result_started",
                                                              "first_run.first_result_failed",
                                                              "first_run.first_result_shown",
                                                              "first_run.preference_save_failed",
                                                              "first_run.completion_save_failed",
                                                              "first_run.notifications_prompted",
                                                              "first_run.notifications_granted",
                                                              "first_run.notifications_declined"};
  return kNames[static_cast<std::size_t>(event)];
}

LogPayload firstRunTelemetryPayload(FirstRunEvent event, const FirstRunTelemetryContext& context,
                                    std::optional<VelmoraCapability> primary,
                                    const std::vector<VelmoraCapability>& selected) {
  LogPayload payload = LogPayload::object();
  payload["event"] = std::string(firstRunEventName(event));
  payload["first_run_variant"] = context.variant();
  // Reads the id without making one, so an event recorded before the first run was offered simply
  // lacks the key.
  if (context.attemptId()) payload["first_run_attempt_id"] = *context.attemptId();
  payload["flow_version"] = 1;
  // Count and ids both come from the normalized list, so they agree with each other even where the
  // caller's list differs from it.
  const std::vector<VelmoraCapability> chosen = VelmoraCapability::normalize(selected);
  payload["selected_count"] = chosen.size();
  if (!chosen.empty()) {
    std::string ids;
    for (VelmoraCapability capability : chosen) {
      // The comma goes before each id except the first, so two ids "a" and "b" give "a,b" with
      // none trailing.
      if (!ids.empty()) ids += ',';
      ids += capability.id();
    }
    payload["capability_ids"] = ids;
  }
  // Without a primary capability the key is left out rather than written empty.
  if (const auto first = asSelectable(primary)) payload["primary_capability_id"] = std::string(first->id());
  return payload;
}

void recordFirstRunEvent(FirstRunEvent event, const FirstRunTelemetryContext& context,
                         std::optional<VelmoraCapability> primary,
                         const std::vector<VelmoraCapability>& selected) {
  devInfo(firstRunEventName(event), "FirstRun", firstRunTelemetryPayload(event, context, primary, selected));
}

void recordFirstRunEvent(engine::ProviderContainer& container, FirstRunEvent event,
                         std::optional<VelmoraCapability> primary,
                         const std::vector<VelmoraCapability>& selected) {
  recordFirstRunEvent(event, *container.read(firstRunTelemetryContextProvider), primary, selected);
}

}  // namespace velmora
