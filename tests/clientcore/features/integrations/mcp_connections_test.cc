// The tool servers' writes that the server actions and the marketplace start, without a display, against the
// fake service through the real ApiClient: what each sends, what it gives back, and that each write that
// changes the servers reloads their list.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/integrations/state/mcp_server_actions.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::integrations {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Each test starts signed in, with the list route answered and one load already counted, so loads
// == 1 is the baseline: a write that reloads the list brings it to 2, and a refused one leaves it
// at 1.
class McpConnectionsTest : public testing::ApiClientTest {
 protected:
  McpConnectionsTest() {
    signIn();
    service.onGet("/api/v1/me/mcp-servers", [this](const RecordedRequest&, FakeReply& reply) {
      // Counted when the fake service answers the GET, so loads tells that a reload was asked for,
      // not that the provider has already read the new list.
      ++loads;
      reply.json({{"servers", json::array({{{"server_id", "m1"}, {"name", "Docs"}}})}});
    });
    // The servers listened to as the integrations screen does, so that a reload shows.
    servers_ = wired.container.listen(
        mcpServersProvider, [](const auto&, const auto&) {}, true);
    // Waiting for the first load here keeps a late one from being taken for the reload that a test
    // expects. A constructor can't use ASSERT_TRUE, which returns from its function, so a missing
    // load is recorded with EXPECT_TRUE.
    EXPECT_TRUE(runMainLoopUntil([&] { return loads == 1; }));
  }

  // The one request the write sent besides the list's reloads.
  RecordedRequest write() {
    std::optional<RecordedRequest> found;
    for (const RecordedRequest& one : service.requests()) {
      // The method and the path are compared together: a POST to the list's own path is kept, and
      // so is the GET of m1/tools. If several requests are left, the last one wins.
      if (!(one.method == "GET" && one.path == "/api/v1/me/mcp-servers")) found = one;
    }
    // After this failure is recorded, value_or still gives the caller an empty request, so reading
    // its fields does not touch an empty optional.
    EXPECT_TRUE(found.has_value());
    return found.value_or(RecordedRequest{});
  }

  McpServerActionsNotifier& actions() { return wired.container.read(mcpServerActionsProvider.notifier()); }

  int loads = 0;

 private:
  // Held as a member so that the subscription lasts for the whole test. Being in the derived
  // class, it is destroyed before the container and the service of the base.
  engine::Subscription servers_;
};

TEST_F(McpConnectionsTest, ANewServerIsCreatedFromTheSheetAndTheListReloads) {
  service.onPost("/api/v1/me/mcp-servers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"server_id", "m2"}, {"name", "Files"}, {"auth_mode", "oauth_bearer"}}, 201);
  });
  McpServerPayload payload{.name = "Files",
                           .url = "https://files.example.com/mcp",
                           .authMode = "oauth_bearer",
                           .authorizationUrl = "https://files.example.com/authorize",
                           .tokenUrl = "https://files.example.com/token",
                           .clientId = "c1"};
  // No id means create: save posts and gives back the record read from the answer. With an id, as
  // in the next test, it puts and gives back nullopt, even though the service answers with a
  // record.
  const std::optional<MCPServer> created = runUntilDone(actions().save(std::nullopt, payload));
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->serverId, "m2");
  EXPECT_TRUE(created->isOAuth());
  EXPECT_EQ(write().method, "POST");
  // Compared with mcpServerBody of the same payload, this shows that save sends that body as it
  // is, not which members the body has.
  EXPECT_EQ(write().json(), mcpServerBody(payload));
  EXPECT_TRUE(runMainLoopUntil([&] { return loads == 2; }));
}

TEST_F(McpConnectionsTest, AnEditedServerIsUpdatedAndTheListReloads) {
  service.onPut("/api/v1/me/mcp-servers/:id", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"server_id", "m1"}});
  });
  const McpServerPayload payload{.name = "Docs 2", .url = "https://docs.example.com/mcp", .token = "t-1"};
  EXPECT_EQ(runUntilDone(actions().save(std::string("m1"), payload)), std::nullopt);
  EXPECT_EQ(write().method, "PUT");
  EXPECT_EQ(write().path, "/api/v1/me/mcp-servers/m1");
  EXPECT_EQ(write().json(), mcpServerBody(payload));
  EXPECT_TRUE(runMainLoopUntil([&] { return loads == 2; }));
}

TEST_F(McpConnectionsTest, ARefusedSaveLeavesTheListAlone) {
  service.onPost("/api/v1/me/mcp-servers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "bad address"}}, 400);
  });
  // A refused save reaches the caller as an exception. An empty result could not tell it apart,
  // since a successful edit returns nullopt too.
  EXPECT_THROW(runUntilDone(actions().save(std::nullopt, McpServerPayload{.url = "https://x"})),
               engine::http::HttpError);
  EXPECT_EQ(loads, 1);
}

TEST_F(McpConnectionsTest, TheDiscoveryOfToolsReloadsTheList) {
  service.onGet("/api/v1/me/mcp-servers/:id/tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"tools", json::array()}});
  });
  runUntilDone(actions().refreshTools("m1"));
  EXPECT_EQ(write().path, "/api/v1/me/mcp-servers/m1/tools");
  EXPECT_TRUE(runMainLoopUntil([&] { return loads == 2; }));
}

TEST_F(McpConnectionsTest, ACatalogueEntryConnectsWithoutAnEmptyTokenAndTheListReloads) {
  service.onPost("/api/v1/me/mcp-catalog/:id/connect", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"server_id", "m3"}, {"requires_oauth", true}, {"authorize_url", "https://linear.app/o"}});
  });
  McpCatalogProvider entry;
  entry.id = "linear";
  const McpCatalogConnectResult result = runUntilDone(actions().connectCatalogEntry(
      entry, McpConnectPayload{.token = std::string(), .scopes = std::vector<std::string>{"read"}}));
  EXPECT_TRUE(result.needsSignIn());
  EXPECT_EQ(result.serverId, "m3");
  // The empty token is dropped instead of being sent as an empty member, so the scopes are all
  // that goes out. The outer parentheses keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(write().json(), (json{{"scopes", {"read"}}}));
  EXPECT_TRUE(runMainLoopUntil([&] { return loads == 2; }));
}

TEST_F(McpConnectionsTest, ASignInStartsWhereTheServiceSays) {
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  service.onPost("/api/v1/me/mcp-servers/:id/oauth/start", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"authorize_url", "https://auth.example.com/a"}, {"state", "s-9"}});
  });
  const SignInStart start = runUntilDone(actions().startSignIn("m1", texts));
  EXPECT_EQ(start, (SignInStart{.url = "https://auth.example.com/a", .state = "s-9"}));
  // The start has nothing to tell the service beyond the id in its path, yet it sends an empty
  // object and not an empty body.
  EXPECT_EQ(write().json(), json::object());
}

}  // namespace
}  // namespace velmora::integrations
