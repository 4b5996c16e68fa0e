#pragma once

// The phone tab's sources of a recipient search (core/views/state/recipient_suggestions.h): its text
// conversations and recent calls besides the contacts cache, as they stand now. The start-up hands them to
// the other features' searches through recipientSourcesProvider.

#include "clientcore/core/views/state/recipient_suggestions.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

RecipientSources recipientSources(engine::ProviderContainer& container);

}  // namespace velmora::phone
