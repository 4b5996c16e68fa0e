#pragma once

// MFASetupNotifier (mfaSetupProvider): the enrolment of an authenticator app as the setup page shows it (an
// MFASetupFlow) and its two requests: beginning the setup, which gives the secret, and checking the first
// code, which gives the backup codes. It lives while the page watches it, so the secret and the codes go with
// the page.
//
//   MFASetupNotifier& setup = ref.read(mfaSetupProvider.notifier());
//   if (!co_await setup.start()) leave();   // two-factor authentication is on already

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/security/state/mfa_setup_flow.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::security {

class MFASetupNotifier : public engine::Notifier<MFASetupFlow> {
 public:
  static constexpr const char* kLogName = "MFASetup";

  explicit MFASetupNotifier(engine::Ref ref);

  // Asks the service to begin the setup, from a new flow. A failure is logged and becomes the flow's start
  // error; false when the account has two-factor authentication on already: the flow is finished then and the
  // page leaves.
  engine::Task<bool> start();
  // Checks `code` (six characters, trimmed by the page) in the verify step; the flow moves on to the backup
  // codes. Nothing happens in another step or while a check runs (false). A failed check is thrown once the
  // flow no longer says it runs.
  engine::Task<bool> verify(std::string code);

  void next();
  MFASetupFlow::Back back();
  void setCodeError(std::optional<std::string> error);
  void finish();

 private:
  std::shared_ptr<AuthService> auth_;
};

inline const engine::NotifierProvider<MFASetupNotifier> mfaSetupProvider{"mfaSetupProvider",
                                                                         engine::autoDispose};

}  // namespace velmora::security
