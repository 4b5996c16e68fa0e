/*
 * Registers the builders of the security screens under their names. Most come from
 * securityScreen(), which makes the screen directly; the two e-mail change pages come from
 * emailChangeScreen(), which puts a gate in front. Nothing is built at registration: a builder
 * runs when it is called with a router and a state, and reads the texts at that moment.
 */
#include "clientcore/app/app_screens.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/features/security/account_deletion_screens.h"
#include "clientcore/features/security/change_password_screen.h"
#include "clientcore/features/security/devices_screen.h"
#include "clientcore/features/security/email_change_screens.h"
#include "clientcore/features/security/mfa_settings_screen.h"
#include "clientcore/features/security/mfa_setup_screen.h"
#include "clientcore/features/security/passkeys_screen.h"
#include "clientcore/features/security/security_activity_screen.h"
#include "clientcore/features/security/security_hub_screen.h"

namespace velmora {

namespace {

// A builder of a security screen that takes the screen's texts, where it stands and the process's providers.
template <typename Screen>
AppScreenBuilder securityScreen(engine::ProviderContainer& container) {
  // The container is captured by reference and must outlive the builder. The widget is managed, so
  // the GTK container it is added to takes over its lifetime.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

// An e-mail change page behind the check that e-mail changes are available.
template <typename Screen>
AppScreenBuilder emailChangeScreen(engine::ProviderContainer& container) {
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
    const RouteContext context(router, state);
    // The gate receives a factory instead of a finished page, so the screen is made only when the
    // factory is called. Texts and context are captured by value because that call may come after
    // this builder has returned, when its locals are gone.
    return Gtk::make_managed<EmailChangeGate>(texts, context, container, [texts, context, &container] {
      return Gtk::make_managed<Screen>(texts, context, container);
    });
  };
}

}  // namespace

// Assigning by key replaces a builder already stored under the same name.
void addSecurityScreens(AppScreenBuilders& screens, const AppScreenContext& context) {
  engine::ProviderContainer& container = context.container;
  screens["AccountDeletionScreen"] = securityScreen<AccountDeletionScreen>(container);
  // This page and ConfirmEmailChangeScreen must keep emailChangeScreen(); securityScreen() would
  // also compile for them but would open them without the availability check.
  screens["ChangeEmailScreen"] = emailChangeScreen<ChangeEmailScreen>(container);
  screens["ChangePasswordScreen"] = securityScreen<ChangePasswordScreen>(container);
  screens["ConfirmEmailChangeScreen"] = emailChangeScreen<ConfirmEmailChangeScreen>(container);
  screens["DevicesScreen"] = securityScreen<DevicesScreen>(container);
  screens["MFASettingsScreen"] = securityScreen<MFASettingsScreen>(container);
  screens["MFASetupScreen"] = securityScreen<MFASetupScreen>(container);
  screens["PasskeysScreen"] = securityScreen<PasskeysScreen>(container);
  screens["RestoreAccountScreen"] = securityScreen<RestoreAccountScreen>(container);
  screens["SecurityActivityScreen"] = securityScreen<SecurityActivityScreen>(container);
  screens["SecurityHubScreen"] = securityScreen<SecurityHubScreen>(container);
}

}  // namespace velmora
