#pragma once

// SecurityHubScreen: every account-security entry on one page: how the user signs in (password, e-mail
// address, two-factor authentication) and who has access (devices, apps and API keys, recent activity).
// Each row pushes its page, so back returns here. The e-mail row can be used only once the service has said
// that e-mail changes are available for the account; until then (and after a failure) it says they are not.
// This desktop has no passkey authenticator, so the hub has no passkeys row.

#include <memory>

#include "clientcore/features/security/widgets/security_page.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppListTile;
}  // namespace velmora::widgets

namespace velmora::security {

class SecurityHubScreen : public SecurityPage {
 public:
  SecurityHubScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                    engine::ProviderContainer& container);

  widgets::AppListTile* emailRow() const { return emailRow_; }

 private:
  void showEmailRow(bool available);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  Gtk::Box emailSlot_{Gtk::ORIENTATION_VERTICAL};
  widgets::AppListTile* emailRow_ = nullptr;
  std::optional<bool> shownAvailable_;
};

}  // namespace velmora::security
