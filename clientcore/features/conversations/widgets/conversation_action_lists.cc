/*
 * Builds the event and action item lists of a conversation from one mixed vector of items.
 * conversationActionLists calls itemList twice, once for each kind, and itemList filters the
 * vector and gets each row from itemRow. Null stands for "nothing to show" at both levels, so
 * callers test the pointer before packing it. Taps travel the other way: each row passes its
 * item's id to the hooks.
 */
#include "clientcore/features/conversations/widgets/conversation_action_lists.h"

#include <gtkmm/box.h>

#include <algorithm>
#include <string_view>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/features/conversations/widgets/conversation_summary_section.h"

namespace velmora::conversations {
namespace {

Gtk::Widget* itemRow(const std::shared_ptr<const AppLocalizations>& texts, const ActionResponse& item,
                     const widgets::ActionItemViews& views, const ActionListsHooks& hooks) {
  // tile is a function that may be unset, and calling it then would throw.
  if (views.tile) {
    // The callbacks run long after this call has returned, so they hold copies of the id and of
    // the hook instead of references to item and hooks.
    const std::string id = item.id;
    return views.tile(
        texts, item,
        widgets::ActionItemRowHooks{.onTap = [open = hooks.onOpen, id] { open(id); },
                                    .onStatusToggle = [toggle = hooks.onToggle, id] { toggle(id); },
                                    .onDelete = [remove = hooks.onDelete, id] { remove(id); }});
  }
  // Without the actions feature (the feature's own tests) the item shows as its title.
  auto* label = detailTextLabel(item.title, theme::TextRole::bodyMedium, theme::css::kTextPrimary);
  label->set_margin_start(16);
  label->set_margin_end(16);
  label->set_margin_top(12);
  label->set_margin_bottom(12);
  return label;
}

// One list, the events or the action items; nothing when it has no item.
Gtk::Widget* itemList(const std::shared_ptr<const AppLocalizations>& texts,
                      const std::vector<ActionResponse>& actions, const widgets::ActionItemViews& views,
                      const ActionListsHooks& hooks, bool events, const std::string& title,
                      std::string_view id) {
  std::vector<Gtk::Widget*> rows;
  for (const ActionResponse& item : actions) {
    // An item that is neither an event nor an action is left out of both lists.
    if (events ? !item.isEvent() : !item.isAction()) continue;
    Gtk::Widget* row = itemRow(texts, item, views, hooks);
    widgets::setAutomationId(*row, "conversation.detail.item." + item.id);
    rows.push_back(row);
  }
  // Tested before any section widget is created, so an empty list leaves no heading behind.
  if (rows.empty()) return nullptr;
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  widgets::setAutomationId(*section, std::string(id));
  auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{0, 0, 0, 4});
  // The heading role goes to the title inside the header, not to the header as a whole.
  widgets::markHeading(heading->titleView());
  section->pack_start(*heading, Gtk::PACK_SHRINK);
  section->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                      Gtk::PACK_SHRINK);
  return section;
}

}  // namespace

Gtk::Widget* conversationActionLists(const std::shared_ptr<const AppLocalizations>& texts,
                                     const std::vector<ActionResponse>& actions,
                                     const widgets::ActionItemViews& views, const ActionListsHooks& hooks) {
  // none_of is also true for an empty vector, so that case returns null too. Past this point at
  // least one of the two lists has a row, and the box is never empty.
  if (std::none_of(actions.begin(), actions.end(),
                   [](const ActionResponse& item) { return item.isAction() || item.isEvent(); }))
    return nullptr;
  const AppLocalizations& t = *texts;
  auto* lists = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  widgets::setAutomationId(*lists, "conversation.detail.actions");
  // Events are packed first, which fixes their place above the action items. A null list is
  // skipped, so it takes no spacing.
  if (Gtk::Widget* events =
          itemList(texts, actions, views, hooks, true, t.dashboardConversationdetailscreenCalendarEvents(),
                   "conversation.detail.events"))
    lists->pack_start(*events, Gtk::PACK_SHRINK);
  if (Gtk::Widget* items =
          itemList(texts, actions, views, hooks, false, t.dashboardConversationdetailscreenActionItems(),
                   "conversation.detail.actionItems"))
    lists->pack_start(*items, Gtk::PACK_SHRINK);
  return lists;
}

}  // namespace velmora::conversations
