#pragma once

// workflowReadinessProvider: the readiness snapshot of the signed-in account (WorkflowReadiness), loaded
// from GET "/me/workflows/readiness" and refreshed every 60 s on the engine clock while something watches
// it (auto-dispose: the timer goes with the last watcher). A failed check keeps the schedule with back-off
// (60 s after the first failure, doubling to 10 min, jittered); the first check that loads resets it. Screens
// invalidate it to check again (a retry, the return from a setup screen, before a workflow starts). Every
// failure is the provider's error: the format errors of the answer ("Unconfirmed account", "Stale workflow
// readiness", "Unconfirmed workflow readiness", "... eligibility", "... number", "Workflow account changed"),
// type errors and HTTP errors. Callers show a failed load as "Couldn't check your setup" with a retry, never
// as a guessed stage.
//
// Two seams with safe defaults, for the lead to wire when their owners land:
//   pendingNumberOrderReaderProvider  whether the local number-order journal holds a pending order for the
//                                     user: true, false, or nothing when the journal cannot be read (which
//                                     stage() treats as "checking" while no number is ready). The default
//                                     reads no journal and answers nothing.
//   readinessWallClockProvider        the local UTC clock (tests put it a few minutes off).
//
//   const engine::AsyncValue<onboarding::WorkflowReadiness>& now = ref.watch(workflowReadinessProvider);

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"

namespace velmora::onboarding {

using PendingNumberOrderReader = std::function<engine::Task<std::optional<bool>>(std::string userId)>;
using WallClock = std::function<utils::UtcInstant()>;

inline constexpr std::chrono::seconds kReadinessRefresh{60};
inline constexpr std::chrono::minutes kReadinessMaxRetryDelay{10};

// The wait before the check that follows `failures` failed checks in a row (1 for the first), for a random
// draw `unit` in [0, 1).
engine::Clock::Duration readinessRetryDelay(int failures, double unit);

namespace detail {
// How many checks in a row failed; it outlives the snapshot's computations (and its disposal).
struct ReadinessFailures {
  int count = 0;
};
inline const engine::Provider<std::shared_ptr<ReadinessFailures>> readinessFailuresProvider{
    "readinessFailuresProvider", [](engine::Ref&) { return std::make_shared<ReadinessFailures>(); }};

engine::Task<std::optional<bool>> noNumberOrderJournal(std::string userId);
utils::UtcInstant systemWallClock();
engine::Task<WorkflowReadiness> loadWorkflowReadinessOf(engine::Ref& ref);
}  // namespace detail

inline const engine::Provider<PendingNumberOrderReader> pendingNumberOrderReaderProvider{
    "pendingNumberOrderReaderProvider",
    [](engine::Ref&) -> PendingNumberOrderReader { return detail::noNumberOrderJournal; }};

inline const engine::Provider<WallClock> readinessWallClockProvider{
    "readinessWallClockProvider", [](engine::Ref&) -> WallClock { return detail::systemWallClock; }};

// One load, without the provider: GET the readiness, check the account and the freshness against the
// service's clock, read the journal, build the snapshot, and compare with `profileUserId` when known.
engine::Task<WorkflowReadiness> loadWorkflowReadiness(ApiClient& api,
                                                      std::optional<std::string> profileUserId,
                                                      PendingNumberOrderReader pendingOrder, WallClock clock);

inline const engine::FutureProvider<WorkflowReadiness> workflowReadinessProvider{
    "workflowReadinessProvider", detail::loadWorkflowReadinessOf, engine::autoDispose};

}  // namespace velmora::onboarding
