#pragma once

// MFASettingsScreen: whether two-factor authentication is on, and its actions: set it up (the setup page,
// which reports how many backup codes it issued), get new backup codes and turn it off (both after a fresh
// proof of identity). The status loads on opening and again after every action, so the page always ends as
// the service reports it; while a load runs the buttons are shown but do nothing. The status and the
// requests are MFASettingsNotifier's; this page shows them and asks the questions.

#include <memory>

#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/security/state/mfa_settings_state.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::security {

class MFASettingsScreen : public SecurityPage {
 public:
  MFASettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                    engine::ProviderContainer& container);

 private:
  void render(const MFASettingsState& state);
  void loadStatus();
  engine::Task<void> setUp();
  engine::Task<void> regenerate();
  engine::Task<void> disable();
  widgets::ModalContext modal();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  std::shared_ptr<SecretClipboard> clipboard_;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
