#pragma once

// The time between asking for the account's deletion and the deletion itself.
//
// AccountDeletionScreen blocks a signed-in user whose account is scheduled for deletion: it names the date
// and offers to keep the account (then on to the actions tab) or to sign out. It has no header and stays
// through a forced sign-out.
//
// RestoreAccountScreen shows the deletion status the service reports: the date and the keep button while the
// deletion is pending, "too late" with a mail to support once it runs, or that nothing is scheduled. It loads
// the status each time it opens and keeps showing the last status while it loads again.

#include <gtkmm/button.h>

#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/security/state/deletion_status.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::security {

namespace parts {
class BusyButton;
}

class AccountDeletionScreen : public Gtk::Box {
 public:
  AccountDeletionScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container);

  const std::string& scheduledFor() const { return scheduledFor_; }

 private:
  engine::Task<void> keepAccount();
  engine::Task<void> signOut();
  void setBusy(bool busy);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  std::shared_ptr<AuthService> auth_;
  std::string scheduledFor_;
  parts::BusyButton* keep_ = nullptr;
  Gtk::Button* signOut_ = nullptr;
  bool busy_ = false;
  engine::AliveToken alive_;
};

class RestoreAccountScreen : public SecurityPage {
 public:
  RestoreAccountScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

 private:
  void render(const engine::AsyncValue<DeletionStatus>& value);
  Gtk::Widget* bodyFor(const DeletionStatus& status);
  Gtk::Widget* placeholder();
  engine::Task<void> keepAccount();
  engine::Task<void> emailSupport();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  std::optional<engine::AsyncValue<DeletionStatus>> shown_;
  bool busy_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
