/*
 * Shows the reminders of a stored event and keeps no list of its own. The constructor watches the
 * event's provider, and each state that arrives makes show() rebuild the rows from nothing. Adding
 * and removing go out through dialogs and the notifier, and their effect is seen when the watched
 * state changes. So no method here edits a row in place.
 */
#include "clientcore/features/calendar/widgets/event_reminders_section.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/calendar/state/event_reminders_notifier.h"
#include "clientcore/features/calendar/widgets/add_reminder_dialog.h"
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {

// The event must not be null, as its id is read here and in later calls. The navigator and the
// container are kept by reference and have to outlive the section.
EventRemindersSection::EventRemindersSection(const widgets::ModalContext& modal,
                                             engine::ProviderContainer& container,
                                             std::shared_ptr<const CalendarSource> event,
                                             EventRemindersSectionHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(modal.texts),
      navigator_(modal.navigator),
      container_(container),
      ref_(container),
      event_(std::move(event)),
      hooks_(std::move(hooks)) {
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  pack_start(*eventFieldLabel(texts_->settingsRowAutoReminders()), Gtk::PACK_SHRINK);
  widgets::setAutomationId(list_, "calendar.eventSheet.reminders");
  pack_start(list_, Gtk::PACK_SHRINK);
  // The watch is set before the load starts, so the states the load goes through reach show().
  engine::watchWidget(ref_, eventRemindersProvider(event_->id), GTK_WIDGET(gobj()),
                      [this](const EventRemindersState& state) { show(state); });
  engine::spawn(reminders().reload(), alive_, "event reminders");
}

widgets::ModalContext EventRemindersSection::modal() {
  return widgets::ModalContext{navigator_, texts_, *this};
}

EventRemindersNotifier& EventRemindersSection::reminders() const {
  return container_.read(eventRemindersProvider(event_->id).notifier());
}

// A stored time is counted in seconds from the clock's epoch: 86400 is one day after it. A stored
// 0 is still a time and does not fall back to the hook. While a time is stored, moving the start
// on the sheet without saving leaves the row labels as they were.
std::chrono::system_clock::time_point EventRemindersSection::anchor() const {
  if (event_->eventTime)
    return std::chrono::system_clock::time_point(std::chrono::seconds(*event_->eventTime));
  return hooks_.start();
}

void EventRemindersSection::show(const EventRemindersState& state) {
  const AppLocalizations& t = *texts_;
  widgets::clear(list_);
  // Loading is tested before the error, so a state that has both shows the placeholder.
  if (state.loading) {
    auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(
        *Gtk::make_managed<widgets::PlaceholderListRow>(nullptr, false));
    widgets::setAutomationId(*placeholder, "calendar.eventSheet.reminders.loading");
    list_.pack_start(*placeholder, Gtk::PACK_SHRINK);
  } else if (state.error) {
    // The retry replaces this view: it runs once the click that asked for it is over.
    list_.pack_start(
        *Gtk::make_managed<widgets::RecoveryErrorView>(
            state.error,
            [this] {
              // track_obj drops the waiting call if the section is destroyed before the idle loop
              // gets to it.
              Glib::signal_idle().connect_once(sigc::track_obj(
                  [this] { engine::spawn(reminders().reload(), alive_, "event reminders"); }, *this));
            },
            t,
            widgets::RecoveryErrorOptions{.errorTitle = t.calendarEventRemindersLoadFailed(),
                                          .fallbackMessage = t.commonConnectionErrorRetry()}),
        Gtk::PACK_SHRINK);
    list_.show_all();
    // Returns before the add row is packed, so a failed load offers the retry alone. While
    // loading, and with an empty list, the add row is there.
    return;
  } else {
    showList(state);
  }
  list_.pack_start(*addRow(), Gtk::PACK_SHRINK);
  list_.show_all();
}

void EventRemindersSection::showList(const EventRemindersState& state) {
  const AppLocalizations& t = *texts_;
  for (const EventReminder& one : state.reminders) {
    const std::string id = one.id.value_or("");
    // The label is worked out once for this state and serves both the row and the question asked
    // before removal.
    const std::string label = formatReminderOffset(t, minutesBeforeEvent(anchor(), one));
    auto* remove = Gtk::make_managed<Gtk::Button>();
    Gtk::Image* trash = widgets::makeGlyph(widgets::Glyph::trash, 20);
    trash->get_style_context()->add_class(std::string(theme::css::kDangerText));
    remove->add(*trash);
    remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
    remove->set_tooltip_text(t.remindersScreenDeleteReminderConfirm());
    widgets::setAccessibleName(*remove, t.remindersScreenDeleteReminderConfirm());
    widgets::setAutomationId(*remove, "calendar.eventSheet.removeReminder." + id);
    // The id and the label are captured by value because the state they come from may be gone by
    // the time of a click. The local button named remove hides the method, hence "this->".
    remove->signal_clicked().connect(
        [this, id, label] { engine::spawn(this->remove(id, label), alive_, "reminder removal"); });
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::bell, .title = label, .trailing = remove});
    list_.pack_start(*row, Gtk::PACK_SHRINK);
  }
}

Gtk::Widget* EventRemindersSection::addRow() {
  // The local variable add hides the method of that name, so the tap handler has to write
  // "this->add()".
  auto* add = Gtk::make_managed<widgets::AppListTile>(
      *texts_,
      widgets::AppListTileOptions{.icon = widgets::Glyph::plus,
                                  .title = texts_->dashboardCalendareventdetailsheetAddReminder(),
                                  .onTap = [this] { engine::spawn(this->add(), alive_, "add reminder"); }});
  widgets::setAutomationId(add->target(), "calendar.eventSheet.addReminder");
  return add;
}

// The dialog sends the reminder through the event's reminders, whose list then loads again.
engine::Task<void> EventRemindersSection::add() {
  // Title and start are taken from the hooks at the press, so edits not yet saved go into the
  // dialog. Unlike anchor(), this does not prefer the stored time.
  engine::Task<bool> adding =
      showAddReminderDialog(modal(), container_, event_->id, hooks_.title(), hooks_.start());
  // The answer is not needed: a new reminder shows up through the watched state.
  co_await std::move(adding);
}

// Both strings are taken by value, so the coroutine owns its copies. A new state can rebuild the
// list while the question is open, which destroys the button whose handler held the originals;
// references would then dangle.
engine::Task<void> EventRemindersSection::remove(std::string id, std::string label) {
  const AppLocalizations& t = *texts_;
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal(), widgets::ConfirmDialog{.title = t.remindersScreenDeleteReminderTitle(),
                                      .message = t.calendarEventDeleteReminderMessage(label),
                                      .confirmLabel = t.remindersScreenDeleteReminderConfirm(),
                                      .destructive = true});
  // A declined question ends here, before anything is asked of the notifier.
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> removing = reminders().remove(id);
  // settle() turns a failure into an outcome that can be shown. Success needs no step here, as the
  // row goes with the next state that lacks the reminder.
  const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
  if (removed.failed())
    widgets::showApiErrorNotification(*this, t, removed.error(),
                                      {.prefix = t.calendarEventReminderRemoveFailed()});
}

}  // namespace velmora::calendar
