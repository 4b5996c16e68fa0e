#pragma once

// MCPMarketplaceScreen: the service's catalog of ready-made MCP integrations, searched and filtered by
// category, available entries first. An entry that needs nothing connects at once; otherwise the connect
// sheet asks for its values, token and OAuth scopes first. When the service answers that OAuth is needed,
// the browser hand-off follows; a completed connect reports in a snackbar and closes the marketplace. The
// documentation link opens only an https address, and an entry's logo is fetched only over https (through
// the picture loader); until it arrives, without one or when it fails, the entry shows its initial. Every
// control is reached with Tab; Enter on a row connects it.

#include <memory>
#include <string>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::integrations {

class MCPMarketplaceScreen : public widgets::AppPage {
 public:
  MCPMarketplaceScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

 private:
  void render();
  void renderList();
  engine::Task<void> connect(McpCatalogProvider entry);
  // connect()'s request and, when the service asks for it, the sign-in hand-off; connect() reports its
  // failure and closes the marketplace otherwise.
  engine::Task<void> connectEntry(McpCatalogProvider entry, McpConnectPayload payload);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string query_;
  std::string category_;
  widgets::AppTextField* search_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* chips_ = nullptr;
  bool connecting_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::integrations
