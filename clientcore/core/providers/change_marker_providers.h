#pragma once

// Two signals that a live event leaves for the detail screen showing the thing it is about (both are reset
// at sign-in):
//
//   jobStatusChangedIdProvider           the id of the job whose status changed last. The job detail
//                                        screen of that job sets it back to none and reloads the job.
//   conversationActionsChangedProvider   the id of the conversation whose action items or events changed
//                                        last. Its detail screen sets it back to none and fetches its
//                                        actions again.
//
//   container.read(jobStatusChangedIdProvider.notifier()).set(jobId);

#include <optional>
#include <string>

#include "engine/state/state_provider.h"

namespace velmora {

inline const engine::StateProvider<std::optional<std::string>> jobStatusChangedIdProvider{
    "jobStatusChangedIdProvider", std::nullopt};

inline const engine::StateProvider<std::optional<std::string>> conversationActionsChangedProvider{
    "conversationActionsChangedProvider", std::nullopt};

}  // namespace velmora
