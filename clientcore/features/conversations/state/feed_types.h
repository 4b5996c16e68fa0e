#pragma once

// The feed's conversation types as the activity header and a location name them: which type a location
// opens the feed on, the cycle of the header's type shortcut, and each type's label.

#include <optional>
#include <string>

#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

// The activity source of a location: the hand-off's, else `source` when it names a conversation type.
std::optional<std::string> activitySourceOf(const std::optional<FirstResultHandoff>& handoff,
                                            const std::optional<std::string>& source);
// The type after `type` in the shortcut's cycle (a type outside it is followed by none).
std::optional<std::string> nextShortcutType(const std::optional<std::string>& type);
std::string typeLabel(const AppLocalizations& texts, const std::optional<std::string>& type);

}  // namespace velmora::conversations
