#pragma once

// The demo account's integrations and developer access as the service would keep them: two MCP servers with
// tools (one connected, one that signs in with OAuth and has not yet) and a catalog of five entries (one
// needs a token, one OAuth scopes, one is unavailable); Google connected, Microsoft not yet (its sign-in
// answers an authorization address and prints the return link and code that complete it), Notion not
// connected; three API keys (one revoked) and two OAuth grants. Everything changes as the app connects,
// edits and revokes.
//
// The integration sign-ins need no browser: the authorization address is a stand-in, and the service prints
// the return link (velmora://app/settings/integration-return.html#state=...&code=...) and its code, which the
// app takes from the link or from the code typed into its dialog.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_integrations {

struct DevIntegrationHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // The account's profile, whose integration members the sign-ins and settings change.
  std::function<nlohmann::json&()> profile;
  std::function<void(const std::string&)> announce;
  // The address of one of the service's pictures (the catalog's logos); none: the catalog has no logos.
  std::function<std::string(const std::string& name)> pictureUrl;
};

// Google connected, with calendar import and e-mail on; Microsoft and Notion not connected.
void seedProfile(nlohmann::json& profile);

// "/me/mcp-servers", "/me/mcp-catalog", "/me/mcp-tools", "/me/assistant/mcp-tools", the "auth",
// "disconnect" and "settings" endpoints of "/me/google", "/me/outlook" and "/me/notion",
// "/me/integrations/oauth/complete", "/auth/api-keys" and "/auth/oauth-grants" under `api`.
void registerIntegrationEndpoints(FakeService& service, const std::string& api, DevIntegrationHooks hooks);

}  // namespace velmora::testing::dev_integrations
