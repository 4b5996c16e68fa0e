/*
 * Builds the form for creating or editing a calendar event and runs its saving, deleting and
 * closing. One widget class serves two hosts: a modal bottom sheet, recognised by its dialog
 * handle, and a detail pane, which supplies callbacks instead. The constructor fills a draft from
 * the event or from defaults, builds each section from that draft, and then wires dismissal and
 * live updates. While the user types, most values live in the widgets, and they are gathered into
 * a fresh draft when saving. Three flags, for unsaved edits, for a request in flight and for
 * server values being applied, decide whether a later copy from the service may overwrite the
 * form. Closing is deferred to an idle callback, so the running coroutine can finish before the
 * form goes away.
 */
#include "clientcore/features/calendar/calendar_event_sheet.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <any>
#include <set>
#include <utility>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/contact_picker.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recurrence_scope_dialogs.h"
#include "clientcore/core/views/state/contact_label.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/state/event_sheet_rules.h"
#include "clientcore/features/calendar/widgets/event_attendees_section.h"
#include "clientcore/features/calendar/widgets/event_meeting_link.h"
#include "clientcore/features/calendar/widgets/event_recurrence_section.h"
#include "clientcore/features/calendar/widgets/event_reminders_section.h"
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"
#include "clientcore/features/calendar/widgets/event_when_section.h"
#include "engine/async/alive_token.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {
namespace {

// A new event, and one the service holds without a start, begins at 09:00 on the given day or tomorrow.
std::int64_t nineOClockOn(std::optional<i18n::LocalDate> date) {
  // Without a date, the day is the local date 86400 seconds from now: opened at 22:30 on 3 May,
  // the event starts on 4 May at 09:00. The time is built as a local instant and only then turned
  // into epoch seconds, so 9 means nine in the user's zone, not in UTC.
  const i18n::LocalDate day =
      date.value_or(i18n::localDateOf(std::chrono::system_clock::now() + std::chrono::seconds(86400)));
  return std::chrono::duration_cast<std::chrono::seconds>(
             i18n::localInstant(day.year, day.month, day.day, 9, 0).time_since_epoch())
      .count();
}

// The calendar a new event goes into: the default one, else the first.
std::string defaultCalendarOf(const std::vector<Calendar>& calendars) {
  // The loop does not stop at a match, so if several calendars are flagged as default the last one
  // wins. With Home and Work where Work is the default, the result is Work; with neither flagged
  // it is Home, the first. An empty list gives an empty name, which leaves the draft without a
  // category.
  std::string name;
  for (const Calendar& c : calendars) {
    if (c.isDefault) name = c.name;
  }
  if (name.empty() && !calendars.empty()) name = calendars.front().name;
  return name;
}

// The form itself, used both as a sheet and inside a pane. Whether handle_ is set decides how it
// closes, where the buttons sit and who receives the result; whether event_ is set decides between
// editing and creating. The child sections report edits through changed(), and the long operations
// run as coroutines spawned with alive_.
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
    // The order of the steps below matters. The draft has to be filled before the builders read
    // it, and the date section has to exist before the recurrence and reminder sections, whose
    // hooks reach into it. The guards and watchers come last, because they can call methods that
    // use nearly all of the widgets.
    widgets::setAutomationId(*this, "calendar.eventSheet");
    set_margin_start(20);
    set_margin_end(20);
    set_margin_bottom(20);
    startDraft(date, std::move(callSid));
    // The form draws its own heading only in a pane whose host handles both saving and closing. A
    // sheet is given its title by showCalendarEventDetailSheet instead.
    if (!handle_ && callbacks_.onSaved && callbacks_.onClose) buildHeading();
    buildTitle();
    buildWhen();
    if (EventRecurrenceSection::shownFor(event_.get())) buildRecurrence();
    buildCalendar();
    buildSync();
    buildPlace();
    buildContact();
    attendees_ = Gtk::make_managed<EventAttendeesSection>(texts_, draft_.attendees, [this] { changed(); });
    pack_start(*attendees_, Gtk::PACK_SHRINK);
    // Reminder calls are the service's own records: added and removed at once, without a save.
    if (event_) buildReminders();
    buildActions();
    // This makes the whole tree visible apart from widgets that opted out, so the calls that
    // decide the visibility of single parts have to follow it. Placed earlier, their effect could
    // be undone here.
    show_all();
    when_->showWhen();
    showSyncNotice();
    if (handle_) {
      guardDismissal();
    } else {
      closeOnEscape();
    }
    // Later copies are looked up by id, so a new event, or one with an empty id, has nothing to
    // follow.
    if (event_ && !event_->id.empty()) followServerCopies();
  }

  // What the sheet shows now, as a copy from the service is compared with it.
  EventSheetFields shownFields() const {
    // The texts are taken raw, without the trimming that collect() does. If the date section
    // reports no chosen duration, the draft's value stands in: with 45 in the draft the result is
    // 45, and with none there either it is 0.
    return {.title = title_->text(),
            .description = description_->text(),
            .location = location_->text(),
            .conferenceLink = link_->field().text(),
            .allDay = when_->allDay(),
            .syncToExternal = draft_.syncToExternal,
            .durationMinutes = when_->chosenDuration().value_or(draft_.durationMinutes.value_or(0)),
            .start = when_->startSeconds()};
  }

 private:
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  // Fills draft_ from the event or from the defaults for a new one. The date counts only where a
  // start is missing: an existing event with its own start keeps it, and one without gets nine
  // o'clock. The call id and the 60 minute length apply to new events alone, so a callSid passed
  // along with an existing event is not used.
  void startDraft(std::optional<i18n::LocalDate> date, std::optional<std::string> callSid) {
    const std::int64_t nineOClock = nineOClockOn(date);
    if (event_) {
      draft_ = EventDraft::of(*event_);
      if (!event_->eventTime) draft_.eventTime = nineOClock;
    } else {
      draft_.eventTime = nineOClock;
      draft_.durationMinutes = 60;
      draft_.callSid = std::move(callSid);
    }
    // The default is taken once, from the calendars held at this moment. An existing event keeps
    // its category even when that is empty.
    if (!event_ && draft_.category.empty())
      draft_.category = defaultCalendarOf(container_.read(calendarsProvider.notifier()).state().calendars);
    // Whose event it is: a saved contact's number reads as the contact's name, also once the contacts load.
    if (!draft_.actor || widgets::trimmedText(*draft_.actor).empty())
      draft_.actor = std::string(kPersonalActor);
  }

  // In a detail pane the form has its own heading and a close button.
  void buildHeading() {
    const AppLocalizations& t = *texts_;
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    head->set_margin_top(12);
    Gtk::Label* heading =
        widgets::makeDomainLabel(event_ ? t.dashboardCalendarEventDetailSheetEditEvent()
                                        : t.dashboardCalendarEventDetailSheetNewEvent(),
                                 theme::TextRole::titleMedium, theme::css::kTextPrimary, {.maxLines = 1});
    widgets::markHeading(*heading);
    head->pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
    auto* closing = Gtk::make_managed<Gtk::Button>();
    widgets::setGlyphOnly(*closing, widgets::Glyph::close, 20, t.commonClose());
    closing->get_style_context()->add_class(std::string(theme::css::kIconButton));
    widgets::setAutomationId(*closing, "calendar.eventSheet.close");
    closing->signal_clicked().connect([this] { engine::spawn(requestClose(), alive_, "event sheet close"); });
    head->pack_end(*closing, Gtk::PACK_SHRINK);
    pack_start(*head, Gtk::PACK_SHRINK);
  }

  void buildTitle() {
    title_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = texts_->dashboardCalendareventdetailsheetEventName(),
                                             .capitalization = widgets::Capitalization::sentences,
                                             .autofocus = handle_.has_value(),
                                             .onChanged = [this](const std::string&) { changed(); }});
    title_->controller().setText(draft_.title);
    widgets::setAutomationId(title_->editable(), "calendar.eventSheet.title");
    pack_start(*title_, Gtk::PACK_SHRINK);
  }

  // Builds the date and time section from the draft; a draft without a duration starts at 60
  // minutes. From here on the section holds the current start and length, so later code asks when_
  // rather than draft_.eventTime.
  void buildWhen() {
    when_ =
        Gtk::make_managed<EventWhenSection>(modal(), !event_,
                                            EventWhen{.allDay = draft_.allDay,
                                                      .start = draft_.eventTime,
                                                      .durationMinutes = draft_.durationMinutes.value_or(60)},
                                            EventWhenHooks{.changed = [this] { changed(); },
                                                           .dateMoved =
                                                               [this] {
                                                                 // The recurrence section is built after this one and
                                                                 // not for every event, so the pointer can still be
                                                                 // null when the date moves.
                                                                 if (recurrence_)
                                                                   recurrence_->startDateMoved();
                                                               }});
    pack_start(*when_, Gtk::PACK_SHRINK);
  }

  // A new event may repeat; the rule of an existing series is not edited here.
  void buildRecurrence() {
    // The two sections influence each other through these hooks: a moved date reaches the rule
    // through dateMoved above, and the rule can move the start back through moveStart. Both
    // lambdas look up when_ when they are called, so they see the current start rather than the
    // one at build time.
    recurrence_ = Gtk::make_managed<EventRecurrenceSection>(
        modal(), event_.get(),
        EventRecurrenceHooks{.start = [this] { return when_->start(); },
                             .moveStart = [this](int y, int m, int d, int hour,
                                                 int minute) { when_->setStart(y, m, d, hour, minute); },
                             .changed = [this] { changed(); }});
    pack_start(*recurrence_, Gtk::PACK_SHRINK);
  }

  // Fills the category box with the calendars' names, each name once. The row id is the raw name
  // and only the label is translated, so what gets saved does not depend on the language.
  void buildCalendar() {
    const AppLocalizations& t = *texts_;
    std::set<std::string> names;
    const std::vector<Calendar>& calendars = container_.read(calendarsProvider.notifier()).state().calendars;
    for (const Calendar& c : calendars) {
      if (names.insert(c.name).second)
        calendar_.append(c.name, c.name.empty() ? t.actionsUncategorized() : c.name);
    }
    // An event may carry a category that is not among the calendars. It gets its own row, because
    // otherwise the box could not show it and saving would lose it.
    if (!draft_.category.empty() && !names.contains(draft_.category))
      calendar_.append(draft_.category, draft_.category);
    calendar_.set_active_id(draft_.category);
    // Connected after the initial selection, so preselecting the draft's category does not count
    // as an edit. The flag likewise keeps rows that arrive later from marking the form as changed.
    calendar_.signal_changed().connect([this] {
      if (!fillingCalendars_) changed();
    });
    // Without calendars of their own, the account's category names are the choices, once they loaded.
    if (calendars.empty()) {
      engine::watchWidget(ref_, categoriesProvider, GTK_WIDGET(calendar_.gobj()),
                          [this](const engine::AsyncValue<std::vector<std::string>>& loaded) {
                            if (const std::vector<std::string>* list = loaded.valueOrNull())
                              addCategories(*list);
                          });
    }
    widgets::setAccessibleName(calendar_, t.dashboardCalendareventdetailsheetCategoryLabel());
    pack_start(*eventFieldLabel(t.dashboardCalendareventdetailsheetCategoryLabel()), Gtk::PACK_SHRINK);
    pack_start(calendar_, Gtk::PACK_SHRINK);
  }

  // Adds the category names once they load, and may run again whenever the provider reports a new
  // list. Names offered by an earlier run are skipped, as is the draft's own category. With Home
  // in the draft and a list of Home, Work, Work, only one Work row is added.
  void addCategories(const std::vector<std::string>& categories) {
    fillingCalendars_ = true;
    for (const std::string& name : categories) {
      if (!offeredCalendars_.insert(name).second || name == draft_.category) continue;
      // Trimming affects only the label. The id stays exactly as the service sent it, so the
      // choice still matches the stored category when it is saved.
      const std::string shown = widgets::trimmedText(name);
      calendar_.append(name,
                       shown.empty() || shown == "Uncategorized" ? texts_->actionsUncategorized() : shown);
    }
    fillingCalendars_ = false;
  }

  // Switching sync off for an event that is in the user's connected calendar takes it out of there on save,
  // which the note says before it happens.
  void buildSync() {
    const AppLocalizations& t = *texts_;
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
    // The notice opts out of show_all, so the constructor's call leaves it hidden and
    // showSyncNotice() alone decides when it appears.
    syncNotice_->set_no_show_all(true);
    pack_start(*syncNotice_, Gtk::PACK_SHRINK);
  }

  // Where: the location, the meeting link, and the description under them.
  void buildPlace() {
    const AppLocalizations& t = *texts_;
    location_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.dashboardCalendareventdetailsheetLocationLabel(),
                                             .onChanged = [this](const std::string&) { changed(); }});
    location_->controller().setText(draft_.location);
    widgets::setAutomationId(location_->editable(), "calendar.eventSheet.location");
    pack_start(*location_, Gtk::PACK_SHRINK);
    link_ =
        Gtk::make_managed<EventMeetingLink>(texts_, container_, draft_.conferenceLink, [this] { changed(); });
    pack_start(*link_, Gtk::PACK_SHRINK);
    description_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.jobsTemplateLabelDescription(),
                                             .maxLines = 4,
                                             .minLines = 2,
                                             .onChanged = [this](const std::string&) { changed(); }});
    description_->controller().setText(draft_.description);
    widgets::setAutomationId(description_->editable(), "calendar.eventSheet.description");
    pack_start(*description_, Gtk::PACK_SHRINK);
  }

  void buildContact() {
    contact_ = Gtk::make_managed<widgets::AppListTile>(
        *texts_, widgets::AppListTileOptions{
                     .icon = widgets::Glyph::user,
                     .title = texts_->dashboardCalendareventdetailsheetActorLabel(),
                     .chevron = true,
                     .onTap = [this] { engine::spawn(pickContact(), alive_, "event contact"); },
                     .padding = widgets::Insets::symmetric(0, 8)});
    widgets::setAutomationId(*contact_, "calendar.eventSheet.contact");
    pack_start(*contact_, Gtk::PACK_SHRINK);
    // Shown at once with what the contacts cache holds now, then again on each change of the
    // cache, since a bare number can turn into a name when contacts arrive.
    showContact();
    engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(contact_->gobj()),
                        [this](const ContactsCacheState&) { showContact(); });
  }

  // The hooks hand over the title and start as they stand in the form when asked, including
  // unsaved edits, rather than the values stored in the event.
  void buildReminders() {
    auto* reminders = Gtk::make_managed<EventRemindersSection>(
        modal(), container_, event_,
        EventRemindersSectionHooks{.title = [this] { return widgets::trimmedText(title_->text()); },
                                   .start = [this] { return when_->start(); }});
    pack_start(*reminders, Gtk::PACK_SHRINK);
  }

  void buildActions() {
    const AppLocalizations& t = *texts_;
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The series and delete buttons take turns on two lines where the three do not fit (German, compact).
    auto* secondary = Gtk::make_managed<widgets::WrapBox>(8, 8);
    actions->pack_start(*secondary, Gtk::PACK_EXPAND_WIDGET);
    // viewSeries() dereferences the master id without checking it, so the button may exist only
    // when the id is present and not empty.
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
    // The save button is a member rather than a local because save() greys it out while a request
    // runs. It is packed in just one of the two branches below, since a widget can have only one
    // parent.
    save_.set_label(event_ ? t.commonSave() : t.calendarEventAddAction());
    save_.get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(save_, "calendar.eventSheet.save");
    save_.signal_clicked().connect([this] { engine::spawn(save(), alive_, "event save"); });
    if (handle_) {
      // In a sheet Cancel stands beside the main button, as wide as it.
      auto* finish = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      finish->set_homogeneous(true);
      auto* cancel = Gtk::make_managed<Gtk::Button>(t.commonCancel());
      cancel->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
      widgets::setAutomationId(*cancel, "calendar.eventSheet.cancel");
      cancel->signal_clicked().connect(
          [this] { engine::spawn(requestClose(), alive_, "event sheet close"); });
      finish->pack_start(*cancel);
      finish->pack_start(save_);
      actions->pack_end(*finish, Gtk::PACK_SHRINK);
    } else {
      actions->pack_end(save_, Gtk::PACK_SHRINK);
    }
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
  }

  // In a pane Escape stands for the close button.
  void closeOnEscape() {
    // The final false connects the handler ahead of the default one. Returning true consumes the
    // key, so Escape does not travel on to the widgets around the pane; without an onClose
    // callback the key passes through untouched.
    signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          if (key->keyval != GDK_KEY_Escape || !callbacks_.onClose) return false;
          engine::spawn(requestClose(), alive_, "event sheet close");
          return true;
        },
        false);
  }

  // As a sheet, every way out of it (Escape, the barrier, a drag down, Back, another page) asks before the
  // edits are dropped; a question already on screen is not asked twice.
  void guardDismissal() {
    // The guard is stored with the dialog and could be called after this form is gone. It
    // therefore tests the weak token before it touches any member, and lets the dialog close if
    // the form no longer exists.
    const engine::AliveToken::Weak alive = alive_.weak();
    handle_->setDismissGuard([this, alive] {
      if (!alive || !hasChanges_) return true;
      // Refusing with false keeps the sheet open while the question is asked. The actual closing
      // then comes from requestClose(), if the user agrees to drop the edits.
      if (!askingToClose_) engine::spawn(requestClose(), alive_, "event sheet close");
      return false;
    });
  }

  // The service's later copies of the event reach the sheet until the user edits anything.
  void followServerCopies() {
    GtkWidget* self = GTK_WIDGET(gobj());
    engine::watchWidget(ref_, calendarProvider, self, [this](const CalendarState&) { followServer(); });
    engine::watchWidget(ref_, actionsFeedProvider, self, [this](const ActionsFeedState&) { followServer(); });
  }

  // Every section reports edits here. Writing server values into the widgets can trigger the same
  // notifications, so they are ignored while applyServer() runs; otherwise the first update from
  // the service would look like a user edit and stop all later ones.
  void changed() {
    if (!applyingServer_) hasChanges_ = true;
  }

  void followServer() {
    // A copy from the service is taken only while the form is untouched and no request is running,
    // so it can never overwrite what the user typed or change the fields in the middle of a save.
    if (hasChanges_ || busy_ || !event_) return;
    const std::optional<CalendarSource> server =
        liveCalendarEvent(container_.read(actionsFeedProvider.notifier()).state(),
                          container_.read(calendarProvider.notifier()).state(), event_->id);
    // Two providers trigger this and may report changes that have nothing to do with this event.
    // Comparing first avoids rewriting fields that already agree.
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
    put(link_->field(), server.conferenceLink.value_or(""));
    // Absent values get fixed meanings: no all-day flag means a timed event, and no sync flag
    // means the event is synced. showSyncNotice() reads a missing sync flag the same way, and the
    // two have to stay in step.
    draft_.allDay = server.allDay.value_or(false);
    draft_.syncToExternal = server.syncToExternal.value_or(true);
    sync_->setSwitchValue(draft_.syncToExternal);
    showSyncNotice();
    draft_.category = server.category;
    if (server.actor) draft_.actor = server.actor;
    showContact();
    // A copy without a duration leaves the previous one in the draft, which shownFields() and
    // collect() fall back on when the date section has no chosen length.
    if (server.durationMinutes) draft_.durationMinutes = server.durationMinutes;
    when_->apply(draft_.allDay, server.durationMinutes, server.eventTime);
    // Selecting an id that has no row does not select it, so the result is read back. If the
    // service moved the event to a category Travel that the box lacks, the first attempt fails, a
    // Travel row is appended, and the second attempt selects it.
    if (calendar_.get_active_id() != draft_.category) {
      calendar_.set_active_id(draft_.category);
      if (calendar_.get_active_id() != draft_.category) {
        calendar_.append(draft_.category, draft_.category);
        calendar_.set_active_id(draft_.category);
      }
    }
    attendees_->setAttendees(server.attendees);
    link_->showOpen();
    applyingServer_ = false;
  }

  void showContact() {
    const widgets::ContactLabel shown =
        widgets::contactLabel(draft_.actor, contactsCacheNameResolver(container_),
                              texts_->dashboardActionitemdetailsheetPersonalActor());
    // A phone number is isolated as left-to-right text, so its plus sign and digits keep their
    // order inside a right-to-left interface. Names take the other path, as they may be in either
    // direction.
    contact_->setSubtitle(shown.isNumber ? PhoneNumberService::ltrIsolate(shown.label)
                                         : outsideDisplayText(shown.label));
  }

  engine::Task<void> pickContact() {
    // The token is taken before the wait because the form may be destroyed while the picker is
    // open. After the wait it must be tested before any member is touched; a dismissed picker
    // gives no value and leaves the contact as it was.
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

  // Only an event that is in the connected calendar now can be taken out of it.
  void showSyncNotice() {
    // A new event never shows the notice, since it is not in the connected calendar yet. For an
    // existing event without a stored sync flag, switching sync off shows the notice, because the
    // missing flag counts as synced.
    syncNotice_->set_visible(event_ && event_->syncToExternal.value_or(true) && !draft_.syncToExternal);
  }

  // Starts from a copy of draft_, so values that no widget is read for here, such as the contact
  // and the sync switch, carry over, and then overwrites the rest from the widgets. draft_ itself
  // stays unchanged, so a failed save can simply be tried again.
  EventDraft collect() const {
    EventDraft draft = draft_;
    draft.title = widgets::trimmedText(title_->text());
    draft.allDay = when_->allDay();
    draft.eventTime = when_->startSeconds();
    draft.location = widgets::trimmedText(location_->text());
    draft.conferenceLink = widgets::trimmedText(link_->field().text());
    draft.description = widgets::trimmedText(description_->text());
    draft.attendees = attendees_->attendees();
    draft.category = calendar_.get_active_id();
    if (const std::optional<int> minutes = when_->chosenDuration()) draft.durationMinutes = *minutes;
    // The rule and time zone are set only for new events. This relies on the constructor having
    // built the recurrence section whenever event_ is null, as the pointer is not checked here.
    if (!event_) {
      draft.recurrence = recurrence_->rule();
      if (std::shared_ptr<engine::platform::LocalTimeZone> zone = container_.read(localTimeZoneProvider))
        draft.timezone = zone->ianaName();
    }
    return draft;
  }

  // Validates, asks for the scope if the event recurs, sends the draft and closes with the stored
  // record. On failure the form stays open with its contents and an error notification.
  engine::Task<void> save() {
    if (busy_) co_return;
    // The draft is fixed here, before any waiting, so whatever happens in the form during the
    // scope question or the request does not reach this save.
    const EventDraft draft = collect();
    // The title was trimmed in collect(), so one made only of spaces is refused too. Nothing is
    // sent, and the error is cleared on the next attempt that has a title.
    if (draft.title.empty()) {
      title_->setError(texts_->calendarEventTitleRequired());
      co_return;
    }
    title_->setError(std::nullopt);
    busy_ = true;
    save_.set_sensitive(false);
    // The save is the calendar's own work: closing the sheet meanwhile ends this wait, not the save, whose
    // record still lands in the calendar (and its refusal is told there).
    engine::JobOutcome<std::shared_ptr<const CalendarSource>> outcome;
    if (event_) {
      // A change to a series asks which occurrences it concerns; dismissing that sends nothing.
      std::optional<std::string> scope;
      // The button stays disabled while the question is open, so each way out has to enable it
      // again: the dismissal does so here, the other path after the request has settled.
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
      engine::Task<std::shared_ptr<const CalendarSource>> saving =
          container_.read(calendarProvider.notifier()).saveEvent(event_, draft, scope, alive_.weak());
      outcome = co_await engine::settle(std::move(saving));
    } else {
      engine::Task<std::shared_ptr<const CalendarSource>> saving =
          container_.read(calendarProvider.notifier()).saveEvent(nullptr, draft, std::nullopt, alive_.weak());
      outcome = co_await engine::settle(std::move(saving));
    }
    // settle() delivers a failure as a value in the outcome, so these two lines run whether the
    // save worked or not, and the form becomes usable again before an error is shown.
    busy_ = false;
    save_.set_sensitive(true);
    if (outcome.failed()) {
      widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                        {.prefix = texts_->calendarEventSaveFailed()});
      co_return;
    }
    close(EventSheetResult{.changed = true, .saved = outcome.value()});
  }

  // Asks first, then deletes, and closes only when the service accepted. A recurring event gets
  // the scope question and a single one a plain confirmation with its title; declining either
  // sends nothing.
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
    // Set only after the user has agreed, so backing out of the question leaves no state to
    // restore. From here until the request settles, save() returns at once and followServer()
    // ignores updates.
    busy_ = true;
    engine::Task<std::vector<std::string>> request =
        container_.read(calendarProvider.notifier()).deleteEvent(event_->id, scope);
    const engine::JobOutcome<std::vector<std::string>> outcome = co_await engine::settle(std::move(request));
    busy_ = false;
    if (outcome.failed()) {
      widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                        {.prefix = texts_->calendarEventDeleteFailed()});
      co_return;
    }
    // The deleted ids travel through this member because the result has no place for them here;
    // close() copies it for the pane's onDeleted callback. A result that is changed but has no
    // saved record stands for a deletion.
    deleted_ = outcome.value();
    close(EventSheetResult{.changed = true});
  }

  engine::Task<void> viewSeries() {
    engine::Task<std::shared_ptr<const CalendarSource>> request =
        container_.read(calendarProvider.notifier()).loadEvent(*event_->recurrenceMasterId);
    engine::JobOutcome<std::shared_ptr<const CalendarSource>> outcome =
        co_await engine::settle(std::move(request));
    if (outcome.failed()) {
      widgets::showApiErrorNotification(
          *this, *texts_, outcome.error(),
          {.fallbackMessage = texts_->dashboardCalendareventdetailsheetCouldNotLoadSeries()});
      co_return;
    }
    close(EventSheetResult{.series = outcome.take()});
  }

  // The modal form closes with the result; the embedded one hands it to its host, which may take the form
  // away (so nothing of `this` is used once it runs).
  void close(EventSheetResult result) {
    // In a sheet the result is wrapped in std::any, and it has to be an EventSheetResult, the type
    // showAppBottomSheet is asked for. The handle is copied into the callback, which therefore
    // does not need this form to be alive.
    if (handle_) {
      engine::DialogHandle handle = *handle_;
      Glib::signal_idle().connect_once([handle, result] { handle.close(std::any(result)); });
      return;
    }
    // Copies are taken so the idle callback needs no member. The order of the tests decides the
    // outcome: a series wins, then a deletion, then a save. A delete arrives as changed without a
    // record and calls onDeleted; a save arrives with its record and calls onSaved; a default
    // result calls nothing.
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

  // Cancel, the header's close button and the sheet's dismissals: edits are dropped only when the user
  // agrees.
  engine::Task<void> requestClose() {
    // Only one question is open at a time: a second Escape during it returns here at once. The
    // flag is cleared as soon as an answer arrives, so after choosing to keep editing, the next
    // attempt asks again.
    if (askingToClose_) co_return;
    if (hasChanges_) {
      askingToClose_ = true;
      engine::Task<bool> asking = widgets::showAppConfirmDialog(
          modal(), widgets::ConfirmDialog{.title = texts_->commonDiscardChangesTitle(),
                                          .message = texts_->calendarEventDiscardMessage(),
                                          .confirmLabel = texts_->commonDiscard(),
                                          .destructive = true,
                                          .cancelText = texts_->commonKeepEditing()});
      const bool discard = co_await std::move(asking);
      askingToClose_ = false;
      if (!discard) co_return;
    }
    if (handle_) {
      // Closing without a value tells the caller that nothing was saved or deleted;
      // showCalendarEventDetailSheet turns that into a default result.
      handle_->close();
      co_return;
    }
    // The host may destroy the form inside onClose, so the function is copied and runs from the
    // idle loop, after this coroutine has returned.
    const std::function<void()> onClose = callbacks_.onClose;
    Glib::signal_idle().connect_once([onClose] {
      if (onClose) onClose();
    });
  }

  std::shared_ptr<const AppLocalizations> texts_;
  // The navigator and the container are held by reference, so both must outlive the form.
  engine::RootNavigator& navigator_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  // Null for a new event. It is set only in the constructor: applyServer() updates the fields and
  // the draft but not this pointer, so the id and the recurrence flags are read from the record
  // the form was opened with.
  std::shared_ptr<const CalendarSource> event_;
  std::optional<engine::DialogHandle> handle_;
  EventSheetCallbacks callbacks_;
  std::vector<std::string> deleted_;
  bool applyingServer_ = false;
  // Initial values for the widgets, and the lasting home of the contact and the sync choice. For
  // most other fields it can lag behind the screen, so read collect() or shownFields() for current
  // values.
  EventDraft draft_;
  // The widget pointers from here on refer to managed children that their GTK containers own, so
  // they must not be deleted here. Each is null until its builder has run, and recurrence_ stays
  // null where that section is not shown.
  widgets::AppTextField* title_ = nullptr;
  EventWhenSection* when_ = nullptr;
  EventRecurrenceSection* recurrence_ = nullptr;
  widgets::AppTextField* location_ = nullptr;
  EventMeetingLink* link_ = nullptr;
  widgets::AppTextField* description_ = nullptr;
  widgets::AppListTile* contact_ = nullptr;
  EventAttendeesSection* attendees_ = nullptr;
  widgets::AppListTile* sync_ = nullptr;
  Gtk::Label* syncNotice_ = nullptr;
  Gtk::ComboBoxText calendar_;
  Gtk::Button save_;
  // Once true it stays true for the life of the form, even after a failed save, so updates from
  // the service remain blocked and closing still asks.
  bool hasChanges_ = false;
  bool askingToClose_ = false;
  // The category names offered since the sheet opened, and whether they are being added (no edit).
  std::set<std::string> offeredCalendars_;
  bool fillingCalendars_ = false;
  bool busy_ = false;
  // Declared last and therefore destroyed first, so weak tokens already read as dead while the
  // other members are being torn down. New members belong above it.
  engine::AliveToken alive_;
};

}  // namespace

// Shows the form as a bottom sheet and waits for its result. Dismissing it gives a default result
// rather than an error, so callers test changed or series instead of an optional.
engine::Task<EventSheetResult> showCalendarEventDetailSheet(const widgets::ModalContext& modal,
                                                            engine::ProviderContainer& container,
                                                            std::shared_ptr<const CalendarSource> event,
                                                            std::optional<i18n::LocalDate> date,
                                                            std::optional<std::string> callSid) {
  const AppLocalizations& t = *modal.texts;
  widgets::ModalContext context = modal;
  const std::string title =
      event ? t.dashboardCalendarEventDetailSheetEditEvent() : t.dashboardCalendarEventDetailSheetNewEvent();
  // The builder captures its values by copy, because it may run after the caller's arguments are
  // gone. The container is the exception: it is captured by reference and has to outlive the
  // sheet.
  engine::Task<std::optional<EventSheetResult>> sheet = widgets::showAppBottomSheet<EventSheetResult>(
      context,
      [context, &container, event, date, callSid](engine::DialogHandle handle) -> Gtk::Widget* {
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        // The sheet grows with its content up to 0.85 of the available height, and beyond that the
        // form scrolls vertically. Horizontal scrolling is off, so the form's minimum width is
        // passed on to the sheet.
        scroll->set_propagate_natural_height(true);
        scroll->add(*Gtk::make_managed<EventSheetContent>(context, container, event, date, callSid, handle));
        // A Gtk::Box cannot scroll by itself, so add() wraps it in a viewport. The form's
        // constructor shows only itself and its children, which leaves the viewport and the
        // scroller to be shown here.
        if (Gtk::Widget* viewport = scroll->get_child()) viewport->show();
        scroll->show();
        return scroll;
      },
      widgets::BottomSheetOptions{.maxHeightFactor = 0.85, .title = title});
  const std::optional<EventSheetResult> result = co_await std::move(sheet);
  co_return result.value_or(EventSheetResult{});
}

// Creates the form for a pane: without a handle, results go to the callbacks. The widget is
// managed, so the caller has to add it to a container, which then owns it. With a null event it
// starts at nine tomorrow, as no date is passed.
Gtk::Widget* makeCalendarEventDetailSheetContent(const widgets::ModalContext& modal,
                                                 engine::ProviderContainer& container,
                                                 std::shared_ptr<const CalendarSource> event,
                                                 EventSheetCallbacks callbacks) {
  return Gtk::make_managed<EventSheetContent>(modal, container, std::move(event), std::nullopt, std::nullopt,
                                              std::nullopt, std::move(callbacks));
}

// Opens the sheet for a new event, optionally tied to a call. It reports true only when something
// was stored; a dismissed sheet gives nullopt, so the caller can tell a completed action from an
// abandoned one.
engine::Task<std::optional<std::any>> openQuickActionEventSheet(engine::ProviderContainer& container,
                                                                widgets::ModalContext modal,
                                                                std::optional<std::string> callSid) {
  engine::Task<EventSheetResult> sheet =
      showCalendarEventDetailSheet(modal, container, nullptr, std::nullopt, std::move(callSid));
  const EventSheetResult result = co_await std::move(sheet);
  if (!result.changed) co_return std::nullopt;
  co_return std::any(true);
}

}  // namespace velmora::calendar
