#pragma once

// What the feed's filter sheet shows: the conversation types as chips (the current one selected), then the
// contacts of the user's conversations (ActorFilterSection). A chip hands its type, a contact row its actor,
// to the owner, which closes the sheet with it.

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

Gtk::Widget* feedFilterSheetContent(engine::ProviderContainer& container,
                                    std::shared_ptr<const AppLocalizations> texts,
                                    std::optional<std::string> currentType,
                                    std::optional<std::string> currentActor,
                                    std::function<void(std::string type)> onType,
                                    std::function<void(std::string actor)> onActor);

}  // namespace velmora::conversations
