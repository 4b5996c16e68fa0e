#pragma once

// ActionItemViews: the action item row, the item sheet and form and the optimistic item operations of the
// actions feature, and the event sheet and form of the calendar and its copy of the items, for the screens
// that show items of both (the conversation detail, the actions screen and the calendar with their detail
// pane, item_detail_pane.h), which cannot reach the other feature themselves. The start-up hands them in
// through actionItemViewsProvider, each feature filling its own members (actions::actionItemViews,
// calendar::withEventViews); without them (tests of other features) the members are empty and the caller
// shows its own plain row and offers no change.
//
//   const ActionItemViews views = ref.read(actionItemViewsProvider);
//   if (views.tile) box.pack_start(*views.tile(texts, item, {.onTap = ...}), Gtk::PACK_SHRINK);
//   const bool changed = co_await views.sheet(context, item, callSid, std::nullopt);
//
// The operations change the actions feature's own lists first and roll them back on a failure; they run as
// that feature's work, so what the service did lands there also when the screen that asked has gone. The
// caller keeps and rolls back its own copy.

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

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

// What a form embedded beside a list calls in place of closing (after the current event, so that its host may
// destroy it then). With `onClose` a form has a way to close itself (the item form a Cancel button, the event
// form a heading with a close button that asks before edits are dropped).
struct ItemFormCallbacks {
  std::function<void()> onSaved;
  std::function<void(std::vector<std::string> ids)> onDeleted;  // the ids the service deleted
  std::function<void()> onClose;
  std::function<void(ActionResponse master)> onOpenSeries;  // an event's "View series"
};

// The hooks ask for the container when they run: the start-up makes it after the overrides that carry them.
using ContainerOf = std::function<engine::ProviderContainer*()>;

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
  // The item form and the calendar's event form themselves, managed, for a detail pane beside a list; null
  // for a record the form cannot read (logged).
  std::function<Gtk::Widget*(const ModalContext& context, ActionResponse item, ItemFormCallbacks callbacks)>
      itemForm;
  std::function<Gtk::Widget*(const ModalContext& context, ActionResponse event, ItemFormCallbacks callbacks)>
      eventForm;
  // The calendar's months follow a change made beside them: loaded again, or without the deleted ids at once.
  std::function<void()> refreshCalendar;
  std::function<void(const std::vector<std::string>& ids)> removeFromCalendar;
  // An action's new status ("completed" or "open"); a refusal is thrown.
  std::function<engine::Task<void>(ActionResponse item, std::string status)> setStatus;
  // Deletes an action item, or an event with the scope of a recurring one: the ids it removed (an event's
  // delete may take other occurrences); a refusal is thrown.
  std::function<engine::Task<std::vector<std::string>>(ActionResponse item,
                                                       std::optional<RecurrenceEditScope> scope)>
      deleteItem;
};

inline const engine::Provider<ActionItemViews> actionItemViewsProvider{
    "actionItemViewsProvider", [](engine::Ref&) { return ActionItemViews{}; }};

// Asks before an action item or a single event is deleted ("Delete action item?" with the item's title); true
// when the user confirmed. Series ask their scope instead (showRecurrenceDeleteScopePlain).
engine::Task<bool> confirmItemDelete(const ModalContext& context, const ActionResponse& item);

}  // namespace velmora::widgets
