#pragma once

// MFASettingsNotifier (mfaSettingsProvider): the two-factor status the settings page shows, and the
// requests that change it: new backup codes and turning it off (each with a proof of identity the page asked
// for). Every change loads the status again, so the page always ends as the service reports it; only the
// latest load lands. It lives while the page watches it.
//
//   engine::spawn(ref.read(mfaSettingsProvider.notifier()).load(), alive_, "mfa status");

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/security/state/mfa_settings_state.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::security {

class MFASettingsNotifier : public engine::Notifier<MFASettingsState> {
 public:
  static constexpr const char* kLogName = "MFASettings";

  explicit MFASettingsNotifier(engine::Ref ref);

  // Loads the status. A failure is logged and becomes the state's error, and the page no longer counts as
  // loaded.
  engine::Task<void> load();
  // The setup page has closed: with the number of backup codes it issued when it enrolled an app (the page
  // shows "on" with them at once), without one otherwise. Loads the status either way.
  void setupEnded(std::optional<int> issued);
  // New backup codes, which replace the old ones; the count follows them and the status loads again. A
  // failure is thrown and changes nothing.
  engine::Task<std::vector<std::string>> regenerateBackupCodes(MFAChangeProof proof);
  // Turns two-factor authentication off, then loads the status again. A failure is thrown and changes
  // nothing.
  engine::Task<void> disable(MFAChangeProof proof);

 private:
  std::shared_ptr<AuthService> auth_;
  engine::LatestWins loads_;
};

inline const engine::NotifierProvider<MFASettingsNotifier> mfaSettingsProvider{"mfaSettingsProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::security
