#pragma once

// The MCP servers on the integrations screen: McpServerTile, one server's row (health or tool count, the
// "Reconnect" button of a server that must sign in, and the "More" menu of its actions), and
// McpServerActions, what those actions do: edit (the server sheet), refresh tools, the OAuth sign-in through
// the browser hand-off, the permission editor of a catalog server, and removal after a confirmation. Each
// action ends by reloading mcpServersProvider; a failure is logged and shown as a snackbar with its public
// text. The actions belong to the screen that shows the tiles: when it goes, a running action stops at its
// next step.
//
//   McpServerActions actions(texts, container, *this, router, [this] { render(); });
//   column.pack_start(*Gtk::make_managed<McpServerTile>(*texts, server, actions), Gtk::PACK_SHRINK);

#include <gtkmm/box.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "clientcore/features/integrations/records/mcp_server.h"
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
                   Gtk::Widget& host, engine::Router& router, std::function<void()> onRefreshingChanged);

  void run(McpServerAction action, MCPServer server);
  // The sheet of a new server.
  void addServer();
  bool refreshing(const std::string& serverId) const { return refreshing_.contains(serverId); }

  // The browser sign-in of a server, also after a new OAuth server was created.
  engine::Task<void> linkOAuth(std::string serverId);

 private:
  // Runs one action and reports its failure; the list is read again after one that may have changed it.
  engine::Task<void> perform(McpServerAction action, MCPServer server);
  // perform()'s action; true when the list is to be read again.
  engine::Task<bool> act(McpServerAction action, MCPServer server);
  engine::Task<void> refreshTools(MCPServer server);
  // Asks the server for its tools and reads the list again; how many tools the server has now, if listed.
  engine::Task<std::optional<std::size_t>> discoverTools(std::string id);
  engine::Task<void> editPermissions(MCPServer server);
  engine::Task<void> showSheet(std::optional<MCPServer> edit);
  // Saves the sheet's server (and signs a new OAuth server in); showSheet() reports its failure.
  engine::Task<void> saveServer(std::optional<MCPServer> edit, McpServerPayload payload);
  void fail(const std::exception_ptr& error);
  void snack(const std::string& text);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  Gtk::Widget& host_;
  engine::Router& router_;
  std::function<void()> onRefreshingChanged_;
  std::set<std::string> refreshing_;
  engine::AliveToken alive_;
};

class McpServerTile : public Gtk::Box {
 public:
  McpServerTile(const AppLocalizations& texts, const MCPServer& server, McpServerActions& actions);
};

}  // namespace velmora::integrations
