/*
 * Brings the layout's detail side into line with the selection each time showItemDetail is called.
 * An empty selection, or a record without a form, clears the pane; a record already on show is
 * left alone; another one gets a new form inside a scroller. The form answers through callbacks
 * that refresh or trim the lists and then write the same selection. Nothing here listens to that
 * selection, so the pane follows a change only when showItemDetail runs again.
 */
#include "clientcore/core/views/item_detail_pane.h"

#include <gtkmm/scrolledwindow.h>

#include <utility>
#include <vector>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/widgets/accessibility.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

using Selection = engine::StateProvider<std::optional<ActionResponse>>;

void select(engine::ProviderContainer& container, const Selection& selection,
            std::optional<ActionResponse> record) {
  container.read(selection.notifier()).set(std::move(record));
}

// The calendar's hook may be empty and is then skipped. Both refreshes are spawned, not awaited,
// so the caller goes on to clear the selection while they still run.
void reloadAll(engine::ProviderContainer& container) {
  if (const ActionItemViews views = container.read(actionItemViewsProvider); views.refreshCalendar)
    views.refreshCalendar();
  engine::spawn(container.read(actionsFeedProvider.notifier()).refresh(), "actions feed refresh");
  engine::spawn(container.read(categorizedActionsProvider.notifier()).refresh(), "categorized refresh");
}

void removeEverywhere(engine::ProviderContainer& container, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  container.read(actionsFeedProvider.notifier()).removeItems(ids);
  container.read(categorizedActionsProvider.notifier()).removeItems(ids);
  if (const ActionItemViews views = container.read(actionItemViewsProvider); views.removeFromCalendar)
    views.removeFromCalendar(ids);
}

}  // namespace

void showItemDetail(adaptive::MasterDetailLayout& layout, std::string& shownKey, const ModalContext& modal,
                    engine::ProviderContainer& container, const Selection& selection,
                    std::function<void()> onClose) {
  const std::optional<ActionResponse> selected = container.read(selection);
  if (!selected) {
    shownKey.clear();
    layout.setOnClose(nullptr);
    layout.setDetail(nullptr);
    return;
  }
  const std::string key = (selected->isEvent() ? "event-detail-" : "action-detail-") + selected->id;
  // The key is built from kind and id alone, so an event with id 42 gives "event-detail-42"
  // however its other fields change; keeping the form then keeps what the user has typed. The key
  // by itself is not enough: with no detail in the layout the form has to be built again.
  if (layout.detail() && key == shownKey) return;
  // The callbacks outlive this call and hold plain pointers, so the container and the selection
  // provider must live at least as long as the form.
  engine::ProviderContainer* c = &container;
  const Selection* chosen = &selection;
  const ActionItemViews views = container.read(actionItemViewsProvider);
  const auto& makeForm = selected->isEvent() ? views.eventForm : views.itemForm;
  Gtk::Widget* form = makeForm ? makeForm(modal, *selected,
                                          ItemFormCallbacks{.onSaved =
                                                                [c, chosen] {
                                                                  reloadAll(*c);
                                                                  select(*c, *chosen, std::nullopt);
                                                                },
                                                            .onDeleted =
                                                                [c, chosen](std::vector<std::string> ids) {
                                                                  removeEverywhere(*c, ids);
                                                                  select(*c, *chosen, std::nullopt);
                                                                },
                                                            .onClose = onClose,
                                                            .onOpenSeries =
                                                                [c, chosen](ActionResponse master) {
                                                                  select(*c, *chosen, std::move(master));
                                                                }})
                               : nullptr;
  if (!form) {
    shownKey.clear();
    layout.setOnClose(nullptr);
    layout.setDetail(nullptr);
    return;
  }
  // The event form closes itself; the item form leaves its close to the layout's button.
  layout.setOnClose(selected->isEvent() ? nullptr : onClose);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_can_focus(false);
  form->set_margin_bottom(96);
  scroll->add(*form);
  setAutomationId(*scroll, key);
  // The forms show their own parts (some stay hidden, as the meeting link's button without a link).
  form->show();
  // GTK puts a viewport between the scroller and a child that cannot scroll by itself. The levels
  // are shown one by one because show_all would also reveal the parts a form keeps hidden.
  if (Gtk::Widget* viewport = scroll->get_child()) viewport->show();
  scroll->show();
  shownKey = key;
  layout.setDetail(scroll, true);
}

}  // namespace velmora::widgets
