#pragma once

// PasskeysScreen: the passkeys registered for the account, removing one, and adding one. This desktop has
// no passkey authenticator: an attempt to add one asks the service to begin and then ends with the error
// notification that this device does not support passkeys. A reload after a change keeps the list on screen
// until the new one arrives; a failed load shows the error block above the last list. The state and the
// requests are PasskeysNotifier's; this page shows them and asks the questions.

#include <memory>

#include "clientcore/core/models/account/passkey_info.h"
#include "clientcore/features/security/state/passkeys_state.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::security {

class PasskeysScreen : public SecurityPage {
 public:
  PasskeysScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);

 private:
  void reload();
  engine::Task<void> removePasskey(PasskeyInfo passkey);
  engine::Task<void> addPasskey();
  void render(const PasskeysState& state);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
