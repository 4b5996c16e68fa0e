#pragma once

// ActionItemViews: the action item row, the item and event sheets and the optimistic item operations of the
// actions feature, for the screens of other features that list a conversation's action items and events (the
// conversation detail), which cannot reach the feature itself. The start-up hands them in through
// actionItemViewsProvider; without them (tests of other features) the members are empty and the caller shows
// its own plain row and offers no change.
//
//   const ActionItemViews views = ref.read(actionItemViewsProvider);
//   if (views.tile) box.pack_start(*views.tile(texts, item, {.onTap = ...}), Gtk::PACK_SHRINK);
//   const bool changed = co_await views.sheet(context, item, callSid, std::nullopt);
//
// The operations change the actions feature's own lists first and roll them back on a failure; they run as
// that feature's work, so what the service did lands there also when the screen that asked has gone. The
// caller keeps and rolls back its own copy.

#include <gtkmm/widget.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::widgets {

struct ActionItemRowHooks {
  std::function<void()> onTap;
  std::function<void()> onStatusToggle;
  // Delete from the row's menu or the Delete key; the caller asks for confirmation.
  std::function<void()> onDelete;
};

// How the event sheet closed: saved or deleted (`changed`), or "View series" with the series' master event,
// which the caller opens next.
struct EventSheetOutcome {
  bool changed = false;
  std::optional<ActionResponse> series;
};

// The ids an item delete removed (an event's delete may take other occurrences), or its failure.
struct DeletedItems {
  std::vector<std::string> ids;
  std::exception_ptr failure;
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
  // The calendar's event sheet (a new event without `event`, tied to `callSid`).
  std::function<engine::Task<EventSheetOutcome>(
      const ModalContext& context, std::optional<ActionResponse> event, std::optional<std::string> callSid)>
      eventSheet;
  // An action's new status ("completed" or "open"); null on success.
  std::function<engine::Task<std::exception_ptr>(ActionResponse item, std::string status)> setStatus;
  // Deletes an action item, or an event with the scope of a recurring one.
  std::function<engine::Task<DeletedItems>(ActionResponse item, std::optional<RecurrenceEditScope> scope)>
      deleteItem;
};

inline const engine::Provider<ActionItemViews> actionItemViewsProvider{
    "actionItemViewsProvider", [](engine::Ref&) { return ActionItemViews{}; }};

// Asks before an action item or a single event is deleted ("Delete action item?" with the item's title); true
// when the user confirmed. Series ask their scope instead (showRecurrenceDeleteScopePlain).
engine::Task<bool> confirmItemDelete(const ModalContext& context, const ActionResponse& item);

}  // namespace velmora::widgets
