#pragma once

// The MCP servers on the integrations screen: McpServerTile, one server's row (health or tool count, the
// "Reconnect" button of a server that must sign in, and the "More" menu of its actions), and
// McpServerActions, what those actions show: edit (the server sheet), refresh tools, the OAuth sign-in
// through the browser hand-off, the permission editor of a catalog server, and removal after a confirmation.
// What each sends is the work of McpServerActionsNotifier (state/mcp_server_actions.h), which lands and
// reloads mcpServersProvider even when the screen, its sheet or its dialog went meanwhile; the screen watches
// its state for the rows that are busy. A failure the screen still waits for is logged and shown as a
// snackbar with its public text; the sheets and dialogs belong to the screen and end with it.
//
//   McpServerActions actions(texts, container, *this, router);
//   column.pack_start(*Gtk::make_managed<McpServerTile>(*texts, server, actions), Gtk::PACK_SHRINK);

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/menubutton.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/state/mcp_server_actions.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

enum class McpServerAction { edit, refreshTools, signIn, permissions, remove };

// The row's status line and whether it is a warning.
struct McpServerStatus {
  std::string text;
  bool warning = false;
  bool offersReconnect = false;
};
McpServerStatus mcpServerStatus(const MCPServer& server, bool refreshing, const AppLocalizations& texts);

class McpServerActions {
 public:
  McpServerActions(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   Gtk::Widget& host, engine::Router& router);

  void run(McpServerAction action, MCPServer server);
  // The sheet of a new server.
  void addServer();
  // From McpServerActionsNotifier's state: the server's tools are being discovered, or any action of the
  // server is on its way.
  bool refreshing(const std::string& serverId) const;
  bool busy(const std::string& serverId) const;

  // The browser sign-in of a server, also after a new OAuth server was created.
  engine::Task<void> linkOAuth(std::string serverId);

 private:
  // Runs one action and reports its failure.
  engine::Task<void> perform(McpServerAction action, MCPServer server);
  engine::Task<void> act(McpServerAction action, MCPServer server);
  engine::Task<void> remove(MCPServer server);
  engine::Task<void> refreshTools(std::string serverId);
  engine::Task<void> editPermissions(MCPServer server);
  engine::Task<void> showSheet(std::optional<MCPServer> edit);
  // Saves the sheet's server (and signs a new OAuth server in); showSheet() reports its failure.
  engine::Task<void> saveServer(std::optional<MCPServer> edit, McpServerPayload payload);
  McpServerActionsNotifier& work();
  void fail(const std::exception_ptr& error);
  void snack(const std::string& text);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  Gtk::Widget& host_;
  engine::Router& router_;
  engine::AliveToken alive_;
};

// A long list hands a tile that scrolls away to the next server's row of its kind (rebind).
class McpServerTile : public Gtk::Box {
 public:
  McpServerTile(const AppLocalizations& texts, const MCPServer& server, McpServerActions& actions);

  // Tiles of one kind have the same parts (the reconnect button, the menu's items, a warning's colour), so
  // that one shows another server of its kind by rebind.
  static std::string kindOf(const MCPServer& server, bool refreshing, const AppLocalizations& texts);
  // Shows `server` instead: its name, status, busy state, names and the server its actions act on.
  void rebind(const MCPServer& server);

 private:
  const AppLocalizations& texts_;
  McpServerActions& actions_;
  MCPServer server_;
  widgets::AppListTile* tile_ = nullptr;
  Gtk::Button* reconnect_ = nullptr;
  Gtk::MenuButton* more_ = nullptr;
  Gtk::Button* signIn_ = nullptr;
  // The menu's items, with the part of their automation ids before the server's.
  std::vector<std::pair<Gtk::Button*, std::string>> items_;
};

}  // namespace velmora::integrations
