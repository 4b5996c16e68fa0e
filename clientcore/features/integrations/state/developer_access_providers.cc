/*
 * Registers the four providers together under the one integrations slot; a further provider that
 * holds account data belongs in the same list.
 */
#include "clientcore/features/integrations/state/developer_access_providers.h"

#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/features/integrations/state/mcp_providers.h"

namespace velmora::integrations {

void registerIntegrationResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::integrations,
             {mcpServersProvider, assistantToolChoiceProvider, apiKeysProvider, oauthGrantsProvider});
}

}  // namespace velmora::integrations
