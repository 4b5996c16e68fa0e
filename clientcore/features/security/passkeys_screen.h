#pragma once

// PasskeysScreen: the passkeys registered for the account, removing one, and adding one. This desktop has
// no passkey authenticator: an attempt to add one asks the service to begin and then ends with the error
// notification that this device does not support passkeys. A reload after a change keeps the list on screen
// until the new one arrives; a failed load shows the error block above the last list.

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/passkey_service.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora {

class PasskeysScreen : public SecurityPage {
 public:
  PasskeysScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);

 private:
  void reload();
  engine::Task<void> load();
  engine::Task<void> remove(PasskeyInfo passkey);
  engine::Task<void> add();
  void render();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<PasskeyService> passkeys_;
  std::optional<std::vector<PasskeyInfo>> list_;
  std::exception_ptr error_;
  bool loading_ = true;
  bool registering_ = false;
  int generation_ = 0;
  engine::AliveToken alive_;
};

}  // namespace velmora
