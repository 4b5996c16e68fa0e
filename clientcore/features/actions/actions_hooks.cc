/*
 * Connects the action sheets, tiles and notifiers of this feature to callback structs that other
 * widgets call. Most callbacks capture a `ContainerOf` and ask it for the provider container at
 * each call, so they have to cope with getting null. Sheets report back whether they ended with a
 * change, and `withActionSheet` uses that answer to refresh the lists through
 * `refreshActionLists`. The quick sheet differs: it is bound to one container, router and widget
 * from the start.
 */
#include "clientcore/features/actions/actions_hooks.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/features/actions/state/action_items_notifier.h"
#include "clientcore/features/actions/widgets/action_item_sheet.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/outcome_contact_meta.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace {

constexpr std::string_view kLog = "ActionItem";

}  // namespace

// True only when the sheet returns an item. A missing event sheet, an event that cannot be
// converted and a sheet closed without a result all give false, so the caller cannot tell them
// apart.
engine::Task<bool> showEventSheet(engine::Ref& ref, widgets::ModalContext context, ActionResponse event) {
  const widgets::ToolItemSheets sheets = ref.read(widgets::toolItemSheetsProvider);
  if (!sheets.eventSheet) co_return false;
  std::optional<ToolItem> item;
  try {
    // Converted before the sheet is opened, so an unreadable event ends in a warning and nothing
    // appears.
    item = toolItemOfAction(event);
  } catch (const std::exception& error) {
    devWarn("Unreadable event not shown", kLog, nullptr, error.what());
    co_return false;
  }
  engine::Task<std::optional<ToolItem>> sheet = sheets.eventSheet(context, std::move(*item));
  const std::optional<ToolItem> saved = co_await std::move(sheet);
  co_return saved.has_value();
}

// Starts the refreshes and returns without waiting for them. A list that the container does not
// hold is skipped, so no notifier is read just to be refreshed.
void refreshActionLists(engine::ProviderContainer& container) {
  if (container.holds(actionsFeedProvider)) {
    ActionsFeedNotifier& feed = container.read(actionsFeedProvider.notifier());
    engine::spawn(feed.refresh(), "ActionsFeed.refresh");
  }
  if (container.holds(categorizedActionsProvider)) {
    CategorizedActionsNotifier& lists = container.read(categorizedActionsProvider.notifier());
    engine::spawn(lists.refresh(), "CategorizedActions.refresh");
  }
}

// Takes the set by value and replaces only `actionSheet`; the other entries come back as they were
// given.
widgets::ToolItemSheets withActionSheet(widgets::ToolItemSheets sheets, widgets::ContainerOf container) {
  sheets.actionSheet = [container](const widgets::ModalContext& context,
                                   ToolItem record) -> engine::Task<void> {
    engine::ProviderContainer* held = container();
    if (!held) co_return;
    // Optional so that it can be filled inside the `try` and still be used after it.
    std::optional<ActionResponse> item;
    try {
      item = actionOfToolItem(record);
    } catch (const std::exception& error) {
      devWarn("Unreadable action item not shown", kLog, nullptr, error.what());
      co_return;
    }
    engine::Task<bool> sheet =
        showActionItemDetailSheet(context, engine::Ref(*held), item, std::nullopt, std::nullopt);
    // The lists are refreshed only after the sheet returned true; closing it without a change
    // costs no reload.
    if (co_await std::move(sheet)) refreshActionLists(*held);
  };
  return sheets;
}

widgets::ActionItemViews actionItemViews(widgets::ContainerOf container) {
  widgets::ActionItemViews views;
  views.tile = [container](std::shared_ptr<const AppLocalizations> texts, const ActionResponse& item,
                           widgets::ActionItemRowHooks hooks) -> Gtk::Widget* {
    engine::ProviderContainer* held = container();
    std::function<Gtk::Widget*(const std::string&)> contactMeta;
    // Without a container the tile is still built, only without the contact line. With one, the
    // callback keeps the pointer, so the container must be alive whenever the tile calls it.
    if (held) {
      contactMeta = [held](const std::string& actor) -> Gtk::Widget* {
        return Gtk::make_managed<OutcomeContactMeta>(*held, actor);
      };
    }
    return Gtk::make_managed<ActionItemTile>(
        std::move(texts), item,
        ActionItemTileOptions{.contactMeta = std::move(contactMeta),
                              .onTap = std::move(hooks.onTap),
                              .onStatusToggle = std::move(hooks.onStatusToggle),
                              .onDelete = std::move(hooks.onDelete)});
  };
  // Hands the sheet's answer to the caller and refreshes nothing itself, unlike the sheet set up
  // in `withActionSheet`. Without a container the answer is false, the same as for no change.
  views.sheet = [container](const widgets::ModalContext& context, std::optional<ActionResponse> item,
                            std::optional<std::string> callSid,
                            std::optional<std::string> defaultActor) -> engine::Task<bool> {
    engine::ProviderContainer* held = container();
    if (!held) co_return false;
    engine::Task<bool> sheet =
        showActionItemDetailSheet(context, engine::Ref(*held), item, callSid, defaultActor);
    co_return co_await std::move(sheet);
  };
  views.itemForm = [container](const widgets::ModalContext& context, ActionResponse item,
                               widgets::ItemFormCallbacks callbacks) -> Gtk::Widget* {
    engine::ProviderContainer* held = container();
    // The caller must expect null here and not add it to a parent.
    if (!held) return nullptr;
    // Copied before `item` is moved into the form, because the delete callback below still needs
    // it.
    const std::string id = item.id;
    return makeActionItemDetailSheetContent(
        context, engine::Ref(*held), std::move(item),
        ActionItemSheetCallbacks{.onSaved = std::move(callbacks.onSaved),
                                 .onDeleted =
                                     [onDeleted = std::move(callbacks.onDeleted), id] {
                                       // The form's callback carries no argument, so the id
                                       // captured above tells the receiver which item went. An
                                       // unset callback is skipped.
                                       if (onDeleted) onDeleted({id});
                                     },
                                 .onClose = std::move(callbacks.onClose)});
  };
  views.setStatus = [container](ActionResponse item, std::string status) -> engine::Task<void> {
    engine::ProviderContainer* held = container();
    // A task without a value has no other way to report this: returning normally would look like a
    // status that was set.
    if (!held) throw std::logic_error("no container for the action's status");
    engine::Task<void> request =
        held->read(actionItemsProvider.notifier()).setStatus(std::move(item), std::move(status), false);
    co_await std::move(request);
  };
  views.deleteItem = [container](
                         ActionResponse item,
                         std::optional<RecurrenceEditScope> scope) -> engine::Task<std::vector<std::string>> {
    engine::ProviderContainer* held = container();
    // Throws as in `setStatus`, since an empty list of ids could be taken for a finished delete.
    if (!held) throw std::logic_error("no container for the delete");
    engine::Task<std::vector<std::string>> request =
        held->read(actionItemsProvider.notifier()).deleteItem(std::move(item), scope);
    co_return co_await std::move(request);
  };
  return views;
}

// The returned hook keeps plain pointers to the container, the router and the widget, so all three
// must outlive it; only `texts` is shared.
QuickItemSheet quickActionItemSheet(engine::ProviderContainer& container, engine::Router& router,
                                    std::shared_ptr<const AppLocalizations> texts, Gtk::Widget& from) {
  engine::ProviderContainer* held = &container;
  engine::Router* shown = &router;
  Gtk::Widget* anchor = &from;
  return [held, shown, texts, anchor](
             bool actionItem, std::optional<std::string> callSid,
             std::optional<std::string> defaultActor) -> engine::Task<std::optional<std::any>> {
    // Anything but an action item is declined with nullopt, before a sheet is opened.
    if (!actionItem) co_return std::nullopt;
    // Built at each call, so the sheet opens on the root navigator the router has at that moment.
    const widgets::ModalContext context{shown->rootNavigator(), texts, *anchor};
    engine::Task<bool> sheet =
        showActionItemDetailSheet(context, engine::Ref(*held), std::nullopt, callSid, defaultActor);
    if (!co_await std::move(sheet)) co_return std::nullopt;
    // The value only marks success: the caller gets an `any` holding true after a change, and
    // nullopt otherwise.
    co_return std::optional<std::any>(std::any(true));
  };
}

}  // namespace velmora::actions
