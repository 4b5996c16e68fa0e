#pragma once

// IntegrationsScreen: the accounts the service links (Google, Microsoft, Notion) and the MCP servers that
// give the AI further tools. The accounts are drawn from the profile alone: connecting asks the service for
// an authorization address and runs the browser hand-off (its return link, or the code typed into its
// dialog), then re-reads the profile to tell whether the account is connected; a usable account expands to
// its switches, each change sending that one setting. The apps section shows one tile per server and leads
// to the marketplace, built as the page's view comes near them (a change builds only the tiles it changes).
// The header's "Add MCP server" opens the server sheet; F5 reloads both.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/integrations/mcp_server_tools.h"
#include "clientcore/features/integrations/state/integration_accounts.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::integrations {

class IntegrationsScreen : public widgets::AppPage {
 public:
  IntegrationsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                     engine::ProviderContainer& container);

 private:
  struct Flags {
    bool connecting = false;
    bool expanded = false;
  };

  void render();
  Gtk::Widget* accountSection(IntegrationProvider provider, const BasicProfile& profile);
  Gtk::Widget* connectButton(IntegrationProvider provider, const IntegrationAccount& account);
  Gtk::Widget* disconnectButton(IntegrationProvider provider);
  // The apps card's rows: a failed load's retry, one tile per server, the way to the marketplace.
  struct AppLook {
    std::string key;
    std::optional<MCPServer> server;
    bool refreshing = false;
    bool busy = false;
    bool operator==(const AppLook&) const = default;
  };
  std::vector<AppLook> appLooks() const;
  Gtk::Widget* appRow(std::size_t index);
  // Server rows of one kind hand their widgets on to each other (widgets::PageRows::setRecycling).
  std::string appKind(std::size_t index) const;
  bool rebindApp(Gtk::Widget& row, std::size_t index);
  engine::Task<void> connect(IntegrationProvider provider);
  // connect()'s request for the authorization page and the hand-off to it; connect() reports its failure.
  engine::Task<void> authorize(IntegrationProvider provider);
  engine::Task<void> refreshStatus(IntegrationProvider provider);
  // Reads the profile again and says whether the provider is connected; refreshStatus() reports its failure.
  engine::Task<void> showConnectionStatus(IntegrationProvider provider);
  engine::Task<void> change(IntegrationProvider provider, IntegrationSetting setting, bool value);
  engine::Task<void> disconnect(IntegrationProvider provider);
  Flags& flags(IntegrationProvider provider) { return flags_[static_cast<std::size_t>(provider)]; }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::array<Flags, 3> flags_{};
  McpServerActions actions_;
  // The column: the accounts and the apps' heading, the apps' rows, the apps' hint.
  Gtk::Box before_{Gtk::ORIENTATION_VERTICAL, 8};
  widgets::PageRows* apps_ = nullptr;
  std::vector<std::pair<AppLook, widgets::GroupedPlace>> shownApps_;
  Gtk::Box after_{Gtk::ORIENTATION_VERTICAL, 8};
  engine::AliveToken alive_;
};

}  // namespace velmora::integrations
