#include "clientcore/features/settings/notification_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using widgets::Glyph;

std::string automationIdOf(std::string_view key) {
  std::string id = "settings.notifications.";
  for (char c : key) id += c == '_' ? '-' : c;
  return id;
}

}  // namespace

NotificationSettingsScreen::NotificationSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                       RouteContext context,
                                                       engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowNotifications(), "settings.notifications"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      profile_(engine::AsyncValue<BasicProfile>::loading()) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& value) {
                        profile_ = value;
                        renderSoon();
                      });
  render();
  show_all();
}

void NotificationSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

Gtk::Widget* NotificationSettingsScreen::switchRow(const settings::NotificationSwitch& which,
                                                   const BasicProfile& profile, std::optional<Glyph> icon,
                                                   std::string title, std::optional<std::string> subtitle) {
  const bool pending = pending_.contains(which.key);
  const settings::NotificationSwitch* target = &which;
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      *texts_, widgets::AppListTileOptions{.icon = icon,
                                           .title = std::move(title),
                                           .subtitle = std::move(subtitle),
                                           .switchValue = settings::switchPosition(which, profile, pending_),
                                           .onSwitchChanged =
                                               [this, target](bool position) {
                                                 engine::spawn(change(target, position), alive_,
                                                               "notification setting");
                                               },
                                           .enabled = !pending});
  widgets::setAutomationId(row->target(), automationIdOf(which.key));
  return row;
}

Gtk::Widget* NotificationSettingsScreen::timeRow(std::string_view key, const std::string& stored,
                                                 std::string title) {
  const AppLocalizations& t = *texts_;
  std::string shown = t.notificationSettingsScreenTimeNotSet();
  if (!stored.empty()) {
    const settings::QuietTime time = settings::parseQuietTime(stored);
    shown = i18n::formatTimeOfDay(widgets::formatScopeOf(t), time.hour, time.minute);
  }
  auto* value = Gtk::make_managed<Gtk::Label>(shown);
  value->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .title = title, .trailing = value, .onTap = [this, key = std::string(key), stored, title] {
               engine::spawn(pickTime(key, stored, title), alive_, "quiet hours");
             }});
  widgets::setAutomationId(row->target(), automationIdOf(key));
  return row;
}

void NotificationSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile) {
    if (profile_.hasError()) {
      body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                           profile_.error(), [this] { container_.invalidate(profileProvider); }, t,
                           widgets::RecoveryErrorOptions{.errorTitle = t.settingsProfileLoadFailed()}),
                       Gtk::PACK_SHRINK);
    } else {
      auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
          std::vector<Gtk::Widget*>{Gtk::make_managed<widgets::TextRowPlaceholder>(
              t.settingsNotificationsettingsscreenAllNotifications(), std::nullopt,
              Gtk::make_managed<widgets::PlaceholderSwitchSlot>())});
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
      widgets::setAutomationId(*placeholder, "settings.notifications.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }

  body_.set_spacing(0);
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
                       switchRow(settings::muteAllSwitch(), *profile, Glyph::bell,
                                 t.settingsNotificationsettingsscreenAllNotifications())}),
                   Gtk::PACK_SHRINK);

  if (!settings::storedValue(settings::muteAllSwitch(), *profile, pending_)) {
    body_.pack_start(
        *Gtk::make_managed<widgets::AppSectionHeader>(t.notificationSettingsScreenSectionNotificationTypes()),
        Gtk::PACK_SHRINK);
    const std::span<const settings::NotificationSwitch> types = settings::notificationTypeSwitches();
    struct Shown {
      Glyph icon;
      std::string title;
      std::optional<std::string> subtitle;
    };
    const Shown shown[] = {
        {Glyph::phone, t.notificationSettingsScreenTypeCallsTitle(), std::nullopt},
        {Glyph::chatText, t.notificationSettingsScreenTypeMessagesTitle(), std::nullopt},
        {Glyph::voicemail, t.conversationTypeVoicemail(), std::nullopt},
        {Glyph::calendarCheck, t.notificationSettingsScreenTypeRemindersTitle(), std::nullopt},
        {Glyph::listChecks, t.notificationSettingsScreenTypeAnalysisTitle(), std::nullopt},
        {Glyph::shieldCheck, t.notificationSettingsScreenTypeSystemTitle(),
         t.notificationSettingsScreenTypeSystemSubtitle()},
    };
    std::vector<Gtk::Widget*> rows;
    for (std::size_t i = 0; i < types.size(); ++i) {
      rows.push_back(switchRow(types[i], *profile, shown[i].icon, shown[i].title, shown[i].subtitle));
    }
    body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  }

  auto* quiet = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  quiet->set_margin_top(16);
  std::vector<Gtk::Widget*> quietRows{switchRow(settings::quietHoursSwitch(), *profile, Glyph::clock,
                                                t.settingsNotificationsettingsscreenEnableQuietHours())};
  const bool quietOn = settings::storedValue(settings::quietHoursSwitch(), *profile, pending_);
  if (quietOn) {
    quietRows.push_back(timeRow(settings::kQuietHoursStartKey, profile->quietHoursStart,
                                t.settingsNotificationsettingsscreenStartTime()));
    quietRows.push_back(timeRow(settings::kQuietHoursEndKey, profile->quietHoursEnd,
                                t.settingsNotificationsettingsscreenEndTime()));
  }
  quiet->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(quietRows), Gtk::PACK_SHRINK);
  if (quietOn) {
    quiet->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(
                          t.settingsNotificationsettingsscreenDuringQuietHoursIncomingCall()),
                      Gtk::PACK_SHRINK);
  }
  body_.pack_start(*quiet, Gtk::PACK_SHRINK);

  engine::Router& router = routeContext().router();
  auto* devices = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{.icon = Glyph::devices,
                                  .title = t.settingsDevicenotificationsettingsscreenDeviceNotifications(),
                                  .chevron = true,
                                  .onTap = [&router] { router.push(routes::settingsDeviceNotifications); }});
  widgets::setAutomationId(devices->target(), "settings.notifications.devices");
  auto* deviceCard = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{devices});
  deviceCard->set_margin_top(16);
  body_.pack_start(*deviceCard, Gtk::PACK_SHRINK);
  body_.show_all();
}

engine::Task<void> NotificationSettingsScreen::change(const settings::NotificationSwitch* which,
                                                      bool position) {
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile || pending_.contains(which->key)) co_return;
  const bool value = settings::storedFor(*which, position);
  const std::string key(which->key);
  const bool needsZone = key == settings::kQuietHoursKey && value && profile->timezone.empty();
  pending_[key] = value;
  renderSoon();

  nlohmann::json body{{key, value}};
  if (needsZone) {
    if (std::shared_ptr<engine::platform::LocalTimeZone> zone = container_.read(localTimeZoneProvider)) {
      const std::string name = zone->ianaName();
      if (!name.empty()) body["timezone"] = name;
    }
  }
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> update = api->updateProfile(std::move(body));
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(update));
  if (sent.failed()) {
    pending_.erase(key);
    renderSoon();
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
    co_return;
  }
  container_.invalidate(profileProvider);
  engine::Task<BasicProfile> reload = container_.future(profileProvider);
  (void)co_await engine::settle(std::move(reload));
  pending_.erase(key);
  renderSoon();
}

engine::Task<void> NotificationSettingsScreen::pickTime(std::string key, std::string stored,
                                                        std::string title) {
  const settings::QuietTime initial = settings::parseQuietTime(stored);
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<std::optional<widgets::TimeOfDay>> picking =
      widgets::showGlassTimePicker(modal, widgets::TimeOfDay{initial.hour, initial.minute}, title);
  const std::optional<widgets::TimeOfDay> picked = co_await std::move(picking);
  if (!picked) co_return;
  const std::string value = settings::quietTimeText({picked->hour, picked->minute});
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> update = api->updateProfile(nlohmann::json{{key, value}});
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(update));
  if (sent.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
    co_return;
  }
  container_.invalidate(profileProvider);
}

}  // namespace velmora::settings
