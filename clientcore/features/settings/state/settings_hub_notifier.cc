/*
 * Runs the hub's three account and desktop actions, each split into a public method that starts
 * the work and a private coroutine that does it. The state's flags both drive the display and act
 * as the lock: sign-out and deletion each check the two flags, so neither starts while the other
 * runs. The launch switch stands outside that lock and shows its new position before the desktop
 * has answered.
 */
#include "clientcore/features/settings/state/settings_hub_notifier.h"

#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/account_deletion_blocked_error.h"
#include "clientcore/core/platform/launch_at_login_service.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/async/settle.h"

namespace velmora::settings {

SettingsHubNotifier::SettingsHubNotifier(engine::Ref ref)
    : Notifier(std::move(ref), SettingsHubState{}),
      auth_(this->ref().read(authServiceProvider)),
      preferences_(this->ref().read(preferencesProvider)) {
  // Without preferences, or with nothing stored under the key, the switch starts off.
  if (preferences_) setState({.launchAtLogin = preferences_->getBool(kLaunchAtLoginKey).value_or(false)});
}

// Changes one flag on a copy of the current state, so the other two keep their values when actions
// overlap.
void SettingsHubNotifier::setBusy(bool SettingsHubState::*which, bool value) {
  SettingsHubState next = state();
  next.*which = value;
  setState(next);
}

engine::Task<bool> SettingsHubNotifier::setLaunchAtLogin(bool on) {
  return runOwnWork(applyLaunchAtLogin(on), "launch at login");
}

engine::Task<bool> SettingsHubNotifier::applyLaunchAtLogin(bool on) {
  setBusy(&SettingsHubState::launchAtLogin, on);
  engine::Task<bool> change = on ? LaunchAtLoginService::enable() : LaunchAtLoginService::disable();
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(change));
  // A thrown failure and an answer of false are treated alike. The preference is written only
  // after success, so a refused change leaves the stored choice as it was.
  if (!outcome.failed() && outcome.value()) {
    if (preferences_) preferences_->setBool(kLaunchAtLoginKey, on);
    co_return true;
  }
  setBusy(&SettingsHubState::launchAtLogin, !on);
  co_return false;
}

engine::Task<bool> SettingsHubNotifier::signOut() {
  if (state().loggingOut || state().deleting) co_return false;
  engine::Task<void> leaving = runOwnWork(leave(), "sign out");
  co_await std::move(leaving);
  co_return true;
}

engine::Task<void> SettingsHubNotifier::leave() {
  setBusy(&SettingsHubState::loggingOut, true);
  engine::Task<void> leaving = auth_->logout();
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(leaving));
  // Lowered before the failure is rethrown; otherwise a failed sign-out would leave the flag up
  // and block every later sign-out and deletion.
  setBusy(&SettingsHubState::loggingOut, false);
  if (outcome.failed()) std::rethrow_exception(outcome.error());
}

engine::Task<std::optional<AccountDeletionOutcome>> SettingsHubNotifier::deleteAccount(
    bool acknowledgeCreditLoss) {
  // An empty optional means that nothing was started, which differs from a started deletion that
  // failed: that one returns an outcome with `error` set.
  if (state().loggingOut || state().deleting) co_return std::nullopt;
  engine::Task<AccountDeletionOutcome> deleting =
      runOwnWork(deleteNow(acknowledgeCreditLoss), "delete account");
  co_return co_await std::move(deleting);
}

engine::Task<AccountDeletionOutcome> SettingsHubNotifier::deleteNow(bool acknowledgeCreditLoss) {
  setBusy(&SettingsHubState::deleting, true);
  engine::Task<nlohmann::json> deleting = auth_->deleteAccount(acknowledgeCreditLoss);
  const engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(deleting));
  setBusy(&SettingsHubState::deleting, false);
  if (!outcome.failed()) co_return AccountDeletionOutcome{.deleted = true};
  // Rethrowing is how the exception's type is recovered from the stored pointer. A blocked
  // deletion fills `blocked` whatever its code, since an unknown code maps to reportError; a
  // missing balance becomes 0. Other exceptions fall through to the outcome that carries the error
  // alone.
  try {
    std::rethrow_exception(outcome.error());
  } catch (const AccountDeletionBlockedError& refused) {
    co_return AccountDeletionOutcome{.blocked = deletionBlockedAnswer(refused.code()),
                                     .creditsBalance = refused.creditsBalance().value_or(0),
                                     .message = refused.error(),
                                     .error = outcome.error()};
  } catch (...) {
  }
  co_return AccountDeletionOutcome{.error = outcome.error()};
}

}  // namespace velmora::settings
