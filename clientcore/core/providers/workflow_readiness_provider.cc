#include "clientcore/core/providers/workflow_readiness_provider.h"

#include <chrono>
#include <memory>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/retry.h"
#include "engine/async/settle.h"
#include "engine/async/timer.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kLog = "Workflow";

}  // namespace

engine::Clock::Duration readinessRetryDelay(int failures, double unit) {
  return engine::backoffDelay(
      engine::RetryPolicy{
          .initialDelay = kReadinessRefresh, .multiplier = 2.0, .maxDelay = kReadinessMaxRetryDelay},
      failures, unit);
}

namespace detail {

engine::Task<std::optional<bool>> noNumberOrderJournal(std::string) { co_return std::nullopt; }

utils::UtcInstant systemWallClock() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

engine::Task<WorkflowReadiness> loadWorkflowReadinessOf(engine::Ref& ref) {
  // Only the loaded profile's account matters: a profile that loads or fails does not run the check again.
  const std::optional<std::string> profileUserId =
      ref.watch(profileProvider.select([](const engine::AsyncValue<BasicProfile>& profile) {
        const BasicProfile* loaded = profile.valueOrNull();
        return loaded ? std::optional<std::string>(loaded->userId) : std::nullopt;
      }));
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  const PendingNumberOrderReader pendingOrder = ref.watch(pendingNumberOrderReaderProvider);
  const WallClock clock = ref.watch(readinessWallClockProvider);
  const std::shared_ptr<ReadinessFailures> failures = ref.read(readinessFailuresProvider);

  // A watched snapshot refreshes itself a minute after each load; the timer goes with the provider.
  auto refresh = std::make_shared<engine::Timer>();
  ref.onDispose([refresh] { refresh->cancel(); });
  engine::JobOutcome<WorkflowReadiness> outcome =
      co_await engine::settle(loadWorkflowReadiness(*api, profileUserId, pendingOrder, clock));
  if (outcome.failed()) {
    // A failure keeps the schedule, later after each failure in a row: the page sees a service that answers
    // again without a restart, and one that keeps failing is not asked every minute.
    ++failures->count;
    const engine::Clock::Duration wait =
        readinessRetryDelay(failures->count, engine::detail::retryRandom(engine::RetryPolicy{}));
    refresh->start(wait, [ref]() mutable { ref.invalidateSelf(); });
    devWarn("Workflow readiness not confirmed", kLog,
            {{"failures", failures->count},
             {"retryInSeconds", std::chrono::duration_cast<std::chrono::seconds>(wait).count()}},
            engine::describeException(outcome.error()));
    std::rethrow_exception(outcome.error());
  }
  failures->count = 0;
  refresh->start(kReadinessRefresh, [ref]() mutable { ref.invalidateSelf(); });
  co_return outcome.value();
}

}  // namespace detail

engine::Task<WorkflowReadiness> loadWorkflowReadiness(ApiClient& api,
                                                      std::optional<std::string> profileUserId,
                                                      PendingNumberOrderReader pendingOrder,
                                                      WallClock clock) {
  const engine::http::HttpResponse response = co_await api.get("/me/workflows/readiness");
  const nlohmann::json& answer = response.json();
  if (!response.isJson() || !answer.is_object()) throw JsonTypeError("a JSON object");
  const auto userId = answer.find("user_id");
  if (userId == answer.end() || !userId->is_string() || userId->get<std::string>().empty()) {
    throw FormatError("Unconfirmed account");
  }
  const auto checkedAt = answer.find("checked_at");
  if (checkedAt != answer.end() && !checkedAt->is_null() && !checkedAt->is_string()) {
    throw engine::JsonDecodeError("$.checked_at", "expected a string");
  }
  const std::string checkedText =
      checkedAt != answer.end() && checkedAt->is_string() ? checkedAt->get<std::string>() : std::string();
  // The service's own clock where it tells it, so that a desktop clock a few minutes off passes.
  std::optional<utils::UtcInstant> serviceNow;
  if (const auto date = response.headers.get("Date")) serviceNow = parseHttpDate(*date);
  checkReadinessFreshness(checkedText, serviceNow, clock());

  const std::string user = userId->get<std::string>();
  const std::optional<bool> pending = co_await pendingOrder(user);
  WorkflowReadiness snapshot = WorkflowReadiness::fromJson(answer, pending);
  if (profileUserId && !profileUserId->empty() && *profileUserId != snapshot.userId()) {
    throw FormatError("Workflow account changed");
  }
  co_return snapshot;
}

}  // namespace velmora::onboarding
