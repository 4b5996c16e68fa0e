#include "clientcore/features/calendar/calendar_event_sheet.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <any>
#include <set>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/outcome_format.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/contact_picker.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/recurrence_scope_dialogs.h"
#include "clientcore/core/views/state/contact_label.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/state/event_sheet_rules.h"
#include "clientcore/features/calendar/widgets/add_reminder_dialog.h"
#include "clientcore/features/calendar/widgets/recurrence_picker.h"
#include "engine/async/alive_token.h"
#include "engine/async/errors.h"
#include "engine/async/latest_wins.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {
namespace {

constexpr int kDurations[] = {15, 30, 45, 60, 90, 120, 180, 240};

Gtk::Label* fieldLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::labelMedium)));
  label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  return label;
}

bool plausibleEmail(const std::string& text) {
  const std::size_t at = text.find('@');
  return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos && text.back() != '.' &&
         text.find(' ') == std::string::npos && text.find('@', at + 1) == std::string::npos;
}

class EventSheetContent : public Gtk::Box {
 public:
  EventSheetContent(const widgets::ModalContext& modal, engine::ProviderContainer& container,
                    std::shared_ptr<const CalendarSource> event, std::optional<i18n::LocalDate> date,
                    std::optional<std::string> callSid, std::optional<engine::DialogHandle> handle,
                    EventSheetCallbacks callbacks = {})
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(modal.texts),
        navigator_(modal.navigator),
        container_(container),
        ref_(container),
        event_(std::move(event)),
        handle_(handle),
        callbacks_(std::move(callbacks)) {
    const AppLocalizations& t = *texts_;
    scope_ = widgets::formatScopeOf(t);
    tag_ = i18n::localeTagOf(scope_);
    widgets::setAutomationId(*this, "calendar.eventSheet");
    set_margin_start(20);
    set_margin_end(20);
    set_margin_bottom(20);
    // A new event, and one the service holds without a start, begins at 09:00 on the given day or tomorrow.
    const i18n::LocalDate day =
        date.value_or(i18n::localDateOf(std::chrono::system_clock::now() + std::chrono::seconds(86400)));
    const std::int64_t nineOClock =
        std::chrono::duration_cast<std::chrono::seconds>(
            i18n::localInstant(day.year, day.month, day.day, 9, 0).time_since_epoch())
            .count();
    if (event_) {
      draft_ = EventDraft::of(*event_);
      if (!event_->eventTime) draft_.eventTime = nineOClock;
    } else {
      draft_.eventTime = nineOClock;
      draft_.durationMinutes = 60;
      draft_.callSid = std::move(callSid);
    }
    const std::vector<Calendar>& calendars = container_.read(calendarsProvider.notifier()).state().calendars;
    if (!event_ && draft_.category.empty()) {
      for (const Calendar& c : calendars) {
        if (c.isDefault) draft_.category = c.name;
      }
      if (draft_.category.empty() && !calendars.empty()) draft_.category = calendars.front().name;
    }

    if (!handle_ && callbacks_.onSaved && callbacks_.onClose) {
      // In a detail pane the form has its own heading and a close button.
      auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      head->set_margin_top(12);
      Gtk::Label* heading =
          widgets::makeDomainLabel(event_ ? t.dashboardCalendarEventDetailSheetEditEvent()
                                          : t.dashboardCalendarEventDetailSheetNewEvent(),
                                   theme::TextRole::titleMedium, theme::css::kTextPrimary, {.maxLines = 1});
      widgets::markHeading(*heading);
      head->pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
      auto* closing = Gtk::make_managed<Gtk::Button>();
      closing->add(*widgets::makeGlyph(widgets::Glyph::close, 20));
      closing->get_style_context()->add_class(std::string(theme::css::kIconButton));
      closing->set_tooltip_text(t.commonClose());
      widgets::setAccessibleName(*closing, t.commonClose());
      widgets::setAutomationId(*closing, "calendar.eventSheet.close");
      closing->signal_clicked().connect(
          [this] { engine::spawn(requestClose(), alive_, "event sheet close"); });
      head->pack_end(*closing, Gtk::PACK_SHRINK);
      pack_start(*head, Gtk::PACK_SHRINK);
    }

    title_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.dashboardCalendareventdetailsheetEventName(),
                                             .capitalization = widgets::Capitalization::sentences,
                                             .autofocus = handle_.has_value(),
                                             .onChanged = [this](const std::string&) { changed(); }});
    title_->controller().setText(draft_.title);
    widgets::setAutomationId(title_->editable(), "calendar.eventSheet.title");
    pack_start(*title_, Gtk::PACK_SHRINK);

    allDay_ = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::calendar,
                                       .title = t.dayViewTasksHeader(),
                                       .padding = widgets::Insets::symmetric(0, 8),
                                       .switchValue = draft_.allDay,
                                       .onSwitchChanged = [this](bool on) {
                                         draft_.allDay = on;
                                         allDay_->setSwitchValue(on);
                                         changed();
                                         showWhen();
                                       }});
    widgets::setAutomationId(allDay_->target(), "calendar.eventSheet.allDay");
    pack_start(*allDay_, Gtk::PACK_SHRINK);

    auto* when = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    for (Gtk::Button* button : {&dateButton_, &timeButton_}) {
      button->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
      when->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    }
    widgets::setAutomationId(dateButton_, "calendar.eventSheet.date");
    widgets::setAutomationId(timeButton_, "calendar.eventSheet.time");
    dateButton_.signal_clicked().connect([this] { engine::spawn(pickDate(), alive_, "event date"); });
    timeButton_.signal_clicked().connect([this] { engine::spawn(pickTime(), alive_, "event time"); });
    for (const int minutes : kDurations) duration_.append(std::to_string(minutes), durationText(minutes));
    duration_.set_active_id(std::to_string(draft_.durationMinutes.value_or(60)));
    if (duration_.get_active_row_number() < 0) {
      duration_.append(std::to_string(draft_.durationMinutes.value_or(60)),
                       durationText(draft_.durationMinutes.value_or(60)));
      duration_.set_active_id(std::to_string(draft_.durationMinutes.value_or(60)));
    }
    duration_.signal_changed().connect([this] { changed(); });
    widgets::setAccessibleName(duration_, t.dashboardCalendareventdetailsheetDurationLabel());
    when->pack_start(duration_, Gtk::PACK_SHRINK);
    pack_start(*fieldLabel(t.dashboardCalendareventdetailsheetDateLabel() + " · " +
                           t.dashboardCalendareventdetailsheetTimeLabel()),
               Gtk::PACK_SHRINK);
    pack_start(*when, Gtk::PACK_SHRINK);
    // The sheet that holds this content shows everything in it; what the fields decide stays as they say.
    for (Gtk::Widget* kept : std::initializer_list<Gtk::Widget*>{&timeButton_, &duration_, &openLink_})
      kept->set_no_show_all(true);
    showWhen();

    if (!event_) {
      // A new event may repeat; the rule of an existing series is not edited here.
      repeat_.get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
      widgets::setAutomationId(repeat_, "calendar.eventSheet.repeat");
      repeat_.signal_clicked().connect([this] { engine::spawn(pickRecurrence(), alive_, "event repeat"); });
      pack_start(*fieldLabel(t.dashboardCalendareventdetailsheetRepeatTitle()), Gtk::PACK_SHRINK);
      pack_start(repeat_, Gtk::PACK_SHRINK);
      showRepeat();
    } else if (event_->isRecurring) {
      const std::string rule = event_->recurrenceDisplay && !event_->recurrenceDisplay->empty()
                                   ? *event_->recurrenceDisplay
                                   : t.dashboardCalendareventdetailsheetRecurringEventFallback();
      auto* repeats = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .icon = widgets::Glyph::repeat,
                 .title = t.dashboardActionItemTileRepeats(),
                 .subtitle = event_->isRecurringException()
                                 ? t.profileNumbersStatusPair(rule, t.calendarEventEditedOccurrence())
                                 : rule});
      widgets::setAutomationId(*repeats, "calendar.eventSheet.repeats");
      pack_start(*repeats, Gtk::PACK_SHRINK);
    }

    std::set<std::string> names;
    for (const Calendar& c : calendars) {
      if (names.insert(c.name).second)
        calendar_.append(c.name, c.name.empty() ? t.actionsUncategorized() : c.name);
    }
    if (!draft_.category.empty() && !names.contains(draft_.category))
      calendar_.append(draft_.category, draft_.category);
    calendar_.set_active_id(draft_.category);
    calendar_.signal_changed().connect([this] { changed(); });
    widgets::setAccessibleName(calendar_, t.dashboardCalendareventdetailsheetCategoryLabel());
    pack_start(*fieldLabel(t.dashboardCalendareventdetailsheetCategoryLabel()), Gtk::PACK_SHRINK);
    pack_start(calendar_, Gtk::PACK_SHRINK);

    // Switching sync off for an event that is in the user's connected calendar takes it out of there on
    // save, which the note says before it happens.
    sync_ = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::arrowClockwise,
                                       .title = t.calendarEventSyncToExternal(),
                                       .padding = widgets::Insets::symmetric(0, 8),
                                       .switchValue = draft_.syncToExternal,
                                       .onSwitchChanged = [this](bool on) {
                                         draft_.syncToExternal = on;
                                         sync_->setSwitchValue(on);
                                         changed();
                                         showSyncNotice();
                                       }});
    widgets::setAutomationId(sync_->target(), "calendar.eventSheet.sync");
    pack_start(*sync_, Gtk::PACK_SHRINK);
    syncNotice_ = widgets::makeDomainLabel(t.calendarEventSyncOffNotice(), theme::TextRole::bodySmall,
                                           theme::css::kTextSecondary, {});
    widgets::setAutomationId(*syncNotice_, "calendar.eventSheet.syncOffNotice");
    syncNotice_->set_no_show_all(true);
    pack_start(*syncNotice_, Gtk::PACK_SHRINK);

    location_ = textField(t.dashboardCalendareventdetailsheetLocationLabel(), draft_.location, "location");
    link_ = textField(t.dashboardCalendareventdetailsheetAddConferenceLink(), draft_.conferenceLink, "link",
                      widgets::KeyboardType::url);
    openLink_.set_label(t.calendarEventOpenMeetingLink());
    openLink_.get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(openLink_, "calendar.eventSheet.openLink");
    openLink_.signal_clicked().connect([this] { engine::spawn(openLink(), alive_, "meeting link"); });
    pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(openLink_), Gtk::PACK_SHRINK);
    description_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.jobsTemplateLabelDescription(),
                                             .maxLines = 4,
                                             .minLines = 2,
                                             .onChanged = [this](const std::string&) { changed(); }});
    description_->controller().setText(draft_.description);
    widgets::setAutomationId(description_->editable(), "calendar.eventSheet.description");
    pack_start(*description_, Gtk::PACK_SHRINK);

    // Whose event it is: a saved contact's number reads as the contact's name, also once the contacts load.
    if (!draft_.actor || widgets::trimmedText(*draft_.actor).empty())
      draft_.actor = std::string(kPersonalActor);
    contact_ = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = widgets::Glyph::user,
               .title = t.dashboardCalendareventdetailsheetActorLabel(),
               .chevron = true,
               .onTap = [this] { engine::spawn(pickContact(), alive_, "event contact"); },
               .padding = widgets::Insets::symmetric(0, 8)});
    widgets::setAutomationId(*contact_, "calendar.eventSheet.contact");
    pack_start(*contact_, Gtk::PACK_SHRINK);
    showContact();
    engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(contact_->gobj()),
                        [this](const ContactsCacheState&) { showContact(); });

    pack_start(*fieldLabel(t.dashboardCalendareventdetailsheetAttendeesLabel()), Gtk::PACK_SHRINK);
    pack_start(attendees_, Gtk::PACK_SHRINK);
    attendee_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.dashboardCalendareventdetailsheetAddAttendeeEmail(),
                                             .keyboardType = widgets::KeyboardType::emailAddress,
                                             .onSubmitted = [this](const std::string&) { addAttendee(); }});
    widgets::setAutomationId(attendee_->editable(), "calendar.eventSheet.attendee");
    auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    addRow->pack_start(*attendee_, Gtk::PACK_EXPAND_WIDGET);
    auto* add = Gtk::make_managed<Gtk::Button>(t.calendarEventAddAttendee());
    add->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // Its words go onto two lines before the row holds a compact window wide.
    if (auto* label = dynamic_cast<Gtk::Label*>(add->get_child())) {
      label->set_line_wrap(true);
      label->set_justify(Gtk::JUSTIFY_CENTER);
    }
    add->signal_clicked().connect([this] { addAttendee(); });
    addRow->pack_start(*add, Gtk::PACK_SHRINK);
    pack_start(*addRow, Gtk::PACK_SHRINK);
    showAttendees();

    if (event_) {
      // Reminder calls are the service's own records: added and removed at once, without a save.
      pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      pack_start(*fieldLabel(t.settingsRowAutoReminders()), Gtk::PACK_SHRINK);
      widgets::setAutomationId(reminders_, "calendar.eventSheet.reminders");
      pack_start(reminders_, Gtk::PACK_SHRINK);
      showReminders();
      engine::spawn(loadReminders(), alive_, "event reminders");
    }

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The series and delete buttons take turns on two lines where the three do not fit (German, compact).
    auto* secondary = Gtk::make_managed<widgets::WrapBox>(8, 8);
    actions->pack_start(*secondary, Gtk::PACK_EXPAND_WIDGET);
    if (event_ && event_->isRecurringInstance() && event_->recurrenceMasterId &&
        !event_->recurrenceMasterId->empty()) {
      auto* series = Gtk::make_managed<Gtk::Button>(t.calendarEventViewSeries());
      series->get_style_context()->add_class(std::string(theme::css::kTextButton));
      widgets::setAutomationId(*series, "calendar.eventSheet.series");
      series->signal_clicked().connect([this] { engine::spawn(viewSeries(), alive_, "event series"); });
      secondary->append(*series);
    }
    if (event_) {
      auto* remove = Gtk::make_managed<Gtk::Button>(t.dashboardCalendareventdetailsheetDeleteEvent());
      remove->get_style_context()->add_class(std::string(theme::css::kDestructiveButton));
      widgets::setAutomationId(*remove, "calendar.eventSheet.delete");
      remove->signal_clicked().connect([this] { engine::spawn(remove_(), alive_, "event delete"); });
      secondary->append(*remove);
    }
    save_.set_label(event_ ? t.commonSave() : t.calendarEventAddAction());
    save_.get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(save_, "calendar.eventSheet.save");
    save_.signal_clicked().connect([this] { engine::spawn(save(), alive_, "event save"); });
    actions->pack_end(save_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    showLink();
    show_all();
    openLink_.set_visible(isOpenableMeetingLink(widgets::trimmedText(link_->text())));
    showWhen();
    showSyncNotice();
    if (!handle_) {
      // In a pane Escape stands for the close button.
      signal_key_press_event().connect(
          [this](GdkEventKey* key) {
            if (key->keyval != GDK_KEY_Escape || !callbacks_.onClose) return false;
            engine::spawn(requestClose(), alive_, "event sheet close");
            return true;
          },
          false);
    }
    if (event_ && !event_->id.empty()) {
      // The service's later copies of the event reach the sheet until the user edits anything.
      GtkWidget* self = GTK_WIDGET(gobj());
      engine::watchWidget(ref_, calendarProvider, self, [this](const CalendarState&) { followServer(); });
      engine::watchWidget(ref_, actionsFeedProvider, self,
                          [this](const ActionsFeedState&) { followServer(); });
    }
  }

  // What the sheet shows now, as a copy from the service is compared with it.
  EventSheetFields shownFields() const {
    return {.title = title_->text(),
            .description = description_->text(),
            .location = location_->text(),
            .conferenceLink = link_->text(),
            .allDay = draft_.allDay,
            .syncToExternal = draft_.syncToExternal,
            .durationMinutes = durationShown(),
            .start = draft_.eventTime};
  }

 private:
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  std::string durationText(int minutes) const {
    if (minutes < 60) return texts_->commonDurationMinutes(minutes);
    if (minutes % 60 == 0) return texts_->commonDurationHours(minutes / 60);
    return texts_->commonDurationHoursMinutes(std::to_string(minutes / 60), std::to_string(minutes % 60));
  }

  widgets::AppTextField* textField(const std::string& name, const std::string& value, const std::string& id,
                                   widgets::KeyboardType keyboard = widgets::KeyboardType::text) {
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = name, .keyboardType = keyboard, .onChanged = [this](const std::string&) {
                      changed();
                      showLink();
                    }});
    field->controller().setText(value);
    widgets::setAutomationId(field->editable(), "calendar.eventSheet." + id);
    pack_start(*field, Gtk::PACK_SHRINK);
    return field;
  }

  void changed() {
    if (!applyingServer_) hasChanges_ = true;
  }

  int durationShown() const {
    const std::string id = duration_.get_active_id();
    return id.empty() ? draft_.durationMinutes.value_or(0) : std::stoi(id);
  }

  void followServer() {
    if (hasChanges_ || busy_ || !event_) return;
    const std::optional<CalendarSource> server =
        liveCalendarEvent(container_.read(actionsFeedProvider.notifier()).state(),
                          container_.read(calendarProvider.notifier()).state(), event_->id);
    if (!server || eventMatchesLocal(*server, shownFields())) return;
    applyServer(*server);
  }

  // A newer copy from the service: the fields take its values (an equal text keeps its cursor); the user's
  // reminders and the rule stay as they are, and this is not an edit.
  void applyServer(const CalendarSource& server) {
    applyingServer_ = true;
    const auto put = [](widgets::AppTextField& field, const std::string& value) {
      if (field.text() != value) field.controller().setText(value);
    };
    put(*title_, server.title);
    put(*description_, server.description.value_or(""));
    put(*location_, server.location.value_or(""));
    put(*link_, server.conferenceLink.value_or(""));
    draft_.allDay = server.allDay.value_or(false);
    draft_.syncToExternal = server.syncToExternal.value_or(true);
    allDay_->setSwitchValue(draft_.allDay);
    sync_->setSwitchValue(draft_.syncToExternal);
    showSyncNotice();
    draft_.attendees = server.attendees;
    draft_.category = server.category;
    if (server.actor) draft_.actor = server.actor;
    showContact();
    if (server.durationMinutes) {
      draft_.durationMinutes = server.durationMinutes;
      const std::string id = std::to_string(*server.durationMinutes);
      duration_.set_active_id(id);
      if (duration_.get_active_id() != id) {
        duration_.append(id, durationText(*server.durationMinutes));
        duration_.set_active_id(id);
      }
    }
    if (server.eventTime) draft_.eventTime = *server.eventTime;
    if (calendar_.get_active_id() != draft_.category) {
      calendar_.set_active_id(draft_.category);
      if (calendar_.get_active_id() != draft_.category) {
        calendar_.append(draft_.category, draft_.category);
        calendar_.set_active_id(draft_.category);
      }
    }
    showWhen();
    showAttendees();
    showLink();
    applyingServer_ = false;
  }

  void showContact() {
    const widgets::ContactLabel shown =
        widgets::contactLabel(draft_.actor, contactsCacheNameResolver(container_),
                              texts_->dashboardActionitemdetailsheetPersonalActor());
    contact_->setSubtitle(shown.isNumber ? PhoneNumberService::ltrIsolate(shown.label)
                                         : outsideDisplayText(shown.label));
  }

  engine::Task<void> pickContact() {
    engine::AliveToken::Weak alive = alive_.weak();
    engine::Task<std::optional<std::string>> picking = widgets::showContactPicker(
        modal(), ref_, texts_->dashboardCalendareventdetailsheetActorLabel(),
        draft_.actor.value_or(std::string(kPersonalActor)), contactsCacheNameResolver(container_));
    const std::optional<std::string> chosen = co_await std::move(picking);
    if (!alive || !chosen) co_return;
    draft_.actor = *chosen;
    changed();
    showContact();
  }

  void showRepeat() {
    repeat_.set_label(recurrence_.frequency == RecurrenceFrequency::none
                          ? texts_->recurrencePickerNone()
                          : recurrence_.toDisplayString(*texts_, tag_));
  }

  engine::Task<void> pickRecurrence() {
    engine::AliveToken::Weak alive = alive_.weak();
    widgets::ModalContext context = modal();
    const TimePoint eventDate = start();
    engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
        context,
        [this, alive, context, eventDate](engine::DialogHandle) -> Gtk::Widget* {
          auto* picker =
              Gtk::make_managed<RecurrencePicker>(context.texts, context.navigator, recurrence_, eventDate,
                                                  [this, alive](const RecurrenceConfig& next) {
                                                    if (!alive.alive()) return;
                                                    chooseRecurrence(next);
                                                  });
          picker->set_margin_start(16);
          picker->set_margin_end(16);
          picker->set_margin_bottom(16);
          widgets::setAutomationId(*picker, "calendar.eventSheet.recurrencePicker");
          auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
          scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
          scroll->set_propagate_natural_height(true);
          scroll->add(*picker);
          scroll->show_all();
          return scroll;
        },
        widgets::BottomSheetOptions{.maxHeightFactor = 0.6,
                                    .title = texts_->dashboardCalendareventdetailsheetRepeatTitle()});
    co_await std::move(sheet);
  }

 public:
  // Every rule the picker reports; a weekly rule with days moves the start to its next day ahead.
  void chooseRecurrence(const RecurrenceConfig& next) {
    recurrence_ = next;
    changed();
    if (next.frequency == RecurrenceFrequency::weekly && !next.byDay.empty()) {
      const i18n::LocalDateTime local = i18n::localDateTimeOf(start());
      if (const std::optional<i18n::LocalDate> day =
              closestFutureDate(next.byDay, local.hour, local.minute, std::chrono::system_clock::now()))
        setStart(day->year, day->month, day->day, local.hour, local.minute);
    }
    showRepeat();
  }

 private:
  void showLink() {
    if (link_) openLink_.set_visible(isOpenableMeetingLink(widgets::trimmedText(link_->text())));
  }

  TimePoint start() const { return TimePoint(std::chrono::seconds(draft_.eventTime)); }

  // Only an event that is in the connected calendar now can be taken out of it.
  void showSyncNotice() {
    syncNotice_->set_visible(event_ && event_->syncToExternal.value_or(true) && !draft_.syncToExternal);
  }

  void showWhen() {
    // An all-day event has neither a time of day nor a length.
    timeButton_.set_visible(!draft_.allDay);
    duration_.set_visible(!draft_.allDay);
    dateButton_.set_label(i18n::formatShortDateWithYear(start(), tag_));
    timeButton_.set_label(i18n::formatClockTime(scope_, start()));
    // A long date (German, with the year) gives way before the row holds a compact window wide.
    for (Gtk::Button* button : {&dateButton_, &timeButton_}) {
      if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child()))
        label->set_ellipsize(Pango::ELLIPSIZE_END);
    }
  }

  void showAttendees() {
    widgets::clear(attendees_);
    for (std::size_t i = 0; i < draft_.attendees.size(); ++i) {
      const EventPerson& person = draft_.attendees[i];
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* name = Gtk::make_managed<Gtk::Label>(person.name && !person.name->empty()
                                                     ? *person.name + " · " + person.email.value_or("")
                                                     : person.email.value_or(""));
      name->set_xalign(0);
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      auto* remove = Gtk::make_managed<Gtk::Button>();
      remove->add(*widgets::makeGlyph(widgets::Glyph::close, 16));
      remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
      widgets::setAccessibleName(*remove, texts_->commonDelete() + " " + person.email.value_or(""));
      widgets::setAutomationId(*remove, "calendar.eventSheet.removeAttendee." + std::to_string(i));
      remove->signal_clicked().connect([this, i] {
        if (i < draft_.attendees.size())
          draft_.attendees.erase(draft_.attendees.begin() + static_cast<long>(i));
        changed();
        Glib::signal_idle().connect_once(sigc::track_obj([this] { showAttendees(); }, *this));
      });
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      attendees_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    attendees_.show_all();
  }

  void addAttendee() {
    const std::string email = widgets::trimmedText(attendee_->text());
    if (email.empty()) return;
    if (!plausibleEmail(email)) {
      attendee_->setError(texts_->dashboardCalendareventdetailsheetPleaseEnterAValidEmailAddres());
      return;
    }
    for (const EventPerson& one : draft_.attendees) {
      if (one.email == email) {
        attendee_->setError(texts_->dashboardCalendareventdetailsheetThisAttendeeHasAlreadyBeenAd());
        return;
      }
    }
    attendee_->setError(std::nullopt);
    draft_.attendees.push_back({std::nullopt, email});
    attendee_->controller().setText("");
    changed();
    showAttendees();
  }

  // The start the reminders count from: the event's as stored, else the one on screen.
  TimePoint reminderAnchor() const {
    if (event_ && event_->eventTime) return TimePoint(std::chrono::seconds(*event_->eventTime));
    return start();
  }

  void showReminders() {
    const AppLocalizations& t = *texts_;
    widgets::clear(reminders_);
    if (remindersLoading_) {
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(
          *Gtk::make_managed<widgets::PlaceholderListRow>(nullptr, false));
      widgets::setAutomationId(*placeholder, "calendar.eventSheet.reminders.loading");
      reminders_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    } else if (remindersError_) {
      reminders_.pack_start(
          *Gtk::make_managed<widgets::RecoveryErrorView>(
              remindersError_, [this] { retryReminders(); }, t,
              widgets::RecoveryErrorOptions{.errorTitle = t.calendarEventRemindersLoadFailed(),
                                            .fallbackMessage = t.commonConnectionErrorRetry()}),
          Gtk::PACK_SHRINK);
      reminders_.show_all();
      return;
    } else {
      for (const nlohmann::json& one : reminderList_) {
        const std::string id =
            one.is_object() && one.contains("reminder_id") && one["reminder_id"].is_string()
                ? one["reminder_id"].get<std::string>()
                : std::string();
        const std::string label = formatReminderOffset(t, minutesBeforeEvent(reminderAnchor(), one));
        auto* remove = Gtk::make_managed<Gtk::Button>();
        Gtk::Image* trash = widgets::makeGlyph(widgets::Glyph::trash, 20);
        trash->get_style_context()->add_class(std::string(theme::css::kDangerText));
        remove->add(*trash);
        remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
        remove->set_tooltip_text(t.remindersScreenDeleteReminderConfirm());
        widgets::setAccessibleName(*remove, t.remindersScreenDeleteReminderConfirm());
        widgets::setAutomationId(*remove, "calendar.eventSheet.removeReminder." + id);
        remove->signal_clicked().connect(
            [this, id, label] { engine::spawn(deleteReminder(id, label), alive_, "reminder removal"); });
        auto* row = Gtk::make_managed<widgets::AppListTile>(
            t, widgets::AppListTileOptions{.icon = widgets::Glyph::bell, .title = label, .trailing = remove});
        reminders_.pack_start(*row, Gtk::PACK_SHRINK);
      }
    }
    auto* add = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = widgets::Glyph::plus,
               .title = t.dashboardCalendareventdetailsheetAddReminder(),
               .onTap = [this] { engine::spawn(addReminder(), alive_, "add reminder"); }});
    widgets::setAutomationId(add->target(), "calendar.eventSheet.addReminder");
    reminders_.pack_start(*add, Gtk::PACK_SHRINK);
    reminders_.show_all();
  }

  void retryReminders() {
    remindersLoading_ = true;
    remindersError_ = nullptr;
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &EventSheetContent::showReminders));
    engine::spawn(loadReminders(), alive_, "event reminders");
  }

  // The newest load wins; one that ends after a newer one started is dropped.
  engine::Task<void> loadReminders() {
    if (!event_) {
      remindersLoading_ = false;
      co_return;
    }
    const engine::LatestWins::Ticket ticket = reminderLoads_.begin();
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<nlohmann::json> loading = api->getRemindersByEvent(event_->id);
    engine::JobOutcome<nlohmann::json> loaded = co_await engine::settle(std::move(loading));
    if (!ticket.current()) co_return;
    if (loaded.failed()) {
      remindersError_ = loaded.error();
    } else {
      const nlohmann::json list = loaded.take();
      reminderList_.clear();
      if (list.is_array()) {
        for (const nlohmann::json& one : list) reminderList_.push_back(one);
      }
      remindersError_ = nullptr;
    }
    remindersLoading_ = false;
    showReminders();
  }

  engine::Task<void> addReminder() {
    engine::Task<bool> adding =
        showAddReminderDialog(modal(), container_, event_->id, widgets::trimmedText(title_->text()), start());
    if (!co_await std::move(adding)) co_return;
    engine::spawn(loadReminders(), alive_, "event reminders");
  }

  engine::Task<void> deleteReminder(std::string id, std::string label) {
    const AppLocalizations& t = *texts_;
    engine::Task<bool> asking = widgets::showAppConfirmDialog(
        modal(), widgets::ConfirmDialog{.title = t.remindersScreenDeleteReminderTitle(),
                                        .message = t.calendarEventDeleteReminderMessage(label),
                                        .confirmLabel = t.remindersScreenDeleteReminderConfirm(),
                                        .destructive = true});
    if (!co_await std::move(asking)) co_return;
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<void> removing = api->deleteReminder(id);
    const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
    if (removed.failed()) {
      widgets::showApiErrorNotification(*this, t, removed.error(),
                                        {.prefix = t.calendarEventReminderRemoveFailed()});
      co_return;
    }
    std::erase_if(reminderList_, [&](const nlohmann::json& one) {
      return one.is_object() && one.value("reminder_id", nlohmann::json()) == id;
    });
    showReminders();
  }

  engine::Task<void> pickDate() {
    const i18n::LocalDateTime local = i18n::localDateTimeOf(start());
    widgets::CivilDateTime initial{local.year, local.month, local.day, local.hour, local.minute};
    widgets::DatePickerOptions options{.localeTag = tag_};
    if (!event_) {
      // A new event lies between today and a year ahead; an existing one may stand anywhere.
      const TimePoint now = std::chrono::system_clock::now();
      const i18n::LocalDate first = i18n::localDateOf(now);
      const i18n::LocalDate last = i18n::localDateOf(now + std::chrono::seconds(31536000));
      options.minimum = widgets::CivilDateTime{first.year, first.month, first.day, 0, 0};
      options.maximum = widgets::CivilDateTime{last.year, last.month, last.day, 23, 59};
      initial = std::clamp(initial, *options.minimum, *options.maximum);
    }
    engine::Task<std::optional<widgets::CivilDateTime>> picking =
        widgets::showGlassDatePicker(modal(), initial, std::move(options));
    const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
    if (!chosen) co_return;
    setStart(chosen->year, chosen->month, chosen->day, local.hour, local.minute);
    if (recurrence_.frequency == RecurrenceFrequency::weekly) {
      recurrence_ = recurrence_.copyWith({.byDay = std::vector<int>{}});
      showRepeat();
    }
  }

  engine::Task<void> pickTime() {
    const i18n::LocalDateTime local = i18n::localDateTimeOf(start());
    engine::Task<std::optional<widgets::TimeOfDay>> picking =
        widgets::showGlassTimePicker(modal(), widgets::TimeOfDay{local.hour, local.minute},
                                     texts_->dashboardCalendareventdetailsheetTimeLabel(), tag_);
    const std::optional<widgets::TimeOfDay> chosen = co_await std::move(picking);
    if (!chosen) co_return;
    setStart(local.year, local.month, local.day, chosen->hour, chosen->minute);
  }

  void setStart(int year, int month, int day, int hour, int minute) {
    draft_.eventTime = std::chrono::duration_cast<std::chrono::seconds>(
                           i18n::localInstant(year, month, day, hour, minute).time_since_epoch())
                           .count();
    changed();
    showWhen();
  }

  EventDraft collect() const {
    EventDraft draft = draft_;
    draft.title = widgets::trimmedText(title_->text());
    draft.location = widgets::trimmedText(location_->text());
    draft.conferenceLink = widgets::trimmedText(link_->text());
    draft.description = widgets::trimmedText(description_->text());
    draft.category = calendar_.get_active_id();
    if (!duration_.get_active_id().empty()) draft.durationMinutes = std::stoi(duration_.get_active_id());
    if (!event_) {
      draft.recurrence = recurrence_;
      if (std::shared_ptr<engine::platform::LocalTimeZone> zone = container_.read(localTimeZoneProvider))
        draft.timezone = zone->ianaName();
    }
    return draft;
  }

  engine::Task<void> save() {
    if (busy_) co_return;
    const EventDraft draft = collect();
    if (draft.title.empty()) {
      title_->setError(texts_->calendarEventTitleRequired());
      co_return;
    }
    title_->setError(std::nullopt);
    busy_ = true;
    save_.set_sensitive(false);
    // The save is the calendar's own work: closing the sheet meanwhile ends this wait, not the save, whose
    // record still lands in the calendar (and its refusal is told there).
    CalendarNotifier::EventSave outcome;
    if (event_) {
      // A change to a series asks which occurrences it concerns; dismissing that sends nothing.
      std::optional<std::string> scope;
      if (event_->isRecurring) {
        busy_ = false;
        engine::Task<std::optional<RecurrenceEditScope>> asking = widgets::showRecurrenceEditScope(modal());
        const std::optional<RecurrenceEditScope> chosen = co_await std::move(asking);
        if (!chosen) {
          save_.set_sensitive(true);
          co_return;
        }
        busy_ = true;
        scope = recurrenceScopeName(*chosen);
      }
      engine::Task<CalendarNotifier::EventSave> saving =
          container_.read(calendarProvider.notifier()).saveEvent(event_, draft, scope, alive_.weak());
      outcome = co_await std::move(saving);
    } else {
      engine::Task<CalendarNotifier::EventSave> saving =
          container_.read(calendarProvider.notifier()).saveEvent(nullptr, draft, std::nullopt, alive_.weak());
      outcome = co_await std::move(saving);
    }
    const std::exception_ptr failure = outcome.failure;
    const std::shared_ptr<const CalendarSource> saved = outcome.saved;
    busy_ = false;
    save_.set_sensitive(true);
    if (failure) {
      widgets::showApiErrorNotification(*this, *texts_, failure,
                                        {.prefix = texts_->calendarEventSaveFailed()});
      co_return;
    }
    close(EventSheetResult{.changed = true, .saved = saved});
  }

  engine::Task<void> remove_() {
    if (busy_ || !event_) co_return;
    std::optional<std::string> scope;
    if (event_->isRecurring) {
      // Which occurrences go: this one (with its date), this and the following, or the whole series.
      RecurrenceDeleteContext deleting{.isFromHeader = false, .title = event_->title};
      if (event_->eventTime) deleting.eventDateTime = TimePoint(std::chrono::seconds(*event_->eventTime));
      engine::Task<std::optional<RecurrenceEditScope>> asking =
          widgets::showRecurrenceDeleteScope(modal(), std::move(deleting));
      const std::optional<RecurrenceEditScope> chosen = co_await std::move(asking);
      if (!chosen) co_return;
      scope = recurrenceScopeName(*chosen);
    } else {
      engine::Task<bool> asking = widgets::showAppConfirmDialog(
          modal(),
          widgets::ConfirmDialog{
              .title = texts_->calendarEventDeleteTitle(),
              .message = texts_->dashboardCalendareventdetailsheetDeleteEventConfirmBody(event_->title),
              .confirmLabel = texts_->dashboardCalendareventdetailsheetDeleteEvent(),
              .destructive = true});
      if (!co_await std::move(asking)) co_return;
    }
    busy_ = true;
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<std::vector<std::string>> request = deleteCalendarEvent(api, event_->id, scope);
    engine::JobOutcome<std::vector<std::string>> outcome = co_await engine::settle(std::move(request));
    busy_ = false;
    if (outcome.failed()) {
      widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                        {.prefix = texts_->calendarEventDeleteFailed()});
      co_return;
    }
    // The same records are in the actions lists: what the service deleted goes from all three.
    const std::vector<std::string> deleted = outcome.take();
    if (!deleted.empty()) {
      container_.read(actionsFeedProvider.notifier()).removeItems(deleted);
      container_.read(categorizedActionsProvider.notifier()).removeItems(deleted);
    }
    container_.read(calendarProvider.notifier()).applyServerRemoval(deleted);
    deleted_ = deleted;
    close(EventSheetResult{.changed = true});
  }

  engine::Task<void> viewSeries() {
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<nlohmann::json> request = api->getEvent(*event_->recurrenceMasterId);
    engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(request));
    std::exception_ptr failure = outcome.failed() ? outcome.error() : nullptr;
    std::shared_ptr<const CalendarSource> master;
    if (!failure) {
      try {
        master = std::make_shared<const CalendarSource>(CalendarSource::fromJson(outcome.take(), "event"));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) {
      widgets::showApiErrorNotification(
          *this, *texts_, failure,
          {.fallbackMessage = texts_->dashboardCalendareventdetailsheetCouldNotLoadSeries()});
      co_return;
    }
    close(EventSheetResult{.series = master});
  }

  engine::Task<void> openLink() {
    const std::string link = widgets::trimmedText(link_->text());
    std::shared_ptr<engine::platform::UrlLauncher> launcher = container_.read(urlLauncherProvider);
    const std::optional<std::string> address = meetingLinkToOpen(link);
    if (!address || !launcher) {
      devWarn("Calendar: a meeting link that is not https with a host was not opened",
              CalendarNotifier::kLogName);
      co_return;
    }
    engine::Task<void> launching = launcher->launch(*address);
    const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(launching));
    if (outcome.failed())
      widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                        {.fallbackMessage = texts_->calendarEventOpenLinkFailed()});
  }

  // The modal form closes with the result; the embedded one hands it to its host, which may take the form
  // away (so nothing of `this` is used once it runs).
  void close(EventSheetResult result) {
    if (handle_) {
      engine::DialogHandle handle = *handle_;
      Glib::signal_idle().connect_once([handle, result] { handle.close(std::any(result)); });
      return;
    }
    const EventSheetCallbacks callbacks = callbacks_;
    const std::vector<std::string> deleted = deleted_;
    Glib::signal_idle().connect_once([callbacks, deleted, result] {
      if (result.series) {
        if (callbacks.onOpenSeries) callbacks.onOpenSeries(result.series);
      } else if (!deleted.empty() || (result.changed && !result.saved)) {
        if (callbacks.onDeleted) callbacks.onDeleted(deleted);
      } else if (result.changed) {
        if (callbacks.onSaved) callbacks.onSaved(result.saved);
      }
    });
  }

  // The header's close button: edits are dropped only when the user agrees.
  engine::Task<void> requestClose() {
    if (hasChanges_) {
      engine::Task<bool> asking = widgets::showAppConfirmDialog(
          modal(), widgets::ConfirmDialog{.title = texts_->commonDiscardChangesTitle(),
                                          .message = texts_->calendarEventDiscardMessage(),
                                          .confirmLabel = texts_->commonDiscard(),
                                          .destructive = true,
                                          .cancelText = texts_->commonKeepEditing()});
      if (!co_await std::move(asking)) co_return;
    }
    const std::function<void()> onClose = callbacks_.onClose;
    Glib::signal_idle().connect_once([onClose] {
      if (onClose) onClose();
    });
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::shared_ptr<const CalendarSource> event_;
  std::optional<engine::DialogHandle> handle_;
  EventSheetCallbacks callbacks_;
  std::vector<std::string> deleted_;
  RecurrenceConfig recurrence_;
  Gtk::Button repeat_;
  bool applyingServer_ = false;
  i18n::FormatScope scope_;
  std::string tag_;
  EventDraft draft_;
  widgets::AppTextField* title_ = nullptr;
  widgets::AppTextField* location_ = nullptr;
  widgets::AppTextField* link_ = nullptr;
  widgets::AppTextField* description_ = nullptr;
  widgets::AppTextField* attendee_ = nullptr;
  widgets::AppListTile* contact_ = nullptr;
  widgets::AppListTile* allDay_ = nullptr;
  widgets::AppListTile* sync_ = nullptr;
  Gtk::Label* syncNotice_ = nullptr;
  Gtk::Button dateButton_;
  Gtk::Button timeButton_;
  Gtk::ComboBoxText duration_;
  Gtk::ComboBoxText calendar_;
  Gtk::Button openLink_;
  Gtk::Box attendees_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Box reminders_{Gtk::ORIENTATION_VERTICAL};
  std::vector<nlohmann::json> reminderList_;
  bool remindersLoading_ = true;
  engine::LatestWins reminderLoads_;
  std::exception_ptr remindersError_;
  Gtk::Button save_;
  bool hasChanges_ = false;
  bool busy_ = false;
  engine::AliveToken alive_;
};

}  // namespace

engine::Task<EventSheetResult> showCalendarEventDetailSheet(const widgets::ModalContext& modal,
                                                            engine::ProviderContainer& container,
                                                            std::shared_ptr<const CalendarSource> event,
                                                            std::optional<i18n::LocalDate> date,
                                                            std::optional<std::string> callSid) {
  const AppLocalizations& t = *modal.texts;
  widgets::ModalContext context = modal;
  const std::string title =
      event ? t.dashboardCalendarEventDetailSheetEditEvent() : t.dashboardCalendarEventDetailSheetNewEvent();
  engine::Task<std::optional<EventSheetResult>> sheet = widgets::showAppBottomSheet<EventSheetResult>(
      context,
      [context, &container, event, date, callSid](engine::DialogHandle handle) -> Gtk::Widget* {
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        scroll->set_propagate_natural_height(true);
        scroll->add(*Gtk::make_managed<EventSheetContent>(context, container, event, date, callSid, handle));
        if (Gtk::Widget* viewport = scroll->get_child()) viewport->show();
        scroll->show();
        return scroll;
      },
      widgets::BottomSheetOptions{.maxHeightFactor = 0.85, .title = title});
  const std::optional<EventSheetResult> result = co_await std::move(sheet);
  co_return result.value_or(EventSheetResult{});
}

Gtk::Widget* makeCalendarEventDetailSheetContent(const widgets::ModalContext& modal,
                                                 engine::ProviderContainer& container,
                                                 std::shared_ptr<const CalendarSource> event,
                                                 EventSheetCallbacks callbacks) {
  return Gtk::make_managed<EventSheetContent>(modal, container, std::move(event), std::nullopt, std::nullopt,
                                              std::nullopt, std::move(callbacks));
}

std::function<engine::Task<std::optional<nlohmann::json>>(const widgets::ModalContext&, nlohmann::json)>
toolItemEventSheet(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  return [c](const widgets::ModalContext& modal,
             nlohmann::json record) -> engine::Task<std::optional<nlohmann::json>> {
    return [](engine::ProviderContainer* c, widgets::ModalContext modal,
              nlohmann::json record) -> engine::Task<std::optional<nlohmann::json>> {
      std::shared_ptr<const CalendarSource> event;
      try {
        event = std::make_shared<const CalendarSource>(CalendarSource::fromJson(record, "event"));
      } catch (const std::exception& error) {
        devWarn(std::string("Calendar: an event that cannot be read was not opened: ") + error.what(),
                CalendarNotifier::kLogName);
        co_return std::nullopt;
      }
      engine::Task<EventSheetResult> sheet = showCalendarEventDetailSheet(modal, *c, event, std::nullopt);
      const EventSheetResult result = co_await std::move(sheet);
      if (result.series) co_return result.series->toJson();
      if (result.saved) co_return result.saved->toJson();
      co_return std::nullopt;
    }(c, modal, std::move(record));
  };
}

engine::Task<std::optional<std::any>> openQuickActionEventSheet(engine::ProviderContainer& container,
                                                                widgets::ModalContext modal,
                                                                std::optional<std::string> callSid) {
  engine::Task<EventSheetResult> sheet =
      showCalendarEventDetailSheet(modal, container, nullptr, std::nullopt, std::move(callSid));
  const EventSheetResult result = co_await std::move(sheet);
  if (!result.changed) co_return std::nullopt;
  co_return std::any(true);
}

engine::Task<void> showCalendarFilterSheet(const widgets::ModalContext& modal,
                                           engine::ProviderContainer& container) {
  const AppLocalizations& t = *modal.texts;
  widgets::ModalContext context = modal;
  engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
      context,
      [&container, &t](engine::DialogHandle handle) -> Gtk::Widget* {
        auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        const std::optional<std::string> current =
            container.read(calendarProvider.notifier()).state().category;
        const auto option = [&](const std::string& title, const std::string& value, bool marked) {
          auto* button = Gtk::make_managed<Gtk::Button>();
          button->set_relief(Gtk::RELIEF_NONE);
          button->get_style_context()->add_class(std::string(theme::css::kListTile));
          auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
          auto* label = Gtk::make_managed<Gtk::Label>(title);
          label->set_xalign(0);
          row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
          if (marked) row->pack_start(*widgets::makeGlyph(widgets::Glyph::check, 20), Gtk::PACK_SHRINK);
          button->add(*row);
          widgets::setAccessibleName(*button, title);
          button->signal_clicked().connect([handle, value] {
            Glib::signal_idle().connect_once([handle, value] { handle.close(std::any(value)); });
          });
          column->pack_start(*button, Gtk::PACK_SHRINK);
        };
        option(t.calendarFilterAll(), "", !current);
        for (const Calendar& c : container.read(calendarsProvider.notifier()).state().calendars) {
          const std::string name = widgets::trimmedText(c.name);
          option(name.empty() || name == kUncategorized ? t.actionsUncategorized() : name, "=" + c.name,
                 current == c.name);
        }
        column->show_all();
        return column;
      },
      widgets::BottomSheetOptions{.title = t.activityFilter()});
  const std::optional<std::string> chosen = co_await std::move(sheet);
  if (!chosen) co_return;
  container.read(calendarProvider.notifier())
      .setCategory(chosen->empty() ? std::nullopt : std::optional<std::string>(chosen->substr(1)));
}

}  // namespace velmora::calendar
