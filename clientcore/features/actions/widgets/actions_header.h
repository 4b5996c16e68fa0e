#pragma once

// The actions screen's header: the Activity tab's header with the view shortcut, the search (its field while
// the search is open), the filter with its count and the menu (the three views, Select, Manage categories);
// and the selection bar that takes its place in selection mode (the count, Move and Delete while items are
// selected, Done).

#include <gtkmm/widget.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/features/actions/state/actions_view_mode.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

struct ActionsHeaderHooks {
  std::function<void(ActionsViewMode mode)> onShortcut;
  std::function<void()> onFilter;
  std::function<void(const std::string& id)> onMenuSelected;
};

// The header for the view `mode`; the search button opens the search, or clears it while it is open or has
// filters (actionsSearchProvider).
Gtk::Widget* makeActionsHeader(std::shared_ptr<const AppLocalizations> texts,
                               engine::ProviderContainer& container, engine::Ref& ref, ActionsViewMode mode,
                               int filterCount, ActionsHeaderHooks hooks);

struct SelectionBarHooks {
  std::function<void()> onMove;
  std::function<void()> onDelete;
  std::function<void()> onDone;
};

Gtk::Widget* makeSelectionBar(const AppLocalizations& t, std::size_t selectedCount, SelectionBarHooks hooks);

}  // namespace velmora::actions
