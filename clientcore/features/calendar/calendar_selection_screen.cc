/*
 * Shows the external calendars of one provider as a list of switches and sends changes to the
 * shared notifier. The constructor builds a fixed frame of header slot and scrolled body, watches
 * the provider and starts a load; from then on a state change leads to render, which rebuilds
 * header and body from the notifier's state. Switches, refresh and retry spawn tasks on that
 * notifier and do not touch the rows themselves, so the list on screen follows from the state.
 */
#include "clientcore/features/calendar/calendar_selection_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {

// Packs the empty header slot and body before the watch is set up, because render fills both
// through these pointers. The load is spawned last, so the state changes it causes find the watch
// in place.
CalendarSelectionScreen::CalendarSelectionScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container,
                                                 ExternalCalendars provider)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      provider_(provider) {
  widgets::setAutomationId(*this, provider_ == ExternalCalendars::google ? "calendar.selection.google"
                                                                         : "calendar.selection.outlook");
  headerSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*headerSlot_, Gtk::PACK_SHRINK);
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  auto* content =
      Gtk::make_managed<widgets::ConstrainedContent>(*body_, widgets::ConstrainedContent::kPageWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  body_->set_margin_start(16);
  body_->set_margin_end(16);
  body_->set_margin_top(8);
  body_->set_margin_bottom(24);
  scroll->add(*content);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  engine::watchWidget(ref_, externalCalendarsProvider(provider_), GTK_WIDGET(gobj()),
                      [this](const ExternalCalendarsState&) { render(); });
  engine::spawn(load(), alive_, "external calendars");
}

ExternalCalendarsNotifier& CalendarSelectionScreen::notifier() const {
  return container_.read(externalCalendarsProvider(provider_).notifier());
}

// Unlike toggle, this does not settle the task, so a failure is not told in a notice here; render
// shows a failed load from state.error.
engine::Task<void> CalendarSelectionScreen::load() {
  engine::Task<void> loading = notifier().load();
  co_await std::move(loading);
}

// The id is taken by value because the coroutine can be suspended while the row that supplied it
// is rebuilt. settle turns a failure into an outcome that can be tested and shown as a notice;
// success ends silently.
engine::Task<void> CalendarSelectionScreen::toggle(std::string id, bool value) {
  engine::Task<void> switching = notifier().toggle(std::move(id), value);
  const engine::JobOutcome<void> switched = co_await engine::settle(std::move(switching));
  if (!switched.failed()) co_return;
  widgets::showApiErrorNotification(*this, *texts_, switched.error(),
                                    {.prefix = texts_->calendarSelectionScreenSyncUpdateError()});
}

void CalendarSelectionScreen::render() {
  const ExternalCalendarsState& state = notifier().state();
  renderHeader(state);
  renderList(state);
}

// The title, and the refresh button once there is a list to refresh (a spinner while it reloads).
void CalendarSelectionScreen::renderHeader(const ExternalCalendarsState& state) {
  const AppLocalizations& t = *texts_;
  const bool google = provider_ == ExternalCalendars::google;
  const bool loading = state.loading;
  widgets::clear(*headerSlot_);
  std::vector<Gtk::Widget*> actions;
  // Shows the button in two cases: a reload after an earlier load, or a filled list without an
  // error. A first load (loading true, loaded false, no calendars) has none, since the skeleton
  // stands in the body. A failed or empty result has none either once loading ends, as the body
  // then offers its own retry or refresh.
  if ((loading && state.loaded) || (!state.error && !state.calendars.empty())) {
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    if (loading) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(24, 24);
      spinner->start();
      refresh->add(*spinner);
    } else {
      widgets::setGlyphOnly(*refresh, widgets::Glyph::arrowClockwise, 20, t.calendarRefreshTooltip());
    }
    refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
    widgets::setAutomationId(*refresh, "calendar.selection.refresh");
    refresh->set_sensitive(!loading);
    refresh->signal_clicked().connect([this] { engine::spawn(load(), alive_, "external calendars"); });
    actions.push_back(refresh);
  }
  auto* title = Gtk::make_managed<Gtk::Label>(
      google ? t.settingsCalendarselectionscreenSelectCalendars()
             : t.settingsOutlookcalendarselectionscreenSelectOutlookCalendars());
  title->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::appBarTitle)));
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{.title = title, .actions = actions, .router = &context_.router()});
  headerSlot_->pack_start(*header, Gtk::PACK_SHRINK);
  headerSlot_->show_all();
}

// The order of the cases matters: no answer yet gives the skeleton, an error with nothing to show
// fills the body, an empty answer gets its own message, and what is left has rows. With loaded
// false and an error set, the first test fails and the error view appears, not an endless
// skeleton.
void CalendarSelectionScreen::renderList(const ExternalCalendarsState& state) {
  const AppLocalizations& t = *texts_;
  const bool google = provider_ == ExternalCalendars::google;
  widgets::clear(*body_);
  const auto retry = [this] { engine::spawn(load(), alive_, "external calendars"); };
  const std::string failedTitle = google ? t.settingsCalendarselectionscreenFailedToLoadCalendars()
                                         : t.settingsOutlookcalendarselectionscreenFailedToLoadCalendars();
  if (!state.loaded && !state.error) {
    body_->pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(3, false), Gtk::PACK_SHRINK);
  } else if (state.error && state.calendars.empty()) {
    body_->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                          state.error, retry, t, widgets::RecoveryErrorOptions{.errorTitle = failedTitle}),
                      Gtk::PACK_SHRINK);
  } else if (state.calendars.empty()) {
    body_->pack_start(
        *Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
            .icon = widgets::Glyph::calendarBlank,
            .title = google ? t.settingsCalendarselectionscreenNoCalendarsFound()
                            : t.settingsOutlookcalendarselectionscreenNoCalendarsFound(),
            .message = google ? t.calendarSelectionEmptyGoogle() : t.calendarSelectionEmptyOutlook(),
            .actionLabel = t.calendarRefreshTooltip(),
            .onAction = retry,
            .actionIcon = widgets::Glyph::arrowClockwise}),
        Gtk::PACK_SHRINK);
  } else {
    // Rows from an earlier load stay below the error, so a failed reload does not take the list
    // away.
    if (state.error) {
      body_->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                            state.error, retry, t, widgets::RecoveryErrorOptions{.errorTitle = failedTitle}),
                        Gtk::PACK_SHRINK);
    }
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (const ExternalCalendar& one : state.calendars) {
      // Copied because the switch handler runs long after this loop, when the list that one refers
      // to may have been replaced.
      const std::string id = one.id;
      std::optional<std::string> subtitle;
      // The app calendar is tested first, so one that also cannot sync still gets the managed
      // line; an ordinary calendar that can sync has no subtitle.
      if (one.isAppCalendar)
        subtitle = t.settingsCalendarselectionscreenManagedByVelmora();
      else if (!one.canSync)
        subtitle = t.settingsCalendarselectionscreenSyncNotSupported();
      // The switch shows syncEnabled from the state, so a value put back there comes back here
      // with the next render. With canSync true, isAppCalendar false and loading true the row is
      // disabled; once loading is false it can be used.
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .title = one.title,
                 .subtitle = subtitle,
                 .switchValue = one.syncEnabled,
                 .onSwitchChanged =
                     [this, id](bool value) { engine::spawn(toggle(id, value), alive_, "calendar sync"); },
                 .enabled = one.canSync && !one.isAppCalendar && !state.loading});
      widgets::setAutomationId(*row, "calendar.selection.row." + id);
      rows->pack_start(*row, Gtk::PACK_SHRINK);
    }
    body_->pack_start(*Gtk::make_managed<widgets::AppCard>(*rows), Gtk::PACK_SHRINK);
    auto* footer =
        Gtk::make_managed<Gtk::Label>(t.settingsCalendarselectionscreenSelectWhichCalendarsToSyncWi());
    footer->set_xalign(0);
    footer->set_line_wrap(true);
    footer->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::bodySmall)));
    footer->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    body_->pack_start(*footer, Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden and the constructor's show_all ran before these existed, so the
  // rebuilt children must be shown here.
  body_->show_all();
}

}  // namespace velmora::calendar
