#pragma once

// PasskeysNotifier (passkeysProvider): the state of the passkeys screen and its requests: loading the list,
// removing one passkey and registering a new one. It lives while the screen watches it, so every visit loads
// afresh. A reload keeps the last list on screen until the new one lands; a failed load keeps it too and
// holds the failure, which the screen shows above it. Only the latest load lands: one overtaken by a newer
// load is dropped.
//
//   engine::spawn(ref.read(passkeysProvider.notifier()).load(), alive_, "passkeys");

#include <memory>
#include <string>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/security/state/passkey_service.h"
#include "clientcore/features/security/state/passkeys_state.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::security {

class PasskeysNotifier : public engine::Notifier<PasskeysState> {
 public:
  static constexpr const char* kLogName = "Passkeys";

  explicit PasskeysNotifier(engine::Ref ref);

  // Loads the list. A failure is logged and becomes the state's error; the list stays as it was.
  engine::Task<void> load();
  // Deletes the passkey, then loads the list again. A failed delete is thrown and changes nothing.
  engine::Task<void> remove(std::string credentialId);
  // Registers a new passkey and then loads the list again. False without asking anything while a
  // registration is under way; a failed registration is thrown once the state says it has ended.
  engine::Task<bool> registerNew();

 private:
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<PasskeyService> passkeys_;
  engine::LatestWins loads_;
};

inline const engine::NotifierProvider<PasskeysNotifier> passkeysProvider{"passkeysProvider",
                                                                         engine::autoDispose};

}  // namespace velmora::security
