#pragma once

// The account integrations' requests (Google, Microsoft, Notion), apart from the page that shows them.
// IntegrationAccountWritesNotifier (integrationAccountWritesProvider) asks the service to start an account's
// sign-in, changes a setting and disconnects an account, each as its own work, so that
// one started from a page that goes meanwhile still lands and reloads the profile, which the accounts are
// read from; its state says which account's settings are on their way and which account is being
// disconnected, for the page's busy rows.
//
//   engine::Task<void> saving =
//       ref.read(integrationAccountWritesProvider.notifier()).changeSetting(provider, setting, true);
//   const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
//   if (saved.failed()) show(saved.error());

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/integrations/state/integration_accounts.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::integrations {

// Where the service's sign-in for an account starts, and the state it gave that the return must carry.
struct IntegrationAuthorizationStart {
  std::string authUrl;
  std::string state;
};

struct IntegrationAccountWritesState {
  // By IntegrationProvider.
  std::array<bool, 3> updating{};
  std::array<bool, 3> disconnecting{};

  bool isUpdating(IntegrationProvider provider) const { return updating[static_cast<std::size_t>(provider)]; }
  bool isDisconnecting(IntegrationProvider provider) const {
    return disconnecting[static_cast<std::size_t>(provider)];
  }
  bool operator==(const IntegrationAccountWritesState&) const = default;
};

class IntegrationAccountWritesNotifier : public engine::Notifier<IntegrationAccountWritesState> {
 public:
  explicit IntegrationAccountWritesNotifier(engine::Ref ref);

  // Where the account's sign-in starts; fails with a UserFacingException of integrationAuthUrlMissing when
  // the answer names no address.
  engine::Task<IntegrationAuthorizationStart> requestAuthorization(
      IntegrationProvider provider, std::shared_ptr<const AppLocalizations> texts);
  // Ends once the service took the setting (the profile reloads).
  engine::Task<void> changeSetting(IntegrationProvider provider, IntegrationSetting setting, bool value);
  // Ends once the service disconnected the account (the profile reloads).
  engine::Task<void> disconnect(IntegrationProvider provider);

 private:
  engine::Task<void> changing(IntegrationProvider provider, IntegrationSetting setting, bool value);
  engine::Task<void> disconnecting(IntegrationProvider provider);
  engine::Task<IntegrationAuthorizationStart> asking(IntegrationProvider provider,
                                                     std::shared_ptr<const AppLocalizations> texts);
  void mark(std::array<bool, 3> IntegrationAccountWritesState::*flags, IntegrationProvider provider, bool on);
};

inline const engine::NotifierProvider<IntegrationAccountWritesNotifier> integrationAccountWritesProvider{
    "integrationAccountWritesProvider", engine::autoDispose};

}  // namespace velmora::integrations
