#pragma once

// DeveloperScreen: the outside access to the account: the applications connected through OAuth and the API
// keys, each section with its own loading, error (with retry) and empty state. From here the user creates a
// key (the new key screen), edits the scopes of a key that allows it, revokes keys and disconnects apps,
// each after a confirmation; only the row acted on shows its busy label. F5 reloads both lists.

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/core/widgets/app_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::integrations {

// A meta date: the short date, with the year only when it is not the current one (local time).
std::string developerMetaDate(utils::UtcInstant when, utils::UtcInstant now);

class DeveloperScreen : public widgets::AppPage {
 public:
  DeveloperScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container);

 private:
  void render();
  Gtk::Widget* grantsSection();
  Gtk::Widget* keysSection();
  Gtk::Widget* keyRow(const APIKey& key, utils::UtcInstant now);
  void createKey();
  engine::Task<void> revoke(APIKey key);
  engine::Task<void> disconnectGrant(OAuthGrant grant);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  engine::AliveToken alive_;
};

}  // namespace velmora::integrations
