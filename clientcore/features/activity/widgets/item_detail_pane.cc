/*
 * Fills the detail side of a master-detail layout with a form for the selected record, or empties
 * it when nothing is selected. showItemDetail reads the selection, compares the record's key with
 * the one already shown, and builds either the calendar event form or the action form inside a
 * scrolled window. The save, delete and series callbacks update the shared providers and write the
 * selection but leave the layout alone, so a new selection reaches the pane through another call
 * of showItemDetail.
 */
#include "clientcore/features/activity/widgets/item_detail_pane.h"

#include <gtkmm/scrolledwindow.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/features/activity/calendar/calendar_event_sheet.h"
#include "clientcore/features/activity/calendar/state/calendar_notifier.h"
#include "clientcore/features/activity/state/selected_action.h"
#include "clientcore/features/activity/widgets/action_item_sheet.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"

namespace velmora::activity {
namespace {

using Selection = engine::StateProvider<std::optional<ActionResponse>>;

void select(engine::ProviderContainer& container, const Selection& selection,
            std::optional<ActionResponse> record) {
  container.read(selection.notifier()).set(std::move(record));
}

// The three refreshes are started and not awaited, so a caller goes on while the calendar and both
// action lists may still hold the old data.
void reloadAll(engine::ProviderContainer& container) {
  engine::spawn(container.read(calendar::calendarProvider.notifier()).refresh(), "calendar refresh");
  engine::spawn(container.read(actionsFeedProvider.notifier()).refresh(), "actions feed refresh");
  engine::spawn(container.read(categorizedActionsProvider.notifier()).refresh(), "categorized refresh");
}

// Takes deleted ids out of both action lists and the calendar directly, without calling their
// refresh. An empty list returns before any notifier is touched.
void removeEverywhere(engine::ProviderContainer& container, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  container.read(actionsFeedProvider.notifier()).removeItems(ids);
  container.read(categorizedActionsProvider.notifier()).removeItems(ids);
  container.read(calendar::calendarProvider.notifier()).applyServerRemoval(ids);
}

}  // namespace

void showItemDetail(adaptive::MasterDetailLayout& layout, std::string& shownKey,
                    const widgets::ModalContext& modal, engine::ProviderContainer& container,
                    const Selection& selection, std::function<void()> onClose) {
  const std::optional<ActionResponse> selected = container.read(selection);
  if (!selected) {
    shownKey.clear();
    layout.setOnClose(nullptr);
    layout.setDetail(nullptr);
    return;
  }
  // The prefix keeps an event and an action with the same id apart: id 42 gives event-detail-42 or
  // action-detail-42. The key is also the automation id of the scrolled window.
  const std::string key = (selected->isEvent() ? "event-detail-" : "action-detail-") + selected->id;
  // A second call for the record already open keeps its form, even if other fields of the record
  // have changed. The layout is asked too, because a matching key alone does not prove that a
  // detail is still there.
  if (layout.detail() && key == shownKey) return;
  // The callbacks run after this call has returned and hold plain pointers, so the container and
  // the selection provider must outlive the form.
  engine::ProviderContainer* c = &container;
  const Selection* chosen = &selection;
  Gtk::Widget* form = nullptr;
  if (selected->isEvent()) {
    std::shared_ptr<const calendar::CalendarSource> event;
    try {
      event = std::make_shared<const calendar::CalendarSource>(
          calendar::CalendarSource::fromJson(selected->toJson(), "event"));
    } catch (const std::exception& error) {
      devWarn(std::string("A selected event that cannot be read is not shown: ") + error.what(),
              calendar::CalendarNotifier::kLogName);
      // With the key cleared and no detail set, the next call for this record tries the conversion
      // again.
      shownKey.clear();
      layout.setDetail(nullptr);
      return;
    }
    form = calendar::makeCalendarEventDetailSheetContent(
        modal, container, std::move(event),
        calendar::EventSheetCallbacks{
            .onSaved =
                [c, chosen](std::shared_ptr<const calendar::CalendarSource>) {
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
                [c, chosen](std::shared_ptr<const calendar::CalendarSource> master) {
                  // The series takes the place of the occurrence as the selection. It is parsed
                  // before select is entered, so a series that cannot be read leaves the selection
                  // and the open form as they are.
                  try {
                    select(*c, *chosen, ActionResponse::fromJson(engine::JsonReader(master->toJson())));
                  } catch (const std::exception& error) {
                    devWarn(std::string("A series that cannot be read is not shown: ") + error.what(),
                            calendar::CalendarNotifier::kLogName);
                  }
                }});
    // The event form has onClose among its own callbacks; the layout's handler is emptied so that
    // one from an earlier action form does not stay behind.
    layout.setOnClose(nullptr);
  } else {
    // The action form's onDeleted passes no id, so the closure keeps its own copy; selected is
    // gone by the time it runs.
    const std::string id = selected->id;
    form = makeActionItemDetailSheetContent(modal, engine::Ref(container), selected,
                                            ActionItemSheetCallbacks{.onSaved =
                                                                         [c, chosen] {
                                                                           reloadAll(*c);
                                                                           select(*c, *chosen, std::nullopt);
                                                                         },
                                                                     .onDeleted =
                                                                         [c, chosen, id] {
                                                                           removeEverywhere(*c, {id});
                                                                           select(*c, *chosen, std::nullopt);
                                                                         },
                                                                     .onClose = onClose});
    layout.setOnClose(onClose);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  form->set_margin_bottom(96);
  scroll->add(*form);
  widgets::setAutomationId(*scroll, key);
  // The forms show their own parts (some stay hidden, as the meeting link's button without a link).
  form->show();
  // ScrolledWindow wraps a child that cannot scroll by itself in a viewport, which must be visible
  // too for the form to appear.
  if (Gtk::Widget* viewport = scroll->get_child()) viewport->show();
  scroll->show();
  shownKey = key;
  layout.setDetail(scroll);
}

}  // namespace velmora::activity
