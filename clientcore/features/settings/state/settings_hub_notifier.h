#pragma once

// SettingsHubNotifier (settingsHubProvider): what the settings hub does in place besides the profile: the
// desktop's "Open at login" switch (shown at once, put back when the desktop refuses), signing out and
// deleting the account. Each runs as this notifier's own work, so it ends as it should when the hub has gone
// meanwhile; the state says which runs, and a second tap meanwhile does nothing. The questions before a
// deletion and the answers to a refused one are the hub's.
//
//   engine::Task<bool> leaving = ref.read(settingsHubProvider.notifier()).signOut();
//   if (co_await std::move(leaving)) router.go(routes::login);

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/settings/state/settings_rules.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

struct SettingsHubState {
  // The switch's position: the stored choice, or the one being applied.
  bool launchAtLogin = false;
  bool loggingOut = false;
  bool deleting = false;

  bool operator==(const SettingsHubState&) const = default;
};

// How a deletion ended.
struct AccountDeletionOutcome {
  // The service accepted: this device is signed out.
  bool deleted = false;
  // A refusal the hub answers in its own way, with the purchased credits that would be lost and the
  // service's text.
  std::optional<DeletionBlockedAnswer> blocked;
  std::int64_t creditsBalance = 0;
  std::string message;
  // The failure, a refusal among them.
  std::exception_ptr error;
};

class SettingsHubNotifier : public engine::Notifier<SettingsHubState> {
 public:
  static constexpr std::string_view kLaunchAtLoginKey = "launch_at_login_enabled";

  explicit SettingsHubNotifier(engine::Ref ref);

  // Turns "Open at login" on or off: the state shows `on` at once; when the desktop refuses it goes back
  // and the answer is false. A success is stored in the preferences.
  engine::Task<bool> setLaunchAtLogin(bool on);
  // Signs out: false without asking while a sign-out or a deletion runs; a failure is thrown.
  engine::Task<bool> signOut();
  // Deletes the account (`acknowledgeCreditLoss` after the user accepted the loss of purchased credits).
  // Nothing while a sign-out or a deletion runs.
  engine::Task<std::optional<AccountDeletionOutcome>> deleteAccount(bool acknowledgeCreditLoss);

 private:
  engine::Task<bool> applyLaunchAtLogin(bool on);
  engine::Task<void> leave();
  engine::Task<AccountDeletionOutcome> deleteNow(bool acknowledgeCreditLoss);
  void setBusy(bool SettingsHubState::*which, bool value);

  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<engine::platform::Preferences> preferences_;
};

inline const engine::NotifierProvider<SettingsHubNotifier> settingsHubProvider{"settingsHubProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::settings
