#pragma once

// DeviceManagementScreen ("/device-management"): what a session limited to device management sees when the
// account is at its plan's device limit: the devices, a way to remove another one (after which this device
// gets full access and the sign-in finishes, carrying a pending account link) and a way to sign out instead.
// F5 and the retry of a failed load reload the list. The list and the removals are the DeviceLimitNotifier's;
// the screen asks before a removal, tells its outcome and finishes the sign-in.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/auth/sign_in_notices.h"
#include "clientcore/features/devices/state/device_limit_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::devices {

class DeviceManagementScreen : public Gtk::Box, public SignInNotices {
 public:
  DeviceManagementScreen(engine::Router& router, engine::ProviderContainer& container,
                         std::shared_ptr<const AppLocalizations> texts, std::optional<OAuthLinkRequest> link);

  const DeviceListState& state() const;
  Gtk::Button& signOutButton() { return signOut_; }
  void reload();
  // Asks, then removes the device (what its row's button does).
  void removeDevice(const std::string& deviceId);

  void showError(const std::string& message) override;
  void showSuccess(const std::string& message) override;

 private:
  void render();
  // Puts the content in the sign-in screens' card (wide windows) or on the page itself.
  void frame(bool card);
  engine::Task<void> runRemove(std::string deviceId);
  // Tells a removal's outcome once; a removal that gave this device full access finishes the sign-in.
  void removalChanged(const DeviceLimitState& before, const DeviceLimitState& now);
  engine::Task<void> finishSignIn(AuthTokenResponse session);
  DeviceLimitNotifier& devices() const;
  engine::Task<void> runSignOut();

  engine::Router& router_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::optional<OAuthLinkRequest> link_;
  std::shared_ptr<AuthService> auth_;
  mutable engine::Ref ref_;
  engine::Subscription removals_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button signOut_;
  // The bar at the bottom of the window that holds the sign-out button unless the content is in a card.
  Gtk::Box bar_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* barFrame_ = nullptr;
  Gtk::Widget* constrained_ = nullptr;
  std::unique_ptr<adaptive::SizeClassWatcher> sizeClass_;
  engine::AliveToken alive_;
};

}  // namespace velmora::devices
