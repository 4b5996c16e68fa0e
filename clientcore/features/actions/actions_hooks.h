#pragma once

// What the actions feature hands to the rest of the app at start-up: the action item sheet for a transcript's
// tool items, the item row, sheet, form and operations for the screens that show action items of other
// features (the conversation detail, the calendar and its detail pane), and the quick actions' new action
// item and their reload of both action lists. The container is asked for when a hook runs (it is made after
// the overrides that carry these hooks).

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

// `sheets` with its actionSheet: the record read as an ActionResponse (an unreadable one is logged and not
// shown), then the item sheet; both lists reload after a save or delete.
widgets::ToolItemSheets withActionSheet(widgets::ToolItemSheets sheets, widgets::ContainerOf container);

// The actions feature's members of ActionItemViews: the row, the sheet, the form and the operations.
widgets::ActionItemViews actionItemViews(widgets::ContainerOf container);

// The quick actions' new item: the action item sheet (events are the calendar's: nothing); true after a save.
using QuickItemSheet = std::function<engine::Task<std::optional<std::any>>(
    bool actionItem, std::optional<std::string> callSid, std::optional<std::string> defaultActor)>;
QuickItemSheet quickActionItemSheet(engine::ProviderContainer& container, engine::Router& router,
                                    std::shared_ptr<const AppLocalizations> texts, Gtk::Widget& from);

// The calendar's event sheet for `event`, handed in with the tool item sheets; true when the user saved it or
// asked for its series (false without the sheet).
engine::Task<bool> showEventSheet(engine::Ref& ref, widgets::ModalContext context, ActionResponse event);

// Both action lists load again (those that exist).
void refreshActionLists(engine::ProviderContainer& container);

}  // namespace velmora::actions
