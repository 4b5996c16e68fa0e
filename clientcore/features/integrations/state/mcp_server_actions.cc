/*
 * Runs the tool server actions and keeps their progress in the notifier's state. Public methods
 * hand a private coroutine to runOwnWork; those for an existing server mostly wrap it in tracked
 * first, which marks the server busy, waits, clears the mark, and records and rethrows a failure.
 * Creation has no server id yet and is counted instead, while connecting a catalogue entry and
 * reading a server leave the state alone. Steps that change something invalidate
 * mcpServersProvider once the service has answered. State is changed by copying it, editing the
 * copy and setting it, and is read afresh after each wait.
 */
#include "clientcore/features/integrations/state/mcp_server_actions.h"

#include <type_traits>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/api/mcp_requests.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::integrations {

McpServerActionsNotifier::McpServerActionsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), McpServerActionsState{}) {}

engine::Task<std::optional<MCPServer>> McpServerActionsNotifier::save(std::optional<std::string> editedId,
                                                                      McpServerPayload payload) {
  // Saving reloads the servers once the service took the server.
  if (!editedId) return runOwnWork(creating(std::move(payload)), "mcp server create");
  // Copied first, because editedId is moved into sendingServer within the same call that needs the
  // id for tracking.
  const std::string serverId = *editedId;
  return runOwnWork(
      tracked(serverId, McpServerWork::saving, sendingServer(std::move(editedId), std::move(payload)),
              "Failed to save MCP server"),
      "mcp server save");
}

engine::Task<void> McpServerActionsNotifier::saveScopes(std::string serverId,
                                                        std::vector<std::string> scopes) {
  return runOwnWork(tracked(serverId, McpServerWork::savingScopes, savingScopes(serverId, std::move(scopes)),
                            "Failed to save MCP server scopes"),
                    "mcp server scopes");
}

engine::Task<SignInStart> McpServerActionsNotifier::startSignIn(
    std::string serverId, std::shared_ptr<const AppLocalizations> texts) {
  return runOwnWork(tracked(serverId, McpServerWork::signingIn, starting(serverId, std::move(texts)),
                            "Failed to start MCP server sign-in"),
                    "mcp server sign-in start");
}

// Uses the same signingIn mark as startSignIn. That mark is cleared when the start ends, so these
// two actions do not show the server as busy while the user is in the browser.
engine::Task<bool> McpServerActionsNotifier::completeSignIn(std::string serverId, std::string state,
                                                            std::string code) {
  return runOwnWork(
      tracked(serverId, McpServerWork::signingIn, completing(serverId, std::move(state), std::move(code)),
              "Failed to complete MCP server sign-in"),
      "mcp server sign-in");
}

engine::Task<std::optional<std::size_t>> McpServerActionsNotifier::refreshTools(std::string serverId) {
  return runOwnWork(
      tracked(serverId, McpServerWork::refreshingTools, refreshing(serverId), "Failed to refresh MCP tools"),
      "mcp server tools");
}

engine::Task<void> McpServerActionsNotifier::remove(std::string serverId) {
  return runOwnWork(
      tracked(serverId, McpServerWork::removing, removing(serverId), "Failed to remove MCP server"),
      "mcp server removal");
}

template <typename T>
engine::Task<T> McpServerActionsNotifier::tracked(std::string serverId, McpServerWork work,
                                                  engine::Task<T> step, const char* what) {
  begin(serverId, work);
  // settle turns an error into an outcome instead of throwing, so the busy mark is cleared on
  // failure as well.
  engine::JobOutcome<T> outcome = co_await engine::settle(std::move(step));
  end(serverId, work, outcome.failed() ? outcome.error() : nullptr);
  if (outcome.failed()) {
    logFailure(what, outcome.error());
    // The failure is in the state by now; rethrowing lets the awaiting caller handle it too.
    std::rethrow_exception(outcome.error());
  }
  // A void step has no value to move out, so the coroutine just ends.
  if constexpr (!std::is_void_v<T>) co_return std::move(outcome.value());
}

engine::Task<std::optional<MCPServer>> McpServerActionsNotifier::creating(McpServerPayload payload) {
  McpServerActionsState busy = state();
  // A count and not a flag, since creations can overlap: two at once go 1, 2, 1, 0, and the state
  // stays busy until the last one ends.
  ++busy.creating;
  setState(std::move(busy));
  engine::Task<std::optional<MCPServer>> sending = sendingServer(std::nullopt, std::move(payload));
  engine::JobOutcome<std::optional<MCPServer>> outcome = co_await engine::settle(std::move(sending));
  // Read again, because other actions may have changed the state during the wait and an older copy
  // would undo their changes.
  McpServerActionsState done = state();
  if (done.creating > 0) --done.creating;
  setState(std::move(done));
  if (outcome.failed()) {
    // Without an id there is no entry in `failures` to set, so the error reaches only the log and
    // the caller.
    logFailure("Failed to create MCP server", outcome.error());
    std::rethrow_exception(outcome.error());
  }
  co_return std::move(outcome.value());
}

engine::Task<void> McpServerActionsNotifier::savingScopes(std::string serverId,
                                                          std::vector<std::string> scopes) {
  engine::Task<void> sending =
      updateMcpServerScopes(ref().read(apiClientProvider), std::move(serverId), std::move(scopes));
  co_await std::move(sending);
  ref().invalidate(mcpServersProvider);
}

engine::Task<SignInStart> McpServerActionsNotifier::starting(std::string serverId,
                                                             std::shared_ptr<const AppLocalizations> texts) {
  engine::Task<SignInStart> asking = startMcpServerOAuth(ref().read(apiClientProvider), std::move(serverId));
  SignInStart start = co_await std::move(asking);
  // Thrown inside the tracked step, so an empty URL is recorded as a failure of this server like a
  // failed request. The texts are needed after the wait, which is why they come as a shared
  // pointer.
  if (start.url.empty()) throw UserFacingException(texts->mcpServerOAuthError());
  co_return start;
}

engine::Task<bool> McpServerActionsNotifier::completing(std::string serverId, std::string state,
                                                        std::string code) {
  engine::Task<void> sending =
      completeIntegrationOAuth(ref().read(apiClientProvider), std::move(state), std::move(code));
  co_await std::move(sending);
  // Done before the read below, so that the list is refreshed even when that read fails.
  ref().invalidate(mcpServersProvider);
  // The service's own record says whether the sign-in took.
  engine::Task<MCPServer> reading = getMcpServer(ref().read(apiClientProvider), std::move(serverId));
  const MCPServer server = co_await std::move(reading);
  // Repeated so that a list loaded while the read was running is fetched again.
  ref().invalidate(mcpServersProvider);
  // False means that the requests went through but the service does not show the server as
  // connected; a failed request throws instead.
  co_return server.oauthConnected();
}

engine::Task<std::optional<std::size_t>> McpServerActionsNotifier::refreshing(std::string serverId) {
  // Asking for the tools reloads the servers; the count is read from that reload.
  engine::Task<void> discovering = discoverMcpServerTools(ref().read(apiClientProvider), serverId);
  co_await std::move(discovering);
  ref().invalidate(mcpServersProvider);
  // Follows the invalidation, so it waits for the new list and not the old one. If that reload
  // fails, the whole action fails, although the discovery itself succeeded.
  engine::Task<std::vector<MCPServer>> reading = ref().readFuture(mcpServersProvider);
  const std::vector<MCPServer> fresh = co_await std::move(reading);
  // Stays none when the reloaded list no longer has the server, which differs from 0 for a listed
  // server without tools.
  std::optional<std::size_t> count;
  for (const MCPServer& one : fresh) {
    if (one.serverId == serverId) count = one.lastDiscoveredTools.size();
  }
  co_return count;
}

engine::Task<void> McpServerActionsNotifier::removing(std::string serverId) {
  engine::Task<void> sending = deleteMcpServer(ref().read(apiClientProvider), std::move(serverId));
  co_await std::move(sending);
  // Reached only when the deletion succeeded; after a failure the loaded list is left as it was.
  ref().invalidate(mcpServersProvider);
}

// Shared by save and creating, which do the state keeping around it. None as the id means a new
// server, and only then is a server returned.
engine::Task<std::optional<MCPServer>> McpServerActionsNotifier::sendingServer(
    std::optional<std::string> editedId, McpServerPayload payload) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  nlohmann::json body = mcpServerBody(payload);
  if (editedId) {
    engine::Task<void> updating = updateMcpServer(api, std::move(*editedId), std::move(body));
    co_await std::move(updating);
    ref().invalidate(mcpServersProvider);
    co_return std::nullopt;
  }
  engine::Task<MCPServer> making = createMcpServer(api, std::move(body));
  MCPServer created = co_await std::move(making);
  ref().invalidate(mcpServersProvider);
  co_return created;
}

// Not tracked: it sets no busy mark and records no failure, so the caller learns the outcome only
// from the returned task.
engine::Task<McpCatalogConnectResult> McpServerActionsNotifier::connectCatalogEntry(
    McpCatalogProvider entry, McpConnectPayload payload) {
  return runOwnWork(connecting(std::move(entry), std::move(payload)), "mcp catalogue connect");
}

engine::Task<McpCatalogConnectResult> McpServerActionsNotifier::connecting(McpCatalogProvider entry,
                                                                           McpConnectPayload payload) {
  std::optional<std::string> token;
  // An empty token, which connectPayload can produce, is sent as none.
  if (payload.token && !payload.token->empty()) token = payload.token;
  engine::Task<McpCatalogConnectResult> sending =
      connectMcpCatalogEntry(ref().read(apiClientProvider), entry.id, std::move(token),
                             std::move(payload.inputs), std::move(payload.scopes));
  McpCatalogConnectResult result = co_await std::move(sending);
  ref().invalidate(mcpServersProvider);
  co_return result;
}

engine::Task<MCPServer> McpServerActionsNotifier::readServer(std::string serverId) {
  return runOwnWork(getMcpServer(ref().read(apiClientProvider), std::move(serverId)), "mcp server read");
}

void McpServerActionsNotifier::begin(const std::string& serverId, McpServerWork work) {
  McpServerActionsState next = state();
  // Each server has one mark, so a second action replaces that of the first.
  next.working[serverId] = work;
  // A new attempt clears the server's last failure, whichever action caused it.
  next.failures.erase(serverId);
  setState(std::move(next));
}

void McpServerActionsNotifier::end(const std::string& serverId, McpServerWork work,
                                   const std::exception_ptr& failure) {
  McpServerActionsState next = state();
  const auto found = next.working.find(serverId);
  // Removes only its own kind of mark. If refreshingTools began while saving was running, the end
  // of saving finds refreshingTools and leaves it for that action to clear.
  if (found != next.working.end() && found->second == work) next.working.erase(found);
  if (failure) next.failures[serverId] = failure;
  setState(std::move(next));
}

// Only writes the log line; tracked and creating rethrow the error themselves afterwards.
void McpServerActionsNotifier::logFailure(std::string_view what, const std::exception_ptr& failure) {
  devWarn(what, kLogName, nullptr, engine::describeException(failure));
}

}  // namespace velmora::integrations
