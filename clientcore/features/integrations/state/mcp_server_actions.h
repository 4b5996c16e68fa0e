#pragma once

// McpServerActionsNotifier (mcpServerActionsProvider): what the tool servers' screens send to the service: a
// save of the server sheet, a change of a server's scopes, the start and the completion of a server's
// browser sign-in, the discovery of its tools, its removal, the marketplace's connection of a catalogue entry
// and the read of one server (after its sign-in, to say whether it took). Each runs as the notifier's own
// work, so one started from a screen, sheet or dialog that goes meanwhile still lands: the servers
// (mcpServersProvider) reload after every action the service took, and a refused one stays in the state with
// its failure beside the server, whose listed record is left as it was. The state names the servers an
// action is on its way for, for their rows.
//
// The screen keeps what is shown to the user between the steps (the sheets, the confirmation, the browser
// hand-off and its dialog) and awaits each step: a step fails with its error after it was logged here.
//
//   engine::Task<void> removing = ref.read(mcpServerActionsProvider.notifier()).remove(server.serverId);
//   co_await std::move(removing);

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::integrations {

enum class McpServerWork { saving, savingScopes, signingIn, refreshingTools, removing };

struct McpServerActionsState {
  // The servers an action is on its way for, by id, with what it does.
  std::map<std::string, McpServerWork> working;
  // How many new servers are on their way (they have no id yet).
  std::size_t creating = 0;
  // The failure of each server's last refused action, until its next action starts.
  std::map<std::string, std::exception_ptr> failures;

  bool busy(const std::string& serverId) const { return working.contains(serverId); }
  bool refreshingTools(const std::string& serverId) const {
    const auto found = working.find(serverId);
    return found != working.end() && found->second == McpServerWork::refreshingTools;
  }
  bool operator==(const McpServerActionsState&) const = default;
};

class McpServerActionsNotifier : public engine::Notifier<McpServerActionsState> {
 public:
  static constexpr std::string_view kLogName = "McpServerActions";

  explicit McpServerActionsNotifier(engine::Ref ref);

  // Saves the sheet's server: an update of `editedId` when given, else a new server. The created server for a
  // new one, none after an update.
  engine::Task<std::optional<MCPServer>> save(std::optional<std::string> editedId, McpServerPayload payload);
  engine::Task<void> saveScopes(std::string serverId, std::vector<std::string> scopes);
  // Where the server's browser sign-in starts; an answer without an address fails with the
  // UserFacingException of mcpServerOAuthError.
  engine::Task<SignInStart> startSignIn(std::string serverId, std::shared_ptr<const AppLocalizations> texts);
  // Completes the sign-in with the code the browser returned; whether the server counts as signed in now.
  engine::Task<bool> completeSignIn(std::string serverId, std::string state, std::string code);
  // Has the service ask the server for its tools; how many the reloaded list gives it, if it lists it.
  engine::Task<std::optional<std::size_t>> refreshTools(std::string serverId);
  engine::Task<void> remove(std::string serverId);
  // Connects the catalogue's `entry` with what the user gave (an empty token is none) and reloads the
  // servers.
  engine::Task<McpCatalogConnectResult> connectCatalogEntry(McpCatalogProvider entry,
                                                            McpConnectPayload payload);
  // The server as the service holds it now.
  engine::Task<MCPServer> readServer(std::string serverId);

 private:
  // Runs `step` on the server with its busy mark and keeps its failure (logged) as the server's.
  template <typename T>
  engine::Task<T> tracked(std::string serverId, McpServerWork work, engine::Task<T> step, const char* what);
  engine::Task<std::optional<MCPServer>> creating(McpServerPayload payload);
  engine::Task<std::optional<MCPServer>> sendingServer(std::optional<std::string> editedId,
                                                       McpServerPayload payload);
  engine::Task<McpCatalogConnectResult> connecting(McpCatalogProvider entry, McpConnectPayload payload);
  engine::Task<void> savingScopes(std::string serverId, std::vector<std::string> scopes);
  engine::Task<SignInStart> starting(std::string serverId, std::shared_ptr<const AppLocalizations> texts);
  engine::Task<bool> completing(std::string serverId, std::string state, std::string code);
  engine::Task<std::optional<std::size_t>> refreshing(std::string serverId);
  engine::Task<void> removing(std::string serverId);

  // Marks the server busy with `work` and forgets its last failure.
  void begin(const std::string& serverId, McpServerWork work);
  // Ends `work` on the server (a later action on it keeps its mark) and keeps its failure, if any.
  void end(const std::string& serverId, McpServerWork work, const std::exception_ptr& failure);
  void logFailure(std::string_view what, const std::exception_ptr& failure);
};

inline const engine::NotifierProvider<McpServerActionsNotifier> mcpServerActionsProvider{
    "mcpServerActionsProvider", engine::autoDispose};

}  // namespace velmora::integrations
