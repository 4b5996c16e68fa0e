#pragma once

// First-run telemetry: one info line per event (component "FirstRun", the event's wire name as message) with
// this run's variant and attempt id (FirstRunTelemetryContext), the flow version, the chosen capabilities and
// the primary one. The first-run pages record their steps; the features that show the first result (the
// receptionist's test call, the conversations feed) record theirs through the same call.
//
//   recordFirstRunEvent(container, FirstRunEvent::firstResultShown, VelmoraCapability::aiReceptionist,
//                       {VelmoraCapability::aiReceptionist});

#include <optional>
#include <string_view>
#include <vector>

#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/navigation/first_run_telemetry_context.h"
#include "engine/state/provider_container.h"

namespace velmora {

enum class FirstRunEvent {
  outcomesViewed,
  outcomesSubmitted,
  outcomesSkipped,
  primaryViewed,
  startViewed,
  tryNow,
  setupLater,
  firstResultStarted,
  firstResultFailed,
  firstResultShown,
  preferenceSaveFailed,
  completionSaveFailed,
  notificationsPrompted,
  notificationsGranted,
  notificationsDeclined
};

// "first_run.outcomes_viewed" and so on.
std::string_view firstRunEventName(FirstRunEvent event);

// The payload of an event, keys in order: event, first_run_variant, first_run_attempt_id (when made),
// flow_version, selected_count, capability_ids (joined with ",", when any), primary_capability_id.
LogPayload firstRunTelemetryPayload(FirstRunEvent event, const FirstRunTelemetryContext& context,
                                    std::optional<VelmoraCapability> primary,
                                    const std::vector<VelmoraCapability>& selected);
void recordFirstRunEvent(FirstRunEvent event, const FirstRunTelemetryContext& context,
                         std::optional<VelmoraCapability> primary = std::nullopt,
                         const std::vector<VelmoraCapability>& selected = {});
// The same with the process's context.
void recordFirstRunEvent(engine::ProviderContainer& container, FirstRunEvent event,
                         std::optional<VelmoraCapability> primary = std::nullopt,
                         const std::vector<VelmoraCapability>& selected = {});

}  // namespace velmora
