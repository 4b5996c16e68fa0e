#pragma once

// ActionItemViews: the action item row and sheet of the actions feature, for the screens of other features
// that list a conversation's action items (the conversation detail), which cannot reach the feature itself.
// The start-up hands them in through actionItemViewsProvider; without them (tests of other features) the
// members are empty and the caller shows its own plain row.
//
//   const ActionItemViews views = ref.read(actionItemViewsProvider);
//   if (views.tile) box.pack_start(*views.tile(texts, item, {.onTap = ...}), Gtk::PACK_SHRINK);
//   const bool changed = co_await views.sheet(context, item, callSid, std::nullopt);

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::widgets {

struct ActionItemRowHooks {
  std::function<void()> onTap;
  std::function<void()> onStatusToggle;
  // The row asks for confirmation before it calls this.
  std::function<void()> onDelete;
};

struct ActionItemViews {
  // A managed row of the item.
  std::function<Gtk::Widget*(std::shared_ptr<const AppLocalizations> texts, const ActionResponse& item,
                             ActionItemRowHooks hooks)>
      tile;
  // The item sheet (a new item without `item`); true when it saved or deleted.
  std::function<engine::Task<bool>(const ModalContext& context, std::optional<ActionResponse> item,
                                   std::optional<std::string> callSid,
                                   std::optional<std::string> defaultActor)>
      sheet;
};

inline const engine::Provider<ActionItemViews> actionItemViewsProvider{
    "actionItemViewsProvider", [](engine::Ref&) { return ActionItemViews{}; }};

}  // namespace velmora::widgets
