/*
 * Draws the month, week, day and search views from the state of two notifiers and turns clicks and
 * menu choices into calls on them. The constructor builds the widgets once and then subscribes;
 * from there a change in either notifier runs render(), which reads both states afresh. Picking a
 * day or paging therefore does not redraw by itself: it moves the selected date and the
 * subscription does the rest. The search text and the open search field belong to the screen, so
 * their handlers call render() directly. An opened item goes into the detail pane through
 * selectedCalendarItemProvider on a wide window, and otherwise into a sheet run as a coroutine.
 */
#include "clientcore/features/calendar/calendar_screen.h"

#include <glibmm/main.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/separator.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/item_detail_pane.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/calendar_event_sheet.h"
#include "clientcore/features/calendar/calendars_panel.h"
#include "clientcore/features/calendar/records/calendar_source_exchange.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/state/selected_calendar_item.h"
#include "clientcore/features/calendar/widgets/calendar_filter_sheet.h"
#include "clientcore/features/calendar/widgets/time_grid_columns.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {
namespace {

// Works one byte at a time. The lambda takes an unsigned char because std::tolower is undefined
// for the negative values a plain char can hold in UTF-8 text.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// render() and renderSearch() both test the query through this, so a query of spaces counts as
// none, while query_ keeps the text as typed.
std::string trimmed(const std::string& text) { return widgets::trimmedText(text); }

}  // namespace

CalendarScreen::CalendarScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "calendar.screen");
  // Each build step packs its part at the end of master_, so the order of the calls is the order
  // from top to bottom. The header is packed into the screen itself and so spans the calendar and
  // the detail pane.
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  buildPeriodRow();
  buildModeRow();
  buildLoadLine();
  buildViews();
  // Wide windows edit the selected item beside the calendar. The selection is the calendar's own, and
  // without one the calendar keeps the whole width: no placeholder pane squeezes the week.
  split_ = Gtk::make_managed<adaptive::MasterDetailLayout>(
      master_, texts_->masterDetailLayoutSelectAnItemToViewDetails(), texts_->commonClose());
  pack_start(*split_, Gtk::PACK_EXPAND_WIDGET);
  engine::watchWidget(ref_, selectedCalendarItemProvider, GTK_WIDGET(gobj()),
                      [this](const std::optional<ActionResponse>&) { renderDetail(); });

  // Comes after the build steps because the subscriptions lead to render(), which dereferences
  // monthGrid_ and timeGrid_.
  followState();
  // Must run before render(): a Gtk::Stack switches only to a child that is itself visible, and a
  // show_all() afterwards would bring back the layout button that render() hides outside the day
  // view.
  show_all();
  render();
}

CalendarScreen::~CalendarScreen() = default;

// The period selector: the previous and next buttons around the period's name.
void CalendarScreen::buildPeriodRow() {
  previous_.add(*widgets::makeGlyph(widgets::Glyph::caretLeft, 20));
  next_.add(*widgets::makeGlyph(widgets::Glyph::caretRight, 20));
  for (Gtk::Button* button : {&previous_, &next_})
    button->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(previous_, "calendar.previous");
  widgets::setAutomationId(next_, "calendar.next");
  // The buttons give only a direction; page() takes the length of the step from the view mode.
  previous_.signal_clicked().connect([this] { page(-1); });
  next_.signal_clicked().connect([this] { page(1); });
  period_.get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::titleMedium)));
  period_.get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  // An ellipsized label may shrink below the width of its text, so a long date in the day view
  // does not set the row's minimum width.
  period_.set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(period_);
  periodRow_.set_margin_start(12);
  periodRow_.set_margin_end(12);
  periodRow_.set_margin_top(4);
  periodRow_.pack_start(previous_, Gtk::PACK_SHRINK);
  periodRow_.pack_start(period_, Gtk::PACK_EXPAND_WIDGET);
  periodRow_.pack_start(next_, Gtk::PACK_SHRINK);
  master_.pack_start(periodRow_, Gtk::PACK_SHRINK);
}

// The view-mode row: the mode menu, today and the layout menu.
void CalendarScreen::buildModeRow() {
  const AppLocalizations& t = *texts_;
  auto* modeContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  modeLabel_.get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::labelLarge)));
  modeContent->pack_start(modeLabel_, Gtk::PACK_SHRINK);
  modeContent->pack_start(*widgets::makeGlyph(widgets::Glyph::caretDown, 20), Gtk::PACK_SHRINK);
  mode_.add(*modeContent);
  mode_.set_tooltip_text(t.calendarViewModeTooltip());
  mode_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(mode_, "calendar.viewMode");
  auto* modeMenu = Gtk::make_managed<Gtk::Menu>();
  // Choosing an entry only changes the notifier's state. The button's own label follows when that
  // change comes back through render().
  const std::pair<CalendarViewMode, std::string> modes[] = {
      {CalendarViewMode::month, t.calendarViewModeMonth()},
      {CalendarViewMode::week, t.calendarViewModeWeek()},
      {CalendarViewMode::day, t.calendarViewModeDay()}};
  for (const auto& [mode, name] : modes) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>(name);
    // A copy held by value, since the handler runs long after the loop's binding is gone, and not
    // every compiler lets a lambda capture a structured binding by name.
    const CalendarViewMode chosen = mode;
    item->signal_activate().connect(
        [this, chosen] { container_.read(calendarProvider.notifier()).setViewMode(chosen); });
    modeMenu->append(*item);
  }
  // A popup menu is not a child of the button in the widget tree, so the constructor's show_all()
  // does not reach its entries.
  modeMenu->show_all();
  mode_.set_popup(*modeMenu);
  today_.set_label(t.commonToday());
  today_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(today_, "calendar.today");
  today_.signal_clicked().connect([this] { container_.read(calendarProvider.notifier()).goToToday(); });
  widgets::setGlyphOnly(layout_, widgets::Glyph::squaresFour, 20, t.calendarViewLayoutTooltip());
  layout_.get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(layout_, "calendar.layout");
  auto* layoutMenu = Gtk::make_managed<Gtk::Menu>();
  const std::pair<CalendarLayout, std::string> layouts[] = {
      {CalendarLayout::overlay, t.calendarViewLayoutOverlay()},
      {CalendarLayout::schedule, t.calendarViewLayoutSchedule()}};
  for (const auto& [choice, name] : layouts) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>(name);
    const CalendarLayout chosen = choice;
    item->signal_activate().connect(
        [this, chosen] { container_.read(calendarProvider.notifier()).setLayout(chosen); });
    layoutMenu->append(*item);
  }
  layoutMenu->show_all();
  layout_.set_popup(*layoutMenu);
  modeRow_.set_margin_start(12);
  modeRow_.set_margin_end(12);
  modeRow_.pack_start(mode_, Gtk::PACK_SHRINK);
  // An empty box that takes the spare width and so pushes the today and layout buttons to the far
  // end.
  modeRow_.pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  modeRow_.pack_start(today_, Gtk::PACK_SHRINK);
  modeRow_.pack_start(layout_, Gtk::PACK_SHRINK);
  master_.pack_start(modeRow_, Gtk::PACK_SHRINK);
}

// The load line: 2 px, always there, so nothing moves when a load starts or ends.
void CalendarScreen::buildLoadLine() {
  loadLine_.set_size_request(-1, 2);
  // render() sets loading_ and queues a redraw; this handler reads the flag when the drawing
  // happens. It returns true even with nothing to paint, which ends the draw signal there. The
  // tint is looked up on each draw, so a change of theme shows at the next one.
  loadLine_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    if (!loading_) return true;
    const theme::Argb tint = theme::AppTheme::colorsOf(loadLine_).tint;
    cr->set_source_rgba(tint.r(), tint.g(), tint.b(), tint.a());
    cr->rectangle(0, 0, loadLine_.get_allocated_width(), 2);
    cr->fill();
    return true;
  });
  widgets::hideFromAssistiveTechnology(loadLine_);
  master_.pack_start(loadLine_, Gtk::PACK_SHRINK);
  // Packed empty between the load line and the views, and filled by renderError() when the
  // selected month has failed.
  master_.pack_start(errorSlot_, Gtk::PACK_SHRINK);
}

// The views the content switches between: the month (the grid and the selected day's agenda in one
// scroll), the time grid of the week and the day, and the search results.
void CalendarScreen::buildViews() {
  monthGrid_ = Gtk::make_managed<MonthGrid>("calendar.month.grid");
  monthGrid_->set_margin_start(8);
  monthGrid_->set_margin_end(8);
  monthGrid_->onDay = [this](i18n::LocalDate date, bool open) {
    // The date is set before the mode, so the day view opens on the day just chosen and not on the
    // one selected before.
    selectDate(date);
    if (open) container_.read(calendarProvider.notifier()).setViewMode(CalendarViewMode::day);
  };
  monthGrid_->onPage = [this](int step) { page(step); };
  monthColumn_.pack_start(*monthGrid_, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->get_style_context()->add_class(std::string(theme::css::kHairline));
  monthColumn_.pack_start(*divider, Gtk::PACK_SHRINK);
  monthColumn_.pack_start(dayAgenda_, Gtk::PACK_SHRINK);
  // Without horizontal scrolling the column has to fit the window's width; only its height may
  // exceed the view.
  monthScroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  monthScroll_.add(monthColumn_);
  // The names "month", "grid" and "search" are the keys render() uses to switch the stack, so they
  // must be changed in both places.
  content_.add(monthScroll_, "month");

  timeGrid_ = Gtk::make_managed<TimeGrid>("calendar.grid");
  timeGrid_->onItem = [this](const CalendarItem& item) { openItem(item); };
  timeGrid_->onColumn = [this](int column) {
    const TimeGridInput& input = timeGrid_->input();
    // The index refers to the input last given to the grid. One outside its columns is ignored,
    // and so is a column that carries no date.
    if (column < 0 || column >= static_cast<int>(input.columns.size())) return;
    if (const std::optional<i18n::LocalDate> date = input.columns[column].date) selectDate(*date);
  };
  timeGrid_->onPage = [this](int step) { page(step); };
  // Moves by single days whatever the view mode, unlike page(). In the week view a step of 1 from
  // a Tuesday selects Wednesday, while paging by 1 selects the next Tuesday.
  timeGrid_->onStep = [this](int step) {
    CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
    selectDate(i18n::addDays(i18n::localDateOf(calendar.state().selectedDate), step));
  };
  content_.add(*timeGrid_, "grid");

  searchScroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  searchScroll_.add(searchList_);
  content_.add(searchScroll_, "search");
  master_.pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
}

// The calendar's state, the user calendars and the late refusals of saves reach the screen; the first load
// runs after the first frame, and a later return to the view reloads stale months.
void CalendarScreen::followState() {
  engine::watchWidget(ref_, calendarProvider, GTK_WIDGET(gobj()), [this](const CalendarState&) { render(); });
  // An event sheet closed before its save was refused leaves the refusal to be told here.
  lateSaves_ = container_.listen(
      calendarProvider, [this](const std::optional<CalendarState>& before, const CalendarState& now) {
        // Compares a running count and not the error itself, so two refusals with the same error
        // are both told. A count going from 1 to 2 shows a message; any other state change, with 2
        // before and after, shows none. Without an earlier state there is nothing to compare, so
        // the first value is skipped.
        if (!before || now.lateSaveFailures <= before->lateSaveFailures) return;
        widgets::showApiErrorNotification(*this, *texts_, now.lateSaveFailure,
                                          {.prefix = texts_->calendarEventSaveFailed()});
      });
  // Hiding a calendar or changing its colour alters what is drawn although the calendar's own
  // state stays as it was.
  engine::watchWidget(ref_, calendarsProvider, GTK_WIDGET(gobj()),
                      [this](const CalendarsState&) { render(); });

  // The first load after the first frame; a later return to the view reloads stale months.
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
        // A month that already has an entry is not requested here, even if that entry is still
        // loading or holds an error.
        if (!calendar.state().currentMonthData()) calendar.startLoad(calendar.state().selectedDate);
      },
      *this));
  // The signal also fires when the screen is first mapped. The work waits for the idle loop so
  // that it does not run inside the map handler, and track_obj drops the pending call if the
  // screen is destroyed first.
  signal_map().connect([this] {
    static_cast<void>(this);
    Glib::signal_idle().connect_once(
        sigc::track_obj([this] { container_.read(calendarProvider.notifier()).reloadIfStale(); }, *this));
  });
}

// Called on each render but does its work only when the key changes. render() also runs on each
// keystroke in the search field, and rebuilding then would destroy the entry being typed into,
// with its focus and cursor.
void CalendarScreen::rebuildHeader() {
  const AppLocalizations& t = *texts_;
  const CalendarState& state = container_.read(calendarProvider.notifier()).state();
  const CalendarsState& calendars = container_.read(calendarsProvider.notifier()).state();
  const bool hidden = !calendars.hiddenKeys().empty();
  // Three digits, one per flag: "101" means search open, no calendar hidden and a category chosen.
  // The query needs no digit, because it is cleared whenever the search closes, so an inactive
  // search never has text left.
  const std::string key =
      std::to_string(searchOpen_) + std::to_string(hidden) + std::to_string(state.category.has_value());
  if (headerKey_ == key) return;
  headerKey_ = key;
  if (header_) {
    gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
    header_ = nullptr;
  }
  // The entry was a part of the header just destroyed, so the pointer must not outlive it.
  search_ = nullptr;
  if (searchOpen_) {
    search_ = Gtk::make_managed<Gtk::SearchEntry>();
    // A rebuild during a search, for instance when a calendar gets hidden, puts the typed text
    // into the new entry. This comes before signal_changed is connected; otherwise setting the
    // text would call render() from within render().
    search_->set_text(query_);
    search_->set_placeholder_text(t.activityCalendarSearchMonth());
    widgets::setAccessibleName(*search_, t.activityCalendarSearchMonth());
    widgets::setAutomationId(*search_, "calendar.search");
    search_->signal_changed().connect([this] {
      query_ = search_ ? std::string(search_->get_text()) : "";
      render();
    });
    search_->signal_stop_search().connect([this] {
      searchOpen_ = false;
      query_.clear();
      // Deferred because the render destroys the header, and with it the entry whose signal is
      // still being handled.
      Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
    });
  }
  widgets::ActivityHeaderOptions options{
      .view = 2,
      .onSearch =
          [this] {
            // Closing the search also drops the query, which returns the screen to the month, week
            // or day view. The render is deferred for the same reason as above: the button pressed
            // sits in the header to be replaced.
            searchOpen_ = !searchOpen_;
            if (!searchOpen_) query_.clear();
            Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
          },
      .onShortcut = [this] { showCalendars(); },
      .shortcutIcon = widgets::Glyph::calendarBlank,
      .shortcutLabel = t.calendarViewCalendarsTooltip(),
      .shortcutActive = hidden,
      .onFilter = [this] { showFilter(); },
      .menuItems = {{"calendars", t.calendarViewCalendarsTooltip()}, {"refresh", t.calendarRefreshTooltip()}},
      .onMenuSelected =
          [this](const std::string& id) {
            // The menu is given two ids, so whatever is not "calendars" is the refresh, which
            // reloads the selected month.
            if (id == "calendars") {
              showCalendars();
              return;
            }
            CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
            calendar.startLoad(calendar.state().selectedDate);
          },
      .filterCount = state.category ? 1 : 0,
      .searchActive = searchOpen_ || !query_.empty(),
      .searchField = searchOpen_ ? search_ : nullptr,
  };
  header_ = Gtk::make_managed<widgets::ActivityHeader>(t, std::move(options));
  headerSlot_.pack_start(*header_, Gtk::PACK_SHRINK);
  header_->show_all();
  // The entry is a new widget after each rebuild, so the focus has to be given to it again.
  if (searchOpen_ && search_) search_->grab_focus();
}

// The month grid, the day's agenda and the search all filter through here, so they agree on what
// is hidden. The time grid gets `calendars` through planTimeGrid() instead.
std::vector<CalendarItem> CalendarScreen::visible(std::vector<CalendarItem> items,
                                                  const CalendarsState& calendars) const {
  return visibleItems(std::move(items), calendars);
}

// Redraws from the current state and needs no arguments, so any trigger may call it at any time. A
// query outranks the view mode: results are shown in whichever mode is set, and clearing the text
// brings that mode's view back.
void CalendarScreen::render() {
  rebuildHeader();
  const CalendarState& state = container_.read(calendarProvider.notifier()).state();
  const CalendarsState& calendars = container_.read(calendarsProvider.notifier()).state();
  loading_ = state.isLoading;
  loadLine_.queue_draw();
  modeLabel_.set_text(state.viewMode == CalendarViewMode::month  ? texts_->calendarViewModeMonth()
                      : state.viewMode == CalendarViewMode::week ? texts_->calendarViewModeWeek()
                                                                 : texts_->calendarViewModeDay());
  // Only the day view offers the layouts. A later show_all() on this row would undo the hiding.
  layout_.set_visible(state.viewMode == CalendarViewMode::day);
  renderPeriod(state);
  renderError(state);
  // Empty means that no search is shown; renderSearch() sets a number, where 0 is a search without
  // matches.
  searchMatches_.reset();
  if (!trimmed(query_).empty()) {
    renderSearch(state, calendars);
    content_.set_visible_child("search");
  } else if (state.viewMode == CalendarViewMode::month) {
    renderMonth(state, calendars);
    content_.set_visible_child("month");
  } else {
    renderGrid(state, calendars);
    content_.set_visible_child("grid");
  }
  // Set last, because renderGrid() compares it with the new mode to notice that the view was
  // switched.
  shownMode_ = state.viewMode;
}

void CalendarScreen::renderPeriod(const CalendarState& state) {
  const AppLocalizations& t = *texts_;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(t));
  const i18n::LocalDate day = i18n::localDateOf(state.selectedDate);
  std::string text;
  // The month's tips serve as the starting values; the week and day branches replace them.
  std::string previousTip = t.calendarPreviousMonth();
  std::string nextTip = t.calendarNextMonth();
  if (state.viewMode == CalendarViewMode::month) {
    text = i18n::formatMonthYear(state.selectedDate, tag);
  } else if (state.viewMode == CalendarViewMode::week) {
    const int first = i18n::firstDayOfWeekOf(tag);
    // Steps back to the first day of the week, with Sunday as 0 after the `% 7`. For a week
    // starting on Monday (1), a Wednesday gives (3 - 1 + 7) % 7 = 2 days back, and a Sunday gives
    // (0 - 1 + 7) % 7 = 6. The added 7 matters because `%` keeps a negative sign in C++.
    const i18n::LocalDate start = i18n::addDays(day, -((i18n::isoWeekdayOf(day) % 7 - first + 7) % 7));
    text =
        t.calendarWeekRange(i18n::formatShortDate(i18n::localMidnight(start), tag),
                            i18n::formatShortDateWithYear(i18n::localMidnight(i18n::addDays(start, 6)), tag));
    previousTip = t.calendarPreviousWeek();
    nextTip = t.calendarNextWeek();
  } else {
    text = i18n::formatFullDate(state.selectedDate, tag);
    previousTip = t.calendarPreviousDay();
    nextTip = t.calendarNextDay();
  }
  period_.set_text(text);
  previous_.set_tooltip_text(previousTip);
  next_.set_tooltip_text(nextTip);
  // The buttons hold only a glyph, so the tip also serves as the name that a screen reader speaks.
  widgets::setAccessibleName(previous_, previousTip);
  widgets::setAccessibleName(next_, nextTip);
}

// The slot is emptied on each render, so an error disappears as soon as the month shown has none,
// be it after a reload or after paging to another month.
void CalendarScreen::renderError(const CalendarState& state) {
  widgets::clear(errorSlot_);
  const CalendarMonthData* month = state.currentMonthData();
  if (!month || !month->error) return;
  // Copied, so that a retry asks for the month this error belongs to, whatever the state holds by
  // the time of the click.
  const TimePoint date = state.selectedDate;
  auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
      month->error,
      [this, date] {
        CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
        const CalendarMonthData* entry = calendar.state().monthDataFor(date);
        // The entry is looked up again at the click, since a load may have begun after the error
        // was drawn; a second click then starts no second load.
        if (entry && entry->isLoading) return;
        calendar.startLoad(date);
      },
      *texts_,
      widgets::RecoveryErrorOptions{.errorTitle = texts_->calendarLoadFailedTitle(),
                                    .fallbackMessage = texts_->commonConnectionErrorRetry()});
  widgets::setAutomationId(*error, "calendar.error");
  errorSlot_.pack_start(*error, Gtk::PACK_SHRINK);
  errorSlot_.show_all();
}

// Keeps the time of day of the current selection: with 3 May 14:30 selected, picking 8 May selects
// 8 May 14:30. Building the instant from local fields, and not by adding 24-hour days, keeps the
// hour the same across a clock change.
void CalendarScreen::selectDate(i18n::LocalDate date) {
  CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
  const i18n::LocalDateTime now = i18n::localDateTimeOf(calendar.state().selectedDate);
  calendar.selectDate(i18n::localInstant(date.year, date.month, date.day, now.hour, now.minute));
}

void CalendarScreen::page(int step) {
  const CalendarState& state = container_.read(calendarProvider.notifier()).state();
  const i18n::LocalDate day = i18n::localDateOf(state.selectedDate);
  if (state.viewMode == CalendarViewMode::month) {
    // The sum may leave 1 to 12 and is then wrapped along with the year: December plus 1 is 13,
    // which becomes month 1 of the next year, and January minus 1 is 0, which becomes month 12 of
    // the year before.
    int month = day.month + step;
    int year = day.year;
    while (month < 1) month += 12, --year;
    while (month > 12) month -= 12, ++year;
    // The day is cut to the length of the target month: 31 January plus 1 gives 28 February, or 29
    // in a leap year. Paging back from there gives 28 January, as the earlier day is not
    // remembered.
    selectDate({year, month, std::min(day.day, i18n::daysInMonth(year, month))});
  } else {
    selectDate(i18n::addDays(day, step * (state.viewMode == CalendarViewMode::week ? 7 : 1)));
  }
}

// Fills the grid's whole input anew and then rebuilds the agenda of the selected day below it.
// Both take their items from the selected month's entry, so without one the grid is still drawn,
// only with no items.
void CalendarScreen::renderMonth(const CalendarState& state, const CalendarsState& calendars) {
  const AppLocalizations& t = *texts_;
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  const std::string tag = i18n::localeTagOf(scope);
  const i18n::LocalDate selected = i18n::localDateOf(state.selectedDate);
  const std::map<std::string, Argb> colors = calendars.colorByKey();
  MonthGridInput input;
  input.month = selected;
  input.selected = selected;
  input.today = i18n::localDateOf(std::chrono::system_clock::now());
  input.firstWeekday = i18n::firstDayOfWeekOf(tag);
  // The labels run from Sunday at index 0 to Saturday (8 January) at index 6 for any locale;
  // `firstWeekday` tells the grid where to start. Noon stays clear of midnight, which a clock
  // change can skip in some time zones.
  for (int weekday = 0; weekday < 7; ++weekday) {
    // 2 January 2000 was a Sunday.
    input.weekdayLabels.push_back(i18n::formatWeekday(i18n::localInstant(2000, 1, 2 + weekday, 12), tag));
  }
  if (const CalendarMonthData* month = state.currentMonthData()) {
    for (const auto& [day, list] : month->items) {
      std::vector<CalendarItem> shown = visible(list, calendars);
      // A day whose items are all hidden gets no entry, the same as a day without items.
      if (!shown.empty()) input.items[day] = std::move(shown);
    }
  }
  input.colors = colors;
  // The grid may call this after renderMonth() has returned, so `tag` is captured by value.
  input.dayLabel = [this, tag](i18n::LocalDate date, int count) {
    return texts_->calendarDaySemantics(i18n::formatFullDate(i18n::localMidnight(date), tag), count);
  };
  monthGrid_->set(input);

  widgets::clear(dayAgenda_.head());
  widgets::clear(dayAgenda_.state());
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->set_margin_start(16);
  head->set_margin_end(12);
  head->set_margin_top(8);
  Gtk::Label* day = calendarLabel(i18n::formatFullDate(state.selectedDate, tag), theme::TextRole::titleSmall);
  widgets::markHeading(*day);
  // Narrow beside a detail pane: the date gives way before the button does.
  day->set_ellipsize(Pango::ELLIPSIZE_END);
  head->pack_start(*day, Gtk::PACK_EXPAND_WIDGET);
  auto* add = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphAndLabel(*add, widgets::Glyph::plus, 16, t.dashboardCalendarEventDetailSheetNewEvent());
  add->get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(*add, "calendar.newEvent");
  // The button is rebuilt with each render, so the captured date is the one written beside it.
  add->signal_clicked().connect([this, selected] { createEvent(selected); });
  head->pack_start(*add, Gtk::PACK_SHRINK);
  dayAgenda_.head().pack_start(*head, Gtk::PACK_SHRINK);
  const CalendarMonthData* month = state.currentMonthData();
  // While the calendars themselves are still on their way, an empty list does not yet prove that
  // the day is empty.
  const bool pending = calendars.isLoading && calendars.calendars.empty();
  const std::vector<CalendarItem> items = visible(state.selectedDayItems(), calendars);
  // Placeholder rows stand for an answer still to come: no month entry, a running load or pending
  // calendars. An error ends the waiting, so a failed month shows the plain text here below the
  // error view, even if a load is running again.
  if (items.empty() && (!month || month->isLoading || pending) && !(month && month->error)) {
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(3, true);
    dayAgenda_.state().pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (items.empty()) {
    Gtk::Label* none = calendarLabel(t.dashboardDayitemspanelNoItems(), theme::TextRole::bodyMedium,
                                     theme::css::kTextSecondary);
    none->set_margin_start(16);
    none->set_margin_top(12);
    none->set_margin_bottom(24);
    dayAgenda_.state().pack_start(*none, Gtk::PACK_SHRINK);
  }
  // Called for an empty list too, because the clearing above covers the head and the state but not
  // the rows.
  dayAgenda_.showItems(items, colors);
  dayAgenda_.show_all();
}

void CalendarScreen::renderGrid(const CalendarState& state, const CalendarsState& calendars) {
  const i18n::LocalDate selected = i18n::localDateOf(state.selectedDate);
  const i18n::LocalDate today = i18n::localDateOf(std::chrono::system_clock::now());
  TimeGridPlan plan = planTimeGrid(texts_, state, calendars);
  // The months of the week's first and last day load when missing (once per month).
  CalendarNotifier& notifier = container_.read(calendarProvider.notifier());
  for (const TimePoint month : plan.missingMonths) notifier.startLoad(month);
  // The grid opens at the first event the shown days start (an hour above it), so that none of the morning's
  // is scrolled past; without one, at the hour now on today and at 8 on another day. Events that come with a
  // month loaded later move it once more.
  const std::optional<int> firstHour = firstStartHour(plan.input);
  // The move leaves plan.input unusable, which is why the first hour is worked out before it.
  timeGrid_->set(std::move(plan.input));
  // Made of the mode, the selected month and whether events are shown. Paging between two days of
  // one month keeps the user's scroll position if both have events or neither has; going from an
  // empty day to one with events scrolls again.
  const std::string scrollKey =
      std::to_string(static_cast<int>(state.viewMode)) + monthKeyOf(selected) + (firstHour ? "+events" : "");
  // The mode is tested apart from the key because a detour leaves the key as it was: after week,
  // month and week again it is unchanged, since this method does not run for the month, yet the
  // grid should open afresh.
  if (shownMode_ != state.viewMode || scrolledFor_ != scrollKey) {
    scrolledFor_ = scrollKey;
    timeGrid_->scrollToHour(firstHour           ? *firstHour
                            : selected == today ? i18n::localDateTimeOf(std::chrono::system_clock::now()).hour
                                                : 8);
  }
}

// Looks through the selected month only, and only at items whose calendars are shown. An item
// matches when the trimmed query occurs anywhere in its title, location, category or description,
// ignoring case.
void CalendarScreen::renderSearch(const CalendarState& state, const CalendarsState& calendars) {
  const AppLocalizations& t = *texts_;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(t));
  widgets::clear(searchList_);
  const std::string needle = lower(trimmed(query_));
  std::vector<CalendarItem> matches;
  if (const CalendarMonthData* month = state.currentMonthData()) {
    for (const auto& [day, list] : month->items) {
      for (const CalendarItem& item : visible(list, calendars)) {
        // The description is held by the source record and not by the item, and both the record
        // and its text may be absent.
        const std::string description =
            item.source && item.source->description ? *item.source->description : "";
        for (const std::string& field :
             {item.title, item.location.value_or(""), item.category.value_or(""), description}) {
          if (lower(field).find(needle) != std::string::npos) {
            matches.push_back(item);
            // One matching field is enough; going on would list the same item once per field.
            break;
          }
        }
      }
    }
  }
  // The stable sort leaves items with the same start in the order in which they were collected.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const CalendarItem& a, const CalendarItem& b) { return a.startTime < b.startTime; });
  searchMatches_ = matches.size();
  const std::map<std::string, Argb> colors = calendars.colorByKey();
  std::optional<i18n::LocalDate> previous;
  for (const CalendarItem& item : matches) {
    const i18n::LocalDate date = i18n::localDateOf(item.startTime);
    // Puts a heading above the first item of each date, which works because the list is sorted by
    // start. Items on 3, 3 and 5 May get two headings. `previous` starts empty and so differs from
    // the first date.
    if (previous != date) {
      Gtk::Label* heading =
          calendarLabel(i18n::formatFullDate(item.startTime, tag), theme::TextRole::titleSmall);
      heading->set_margin_start(16);
      heading->set_margin_top(12);
      widgets::markHeading(*heading);
      searchList_.pack_start(*heading, Gtk::PACK_SHRINK);
      previous = date;
    }
    searchList_.pack_start(*dayAgenda_.row(item, colors), Gtk::PACK_SHRINK);
  }
  if (matches.empty()) {
    const CalendarMonthData* month = state.currentMonthData();
    // With no match there are three cases: placeholder rows while the month is missing or loading,
    // the no-results text once it has loaded, and nothing here after an error, which the error
    // slot already tells.
    if (!month || month->isLoading) {
      searchList_.pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(3, true), Gtk::PACK_SHRINK);
    } else if (!month->error) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .icon = widgets::Glyph::magnifyingGlass,
          .title =
              t.calendarSearchNoResults(trimmed(query_), i18n::formatMonthYear(state.selectedDate, tag))});
      searchList_.pack_start(*empty, Gtk::PACK_SHRINK);
    }
  }
  searchList_.show_all();
}

void CalendarScreen::openItem(const CalendarItem& item) {
  if (!item.source) return;
  // The width is checked at each opening, so a resized window counts from the next item on. An
  // item that is neither an event nor an action opens nothing in either layout.
  if (adaptive::isExpandedOrLarger(*this) && (item.isEvent() || item.isAction())) {
    // Wide: the item goes into the detail pane instead of a sheet.
    try {
      container_.read(selectedCalendarItemProvider.notifier()).set(actionResponseOf(*item.source));
      // The keyboard follows the opened item into its form.
      split_->focusDetail();
    } catch (const std::exception& error) {
      devWarn(std::string("Calendar: an item that cannot be read was not selected: ") + error.what(),
              CalendarNotifier::kLogName);
    }
    return;
  }
  if (item.isEvent()) {
    engine::spawn(openEventSheet(item.source, std::nullopt), alive_, "calendar event sheet");
  } else if (item.isAction()) {
    engine::spawn(openActionSheet(item.source), alive_, "calendar action sheet");
  }
}

// `action` is taken by value, so the coroutine shares ownership of the record, whatever happens to
// the row it was opened from.
engine::Task<void> CalendarScreen::openActionSheet(std::shared_ptr<const CalendarSource> action) {
  std::optional<ActionResponse> record;
  try {
    record = actionResponseOf(*action);
  } catch (const std::exception& error) {
    devWarn(std::string("Calendar: an action item that cannot be read was not opened: ") + error.what(),
            CalendarNotifier::kLogName);
    co_return;
  }
  // The item sheet is the actions feature's.
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (!views.sheet) co_return;
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::Task<bool> sheet = views.sheet(modal, std::move(record), std::nullopt, std::nullopt);
  // False means that the sheet closed without a change, and nothing needs loading again.
  if (!co_await std::move(sheet)) co_return;
  refreshAfterChange();
}

// Emptying the provider is enough to close the pane: the subscription made in the constructor then
// runs renderDetail().
void CalendarScreen::clearSelection() {
  container_.read(selectedCalendarItemProvider.notifier()).set(std::nullopt);
}

void CalendarScreen::renderDetail() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  widgets::showItemDetail(*split_, detailKey_, modal, container_, selectedCalendarItemProvider,
                          [this] { clearSelection(); });
  // Asked after showItemDetail(), which may have just put a detail into the pane or taken it out.
  split_->setSinglePane(!split_->detail());
}

// Of the calendar only the selected month is reloaded. The two lists of actions are refreshed as
// well, whether an event or an action item was changed.
void CalendarScreen::refreshAfterChange() {
  // Each list's own work: a screen that goes meanwhile leaves none of them loading.
  CalendarNotifier& calendar = container_.read(calendarProvider.notifier());
  calendar.startLoad(calendar.state().selectedDate);
  container_.read(actionsFeedProvider.notifier()).requestRefresh();
  container_.read(categorizedActionsProvider.notifier()).requestRefresh();
}

// A null event together with a date is what makes the sheet start a new event.
void CalendarScreen::createEvent(i18n::LocalDate date) {
  engine::spawn(openEventSheet(nullptr, date), alive_, "calendar new event");
}

engine::Task<void> CalendarScreen::openEventSheet(std::shared_ptr<const CalendarSource> event,
                                                  std::optional<i18n::LocalDate> date) {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  // Each "View series" closes the sheet and opens it again for the master, so one call can show
  // several sheets in turn. The loop ends with the first result that has no series, and the lists
  // are refreshed then if something was changed.
  for (;;) {
    engine::Task<EventSheetResult> sheet = showCalendarEventDetailSheet(modal, container_, event, date);
    const EventSheetResult result = co_await std::move(sheet);
    if (result.series) {
      event = result.series;
      continue;
    }
    if (result.changed) refreshAfterChange();
    co_return;
  }
}

void CalendarScreen::toggleDone(const CalendarItem& item) {
  if (!item.isAction()) return;
  // Sends the opposite of the item's present status: a completed item becomes "open", any other
  // "completed".
  engine::spawn(sendStatus(item, item.isCompleted() ? "open" : "completed"), alive_,
                "calendar action status");
}

// The item is taken by value because the list it came from may be redrawn before the answer
// arrives.
engine::Task<void> CalendarScreen::sendStatus(CalendarItem item, std::string next) {
  // The change and its roll-back are the calendar's own: this screen only shows a refusal it is still here
  // for.
  engine::Task<void> changing =
      container_.read(calendarProvider.notifier())
          .changeActionStatus(item.id, std::move(next), item.isCompleted() ? "completed" : "open");
  // settle() hands back the outcome as a value, so a refusal is tested here and not caught. The
  // status passed last in the call above is the one the item had before the change.
  const engine::JobOutcome<void> changed = co_await engine::settle(std::move(changing));
  if (!changed.failed()) co_return;
  widgets::showApiErrorNotification(*this, *texts_, changed.error(),
                                    {.fallbackMessage = texts_->calendarActionItemUpdateFailed()});
}

// Nothing is awaited or reloaded here: a chosen category is part of the calendar's state, and its
// change redraws the screen and the header's filter count.
void CalendarScreen::showFilter() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::spawn(showCalendarFilterSheet(modal, container_), alive_, "calendar filter");
}

// Reached from the header's shortcut and from its menu. Calendars hidden in the panel come back as
// a change of calendarsProvider, which the screen watches.
void CalendarScreen::showCalendars() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::spawn(showCalendarsPanel(modal, container_), alive_, "calendars panel");
}

}  // namespace velmora::calendar
