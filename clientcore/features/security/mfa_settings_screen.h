#pragma once

// MFASettingsScreen: whether two-factor authentication is on, and its actions: set it up (the setup page,
// which reports how many backup codes it issued), get new backup codes and turn it off (both after a fresh
// proof of identity). The status loads on opening and again after every action, so the page always ends as
// the service reports it; while a load runs the buttons are shown but do nothing.

#include <cstdint>
#include <exception>
#include <memory>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/security/state/secret_clipboard.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora {

class MFASettingsScreen : public SecurityPage {
 public:
  MFASettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                    engine::ProviderContainer& container);

  bool loading() const { return loading_; }
  std::int64_t backupCodesLeft() const { return codesLeft_; }

 private:
  void render();
  void loadStatus();
  engine::Task<void> load();
  engine::Task<void> setUp();
  engine::Task<void> regenerate();
  engine::Task<void> disable();
  widgets::ModalContext modal();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<SecretClipboard> clipboard_;
  bool loading_ = true;
  bool loaded_ = false;
  std::exception_ptr error_;
  bool enabled_ = false;
  std::int64_t codesLeft_ = 0;
  int generation_ = 0;
  engine::AliveToken alive_;
};

}  // namespace velmora
