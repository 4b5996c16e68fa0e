#include "clientcore/features/calendar/calendar_selection_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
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
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {
namespace {

std::string textOf(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag(const nlohmann::json& entry, const char* key, bool fallback) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

CalendarSelectionScreen::CalendarSelectionScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container,
                                                 ExternalCalendars provider)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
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
  render();
  engine::spawn(load(), alive_, "external calendars");
}

std::string CalendarSelectionScreen::logName() const {
  return provider_ == ExternalCalendars::google ? "CalendarSelection" : "OutlookCalendarSelection";
}

engine::Task<void> CalendarSelectionScreen::load() {
  if (loaded_ && loading_) co_return;
  loading_ = true;
  if (!loaded_) error_ = nullptr;
  render();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<nlohmann::json> request =
      provider_ == ExternalCalendars::google ? api->listGoogleCalendars() : api->listOutlookCalendars();
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(request));
  loading_ = false;
  if (outcome.failed()) {
    devError("Failed to load calendars",
             {.name = logName(), .error = engine::describeException(outcome.error())});
    error_ = outcome.error();
  } else {
    calendars_.clear();
    const nlohmann::json list = outcome.take();
    const char* title = provider_ == ExternalCalendars::google ? "summary" : "name";
    for (const nlohmann::json& one : list) {
      // An entry without a text id or title cannot be shown or switched.
      if (one.is_object() && !textOf(one, "id").empty() && !textOf(one, title).empty())
        calendars_.push_back(one);
    }
    loaded_ = true;
    error_ = nullptr;
  }
  render();
}

engine::Task<void> CalendarSelectionScreen::toggle(std::string id, bool value) {
  const auto find = [this, &id]() -> nlohmann::json* {
    for (nlohmann::json& one : calendars_) {
      if (textOf(one, "id") == id) return &one;
    }
    return nullptr;
  };
  nlohmann::json* entry = find();
  if (!entry) co_return;
  const std::optional<nlohmann::json> previous = entry->contains("sync_enabled")
                                                     ? std::optional<nlohmann::json>((*entry)["sync_enabled"])
                                                     : std::nullopt;
  (*entry)["sync_enabled"] = value;
  render();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> request = provider_ == ExternalCalendars::google
                                   ? api->updateCalendarSync(id, value)
                                   : api->updateOutlookCalendarSync(id, value);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  if (!outcome.failed()) co_return;
  devError("Failed to toggle calendar sync",
           {.name = logName(), .error = engine::describeException(outcome.error())});
  if (nlohmann::json* again = find()) {
    if (previous)
      (*again)["sync_enabled"] = *previous;
    else
      again->erase("sync_enabled");
  }
  render();
  widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                    {.prefix = texts_->calendarSelectionScreenSyncUpdateError()});
}

void CalendarSelectionScreen::render() {
  const AppLocalizations& t = *texts_;
  const bool google = provider_ == ExternalCalendars::google;
  widgets::clear(*headerSlot_);
  std::vector<Gtk::Widget*> actions;
  if ((loading_ && loaded_) || (!error_ && !calendars_.empty())) {
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    if (loading_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(24, 24);
      spinner->start();
      refresh->add(*spinner);
    } else {
      refresh->add(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 20));
    }
    refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
    refresh->set_tooltip_text(t.calendarRefreshTooltip());
    widgets::setAccessibleName(*refresh, t.calendarRefreshTooltip());
    widgets::setAutomationId(*refresh, "calendar.selection.refresh");
    refresh->set_sensitive(!loading_);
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

  widgets::clear(*body_);
  const auto retry = [this] { engine::spawn(load(), alive_, "external calendars"); };
  const std::string failedTitle = google ? t.settingsCalendarselectionscreenFailedToLoadCalendars()
                                         : t.settingsOutlookcalendarselectionscreenFailedToLoadCalendars();
  if (!loaded_ && !error_) {
    body_->pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(3, false), Gtk::PACK_SHRINK);
  } else if (error_ && calendars_.empty()) {
    body_->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                          error_, retry, t, widgets::RecoveryErrorOptions{.errorTitle = failedTitle}),
                      Gtk::PACK_SHRINK);
  } else if (calendars_.empty()) {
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
    if (error_) {
      body_->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                            error_, retry, t, widgets::RecoveryErrorOptions{.errorTitle = failedTitle}),
                        Gtk::PACK_SHRINK);
    }
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (const nlohmann::json& one : calendars_) {
      const std::string id = textOf(one, "id");
      const bool own = flag(one, "is_velmora_calendar", false);
      const bool canSync = !google || flag(one, "can_sync", true);
      std::optional<std::string> subtitle;
      if (own)
        subtitle = t.settingsCalendarselectionscreenManagedByVelmora();
      else if (!canSync)
        subtitle = t.settingsCalendarselectionscreenSyncNotSupported();
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .title = textOf(one, google ? "summary" : "name"),
                 .subtitle = subtitle,
                 .switchValue = flag(one, "sync_enabled", false),
                 .onSwitchChanged =
                     [this, id](bool value) { engine::spawn(toggle(id, value), alive_, "calendar sync"); },
                 .enabled = canSync && !own && !loading_});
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
  body_->show_all();
}

}  // namespace velmora::calendar
