/*
 * Chooses where the day's code comes from and aligns the local secret with the service's on the
 * way. codeFor runs computing as the notifier's own work. computing returns the code found in the
 * status, or else awaits synced, which adopts the service's secret or sends the local one. When
 * synced fails, computing generates the code from the local secret alone.
 */
#include "clientcore/features/profile/state/daily_code_sync.h"

#include <exception>
#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/profile/api/profile_requests.h"
#include "clientcore/features/profile/state/daily_code_service.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::profile {
namespace {

constexpr std::string_view kCodeLog = "SecurityCode";

}  // namespace

DailyCodeSyncNotifier::DailyCodeSyncNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DailyCodeSyncState{}) {}

engine::Task<std::string> DailyCodeSyncNotifier::codeFor(std::optional<SecurityCodeStatus> status) {
  return runOwnWork(computing(std::move(status)), "daily code");
}

engine::Task<std::string> DailyCodeSyncNotifier::computing(std::optional<SecurityCodeStatus> status) {
  // The shared pointer is held for the whole coroutine because synced receives only a reference,
  // which has to stay valid across its waits.
  std::shared_ptr<DailyCodeService> codes = ref().read(dailyCodeServiceProvider);
  if (status && status->dailyCode && !status->dailyCode->empty()) {
    devLog("Using daily code from API response", kCodeLog);
    if (status->secret && !status->secret->empty()) {
      engine::Task<void> storing = codes->storeSecret(*status->secret);
      // This wait is not settled, so a failed store ends the call with its error even though the
      // code is at hand.
      co_await std::move(storing);
    }
    co_return *status->dailyCode;
  }
  setState({.syncing = true});
  engine::Task<std::string> syncing = synced(*codes, std::move(status));
  // Settling the failure makes sure that syncing is set back to false before the fallback starts;
  // a plain co_await would leave by exception and skip that.
  engine::JobOutcome<std::string> outcome = co_await engine::settle(std::move(syncing));
  setState({.syncing = false});
  if (!outcome.failed()) co_return outcome.take();
  devError("Backend sync failed, falling back to local-only code generation",
           {.name = std::string(kCodeLog), .error = engine::describeException(outcome.error())});
  // If only the sending failed, the secret is already stored and this returns the same one. If the
  // keyring was the cause, this may throw again, and then the caller sees the error.
  engine::Task<std::string> getting = codes->getOrCreateSecret();
  const std::string secret = co_await std::move(getting);
  co_return generateDailyCode(secret);
}

engine::Task<std::string> DailyCodeSyncNotifier::synced(DailyCodeService& codes,
                                                        std::optional<SecurityCodeStatus> status) {
  const bool serviceHas = status && status->hasSecret;
  const std::optional<std::string> serviceSecret = status ? status->secret : std::nullopt;
  devLog("Backend status", kCodeLog, {.payload = LogPayload{{"hasSecret", serviceHas}}});
  if (serviceHas && serviceSecret && !serviceSecret->empty()) {
    devLog("Syncing secret from backend to local storage", kCodeLog);
    engine::Task<void> storing = codes.storeSecret(*serviceSecret);
    co_await std::move(storing);
    co_return generateDailyCode(*serviceSecret);
  }
  // This has to be asked before getOrCreateSecret, which creates the missing entry. Asked
  // afterwards, it would answer true on a first setup too, and the status would not be invalidated
  // below.
  engine::Task<bool> checking = codes.hasSecret();
  const bool local = co_await std::move(checking);
  devLog("Local secret exists", kCodeLog, {.payload = LogPayload{{"exists", local}}});
  std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  if (local) {
    devLog("Local secret exists but backend missing - syncing to backend", kCodeLog);
  } else {
    devLog("First time setup - generating new secret", kCodeLog);
  }
  engine::Task<std::string> getting = codes.getOrCreateSecret();
  const std::string secret = co_await std::move(getting);
  if (!local) devLog("Sending secret to backend", kCodeLog);
  engine::Task<void> sending = profile::setupDailyCode(api, secret);
  // An exception here skips the invalidation and the code below and goes to computing, which logs
  // it and falls back.
  co_await std::move(sending);
  if (local) {
    devLog("Secret synced to backend", kCodeLog);
  } else {
    devLog("Secret successfully synced to backend", kCodeLog);
    ref().invalidate(securityCodeStatusProvider);
  }
  co_return generateDailyCode(secret);
}

}  // namespace velmora::profile
