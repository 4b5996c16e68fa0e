/*
 * Builds the bottom sheet that creates one reminder and reports whether it did. AddReminderContent
 * keeps the user's selection in choice_, and render derives the rows, the reminder text and the
 * button from it and from creating_. Taps change choice_ and queue a render, while the button runs
 * createReminder, which checks the time, sends it through the event's notifier and closes the
 * sheet on success. showAddReminderDialog wraps the content in a scroller and turns the sheet's
 * answer into a bool.
 */
#include "clientcore/features/calendar/widgets/add_reminder_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <any>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "clientcore/features/calendar/state/event_reminders_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {
namespace {

using TimePoint = std::chrono::system_clock::time_point;
using widgets::Glyph;

// Keeps local time down to the minute only, so a time that goes through the picker comes back as
// the start of its minute.
widgets::CivilDateTime civilOf(TimePoint time) {
  const i18n::LocalDateTime local = i18n::localDateTimeOf(time);
  return {local.year, local.month, local.day, local.hour, local.minute};
}

TimePoint instantOf(const widgets::CivilDateTime& civil) {
  return i18n::localInstant(civil.year, civil.month, civil.day, civil.hour, civil.minute);
}

class AddReminderContent : public Gtk::Box {
 public:
  AddReminderContent(widgets::ModalContext modal, engine::ProviderContainer& container, std::string eventId,
                     std::string meetingName, TimePoint meetingTime, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
        texts_(modal.texts),
        navigator_(modal.navigator),
        container_(container),
        eventId_(std::move(eventId)),
        meetingName_(std::move(meetingName)),
        meetingTime_(meetingTime),
        handle_(handle),
        create_(texts_->dashboardCalendareventdetailsheetAddReminder(), theme::css::kFilledButton) {
    widgets::setAutomationId(*this, "calendar.addReminder");
    set_margin_start(16);
    set_margin_end(16);
    set_margin_bottom(16);
    auto* name = Gtk::make_managed<Gtk::Label>(outsideDisplayText(meetingName_));
    name->set_xalign(0);
    name->set_line_wrap(true);
    name->set_lines(2);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::titleMedium)));
    pack_start(*name, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->settingsAddreminderdialogQuickOptions(),
                                                             nullptr, widgets::Insets{0, 16, 0, 8}),
               Gtk::PACK_SHRINK);
    pack_start(rows_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    pack_start(custom_, Gtk::PACK_SHRINK);
    reminderAt_.set_xalign(0);
    reminderAt_.get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::bodyMedium)));
    reminderAt_.get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    widgets::markLiveRegion(reminderAt_);
    pack_start(reminderAt_, Gtk::PACK_SHRINK);
    create_.set_margin_top(12);
    widgets::setAutomationId(create_, "calendar.addReminder.create");
    create_.signal_clicked().connect([this] { engine::spawn(createReminder(), alive_, "reminder create"); });
    pack_start(create_, Gtk::PACK_SHRINK);
    // Fills the boxes for the first time; before this call they are empty and the button has no
    // state of its own yet.
    render();
    show_all();
  }

 private:
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  // Rebuilds both boxes from scratch and updates the label and button in place. It destroys the
  // rows, so a row's own tap handler must go through renderSoon instead of calling it.
  void render() {
    const AppLocalizations& t = *texts_;
    const i18n::FormatScope scope = widgets::formatScopeOf(t);
    std::string focused;
    // The focused row is about to be destroyed, so its name is kept to find its successor at the
    // end. During construction the box is in no window yet, the cast gives null and nothing is
    // remembered.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
      if (Gtk::Widget* focus = window->get_focus()) focused = focus->get_name();
    }
    for (Gtk::Box* box : {&rows_, &custom_}) {
      widgets::clear(*box);
    }
    // Taken once, so that the rows are all judged against the same moment.
    const TimePoint now = std::chrono::system_clock::now();
    for (const std::int64_t minutes : quickReminderOffsets()) {
      const bool chosen = choice_.quickOffset == minutes;
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{.title = formatQuickReminderOffset(t, minutes),
                                         .trailing = chosen ? widgets::makeGlyph(Glyph::check, 20) : nullptr,
                                         .onTap =
                                             [this, minutes] {
                                               choice_.chooseQuick(minutes);
                                               renderSoon();
                                             },
                                         .selected = chosen,
                                         .enabled = quickReminderAvailable(meetingTime_, minutes, now)});
      // The id is built from the offset, not the position, and stays the same across rebuilds,
      // which the focus search at the end of render depends on.
      widgets::setAutomationId(row->target(), "calendar.addReminder.quick." + std::to_string(minutes));
      rows_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    std::optional<std::string> customText;
    // Both are needed: a custom time alone does not show while a quick offset is the choice.
    if (choice_.customSelected && choice_.customTime)
      customText = i18n::formatDateTime(scope, *choice_.customTime);
    auto* custom = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{
            .title = t.settingsAddreminderdialogCustomTime(),
            .subtitle = customText,
            .trailing = widgets::makeGlyph(choice_.customSelected ? Glyph::check : Glyph::calendarBlank, 20),
            .onTap = [this] { engine::spawn(pickCustom(), alive_, "reminder time"); },
            .selected = choice_.customSelected});
    widgets::setAutomationId(custom->target(), "calendar.addReminder.custom");
    custom_.pack_start(*custom, Gtk::PACK_SHRINK);
    // Empty until something is chosen, which also keeps the create button insensitive below.
    const std::optional<TimePoint> time = choice_.reminderTime(meetingTime_);
    reminderAt_.set_text(time ? t.addReminderDialogReminderAt(i18n::formatDateTime(scope, *time)) : "");
    reminderAt_.set_visible(time.has_value());
    create_.setBusy(creating_);
    create_.set_sensitive(!creating_ && time.has_value());
    rows_.show_all();
    custom_.show_all();
    if (!focused.empty()) {
      for (Gtk::Box* box : {&rows_, &custom_}) {
        for (Gtk::Widget* row : box->get_children()) {
          // Finds the rebuilt row by the name saved above, so that keyboard users keep their place
          // after each choice.
          if (Gtk::Widget* again = widgets::findByAutomationId(*row, focused)) again->grab_focus();
        }
      }
    }
  }

  void renderSoon() {
    // From the main loop: the row that was tapped is among those rebuilt.
    queuedRender_.request();
  }

  engine::Task<void> pickCustom() {
    const TimePoint now = std::chrono::system_clock::now();
    // Opens on the earlier custom time, else one hour before the meeting. For a meeting at 15:00
    // that is 14:00, and if it is already 14:20 the max below moves it to 14:20.
    const TimePoint initial = choice_.customTime.value_or(meetingTime_ - std::chrono::hours(1));
    // The range runs from now to the meeting. If the meeting has already begun, the max makes the
    // end equal to now, so the end never lies before the start.
    engine::Task<std::optional<widgets::CivilDateTime>> picking = widgets::showGlassDateTimePicker(
        modal(), civilOf(std::max(initial, now)), civilOf(now), civilOf(std::max(meetingTime_, now)),
        texts_->addReminderDialogReminderTimeTitle(), i18n::localeTagOf(widgets::formatScopeOf(*texts_)));
    const std::optional<widgets::CivilDateTime> picked = co_await std::move(picking);
    // A dismissed picker leaves the earlier choice as it was.
    if (!picked) co_return;
    choice_.chooseCustom(instantOf(*picked));
    renderSoon();
  }

  engine::Task<void> createReminder() {
    // Stops a second start while a request is under way, which would create the reminder twice.
    if (creating_) co_return;
    const AppLocalizations& t = *texts_;
    const std::optional<TimePoint> time = choice_.reminderTime(meetingTime_);
    // Checked at the click although render has already disabled the button without a time: the
    // sheet may have stood open long enough for a chosen time to pass.
    switch (checkReminderTime(time, std::chrono::system_clock::now())) {
      case ReminderCheck::noTime:
        widgets::AppNotificationOverlay::show(*this,
                                              t.settingsAddreminderdialogPleaseSelectWhenToRemindYou());
        co_return;
      case ReminderCheck::inThePast:
        widgets::AppNotificationOverlay::show(
            *this, t.settingsAddreminderdialogReminderTimeMustBeInTheFutur(), true);
        co_return;
      case ReminderCheck::ok:
        break;
    }
    creating_ = true;
    // Can run at once, without renderSoon, because the button that was clicked is not among the
    // widgets render destroys.
    render();
    engine::Task<void> creating =
        container_.read(eventRemindersProvider(eventId_).notifier()).add(meetingName_, *time);
    // settle hands a failure back as an outcome instead of throwing, so creating_ is cleared on
    // both paths.
    const engine::JobOutcome<void> created = co_await engine::settle(std::move(creating));
    creating_ = false;
    if (created.failed()) {
      widgets::showApiErrorNotification(*this, t, created.error());
      // Makes the button usable again with choice_ untouched, so the user can retry at once.
      render();
      co_return;
    }
    // The idle callback holds a copy of the handle, not this: closing may destroy the widget, and
    // doing it from the main loop lets this coroutine finish first.
    engine::DialogHandle handle = handle_;
    Glib::signal_idle().connect_once([handle] { handle.close(std::any(true)); });
  }

  // Must stay declared before create_, whose label is read through it during construction; members
  // are initialised in the order of declaration.
  std::shared_ptr<const AppLocalizations> texts_;
  // Held by reference, as container_ is, so both must outlive the sheet.
  engine::RootNavigator& navigator_;
  engine::ProviderContainer& container_;
  std::string eventId_;
  std::string meetingName_;
  TimePoint meetingTime_;
  engine::DialogHandle handle_;
  ReminderChoice choice_;
  bool creating_ = false;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box custom_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label reminderAt_;
  widgets::BusyButton create_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  // Declared last and so destroyed first: the token that spawn was given ends before the members
  // its tasks use.
  engine::AliveToken alive_;
};

}  // namespace

engine::Task<bool> showAddReminderDialog(const widgets::ModalContext& modal,
                                         engine::ProviderContainer& container, std::string eventId,
                                         std::string meetingName, TimePoint meetingTime) {
  // A copy for the builder to capture, since modal is only a reference to the caller's object.
  widgets::ModalContext context = modal;
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      context,
      [context, &container, eventId, meetingName, meetingTime](engine::DialogHandle handle) -> Gtk::Widget* {
        // Scrolls when the window is too low for all the choices and the button.
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        // No horizontal scrolling, so the content takes the width of the sheet and long names
        // wrap.
        scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        // Without this the scroller would ask for a small height of its own; with it the sheet
        // grows with its content up to the limit set below.
        scroll->set_propagate_natural_height(true);
        scroll->add(*Gtk::make_managed<AddReminderContent>(context, container, eventId, meetingName,
                                                           meetingTime, handle));
        // A Gtk::Box cannot scroll by itself, so add places it in a viewport. The content has
        // shown itself in its constructor, but the viewport and the scroller need showing here.
        if (Gtk::Widget* viewport = scroll->get_child()) viewport->show();
        scroll->show();
        return scroll;
      },
      widgets::BottomSheetOptions{.maxHeightFactor = 0.85,
                                  .title = modal.texts->dashboardCalendareventdetailsheetAddReminder()});
  const std::optional<bool> result = co_await std::move(sheet);
  // A dismissed sheet gives no value and counts as not created.
  co_return result.value_or(false);
}

}  // namespace velmora::calendar
