/*
 * Connects each security screen's identifier to a function that builds it. Registration constructs
 * no screen: it stores builders, and each call of one makes a new widget from the router, the
 * route state and the provider container. The two e-mail change pages are wrapped in a gate, while
 * the others are built directly.
 */
#include "clientcore/features/security/security_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/security/account_deletion_screens.h"
#include "clientcore/features/security/change_password_screen.h"
#include "clientcore/features/security/devices_screen.h"
#include "clientcore/features/security/email_change_screens.h"
#include "clientcore/features/security/mfa_settings_screen.h"
#include "clientcore/features/security/mfa_setup_screen.h"
#include "clientcore/features/security/passkeys_screen.h"
#include "clientcore/features/security/security_activity_screen.h"
#include "clientcore/features/security/security_hub_screen.h"

namespace velmora::security {

namespace {

// A builder of a security screen that takes the screen's texts, where it stands and the process's providers.
template <typename Screen>
ScreenBuilder securityScreen(engine::ProviderContainer& container) {
  // The container is captured by reference, so it must outlive the registered builders. The texts
  // are read on each call and not at registration, so a screen gets the localizations current when
  // it is built. A Screen used here needs a constructor taking texts, context and container, in
  // that order.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

// An e-mail change page behind the check that e-mail changes are available.
template <typename Screen>
ScreenBuilder emailChangeScreen(engine::ProviderContainer& container) {
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
    const RouteContext context(router, state);
    // The gate gets a function instead of a finished page, so the page's constructor does not run
    // until the gate calls it. That may be after this builder has returned, which is why texts and
    // context are captured by value. The gate and the page inside it share the same texts and
    // route context.
    return Gtk::make_managed<EmailChangeGate>(texts, context, container, [texts, context, &container] {
      return Gtk::make_managed<Screen>(texts, context, container);
    });
  };
}

}  // namespace

// A new security screen needs its own line here. Both steps of the e-mail change go through the
// gate, so the check does not depend on the user having come through the hub's row. Passkeys stay
// registered although the hub has no row for them.
void registerSecurityScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::accountDeletion, securityScreen<AccountDeletionScreen>(container));
  registry.add(screens::changeEmail, emailChangeScreen<ChangeEmailScreen>(container));
  registry.add(screens::changePassword, securityScreen<ChangePasswordScreen>(container));
  registry.add(screens::confirmEmailChange, emailChangeScreen<ConfirmEmailChangeScreen>(container));
  registry.add(screens::devices, securityScreen<DevicesScreen>(container));
  registry.add(screens::mfaSettings, securityScreen<MFASettingsScreen>(container));
  registry.add(screens::mfaSetup, securityScreen<MFASetupScreen>(container));
  registry.add(screens::passkeys, securityScreen<PasskeysScreen>(container));
  registry.add(screens::restoreAccount, securityScreen<RestoreAccountScreen>(container));
  registry.add(screens::securityActivity, securityScreen<SecurityActivityScreen>(container));
  registry.add(screens::securityHub, securityScreen<SecurityHubScreen>(container));
}

}  // namespace velmora::security
