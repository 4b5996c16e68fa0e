#pragma once

// The outside access of the account, each list released when no screen watches it and loaded again when one
// does (the developer screen invalidates them after every change; the SMS connection sheet reads the grants):
//
//   apiKeysProvider       the API keys of GET "/auth/api-keys" (unrevoked first, newest first)
//   oauthGrantsProvider   the OAuth grants of GET "/auth/oauth-grants" (latest activity first)
//
// A failed request, or an answer of the wrong shape, is their error state. They hold account data: the
// integrations feature puts them, with the MCP servers, into the reset at sign-in.

#include <vector>

#include "clientcore/core/models/account/developer_access.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora {

namespace detail {
engine::Task<std::vector<APIKey>> loadApiKeys(engine::Ref& ref);
engine::Task<std::vector<OAuthGrant>> loadOAuthGrants(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<APIKey>> apiKeysProvider{
    "apiKeysProvider", detail::loadApiKeys, engine::autoDispose};
inline const engine::FutureProvider<std::vector<OAuthGrant>> oauthGrantsProvider{
    "oauthGrantsProvider", detail::loadOAuthGrants, engine::autoDispose};

}  // namespace velmora
