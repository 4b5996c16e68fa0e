#pragma once

// The action items and events of a conversation's call on its detail: "Calendar events" then "Action items",
// each a heading over a grouped card of the items' rows (the actions feature's tiles, handed in through
// actionItemViewsProvider; without that feature each item shows as its title). A list without items is left
// out, and nothing is shown when the call has neither.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

struct ActionListsHooks {
  std::function<void(const std::string& id)> onOpen;
  std::function<void(const std::string& id)> onToggle;
  std::function<void(const std::string& id)> onDelete;
};

Gtk::Widget* conversationActionLists(const std::shared_ptr<const AppLocalizations>& texts,
                                     const std::vector<ActionResponse>& actions,
                                     const widgets::ActionItemViews& views, const ActionListsHooks& hooks);

}  // namespace velmora::conversations
