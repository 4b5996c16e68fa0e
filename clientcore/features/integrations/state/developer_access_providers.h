#pragma once

// The integrations share of the reset at sign-in: the MCP servers, the assistant's tool choice, the API keys
// and the OAuth grants (core/providers/developer_access_providers.h) are account data.

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/providers/developer_access_providers.h"

namespace velmora::integrations {

void registerIntegrationResets(UserScopedResets& resets);

}  // namespace velmora::integrations
