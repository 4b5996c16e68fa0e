/*
 * Draws the notification switches and quiet-hour times from state_, which holds the profile
 * together with the changes being sent. A switch runs change and a time row runs pickTime; both
 * build an update with the settings rules and give it to the profile notifier. Neither touches the
 * widgets: the notifier's new state queues a render, which rebuilds body_ and with it which
 * sections are present. Errors of a save are shown by the coroutine that sent it.
 */
#include "clientcore/features/settings/notification_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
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
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using widgets::Glyph;

// Turns a profile key into an automation id with dashes for underscores: the key "a_b" gives
// "settings.notifications.a-b". Renaming a key therefore renames the id as well.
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
      ref_(container) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  follow(ref_, settings::profileSettingsProvider, state_, queuedRender_);
  render();
  show_all();
}

void NotificationSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

// Builds one switch from the profile and the changes in state_.sending, so a change on its way is
// already taken into account. Only the row whose own change is pending is disabled; the others can
// be used meanwhile.
Gtk::Widget* NotificationSettingsScreen::switchRow(const settings::NotificationSwitch& which,
                                                   const BasicProfile& profile, std::optional<Glyph> icon,
                                                   std::string title, std::optional<std::string> subtitle) {
  const bool pending = settings::isPending(which, state_.sending);
  // The handler keeps this address and change reads through it later, so which must refer to an
  // entry that outlives the row and the save, not to a temporary.
  const settings::NotificationSwitch* target = &which;
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      *texts_, widgets::AppListTileOptions{
                   .icon = icon,
                   .title = std::move(title),
                   .subtitle = std::move(subtitle),
                   .switchValue = settings::switchPosition(which, profile, state_.sending),
                   .onSwitchChanged =
                       [this, target](bool position) {
                         engine::spawn(change(target, position), alive_, "notification setting");
                       },
                   .enabled = !pending});
  widgets::setAutomationId(row->target(), automationIdOf(which.key));
  return row;
}

// An empty stored time is shown as "not set" and is not parsed. Any other is parsed to hour and
// minute and written in the time format that belongs to the texts.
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
  // The handler owns copies of key, stored and title. It runs after this call has ended, when the
  // view behind key and the profile string behind stored may be gone.
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .title = title, .trailing = value, .onTap = [this, key = std::string(key), stored, title] {
               engine::spawn(pickTime(key, stored, title), alive_, "quiet hours");
             }});
  widgets::setAutomationId(row->target(), automationIdOf(key));
  return row;
}

// The switches of each kind of notification, while notifications are not all off.
void NotificationSettingsScreen::packTypes(const BasicProfile& profile) {
  const AppLocalizations& t = *texts_;
  body_.pack_start(
      *Gtk::make_managed<widgets::AppSectionHeader>(t.notificationSettingsScreenSectionNotificationTypes()),
      Gtk::PACK_SHRINK);
  const std::span<const settings::NotificationSwitch> types = settings::notificationTypeSwitches();
  struct Shown {
    Glyph icon;
    std::string title;
    std::optional<std::string> subtitle;
  };
  // Paired with types by position: shown[i] is the icon and wording for types[i]. The two must
  // keep the same order, and a switch added to the rules needs an entry here, or the loop below
  // would read past the end of the array.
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
    rows.push_back(switchRow(types[i], profile, shown[i].icon, shown[i].title, shown[i].subtitle));
  }
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
}

void NotificationSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  const BasicProfile* profile = state_.profile.valueOrNull();
  // A profile that is still held is shown even if the last load failed. The failure view and the
  // placeholder are for having no profile at all, and which of them appears depends on whether
  // there is an error.
  if (!profile) {
    body_.pack_start(
        state_.profile.hasError()
            ? *settings::profileLoadFailure(t, ref_, state_.profile.error())
            : *settings::switchRowPlaceholder(t.settingsNotificationsettingsscreenAllNotifications(),
                                              "settings.notifications.loading"),
        Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }

  body_.set_spacing(0);
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
                       switchRow(settings::muteAllSwitch(), *profile, Glyph::bell,
                                 t.settingsNotificationsettingsscreenAllNotifications())}),
                   Gtk::PACK_SHRINK);

  // This asks for the value of the mute-all setting, not for the position drawn on the switch:
  // true means muted, and the kinds are then left out. The changes being sent are passed too, so
  // the section need not wait for the profile alone.
  if (!settings::storedValue(settings::muteAllSwitch(), *profile, state_.sending)) packTypes(*profile);

  auto* quiet = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  quiet->set_margin_top(16);
  std::vector<Gtk::Widget*> quietRows{switchRow(settings::quietHoursSwitch(), *profile, Glyph::clock,
                                                t.settingsNotificationsettingsscreenEnableQuietHours())};
  // Decided once for the time rows and the footer below, so that the three appear and disappear
  // together.
  const bool quietOn = settings::storedValue(settings::quietHoursSwitch(), *profile, state_.sending);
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

  // The handler captures the router itself through this reference, not the local name, so it stays
  // valid after render returns as long as the router lives.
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

// Sends one switch change. The profile is read at the time of the change, not captured when the
// row was built, because the state may have been replaced since.
engine::Task<void> NotificationSettingsScreen::change(const settings::NotificationSwitch* which,
                                                      bool position) {
  const BasicProfile* profile = state_.profile.valueOrNull();
  if (!profile) co_return;
  // The zone stays empty when the platform offers no time zone service. switchUpdate receives it
  // for every switch and decides whether the update needs it.
  std::string zone;
  if (std::shared_ptr<engine::platform::LocalTimeZone> local = container_.read(localTimeZoneProvider))
    zone = local->ianaName();
  // The update is built from *profile before the wait; the pointer must not be used after it,
  // since the save itself can replace the state.
  engine::Task<bool> saving = ref_.read(settings::profileSettingsProvider.notifier())
                                  .update(settings::switchUpdate(*which, position, *profile, zone));
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(saving));
  // Only the message is left to do here. The switch position comes from state_ at the next render,
  // so nothing is put back by hand.
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
}

engine::Task<void> NotificationSettingsScreen::pickTime(std::string key, std::string stored,
                                                        std::string title) {
  // An empty stored time reaches this point too, from a row that shows "not set", so
  // parseQuietTime has to give the picker a start time for it.
  const settings::QuietTime initial = settings::parseQuietTime(stored);
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<std::optional<widgets::TimeOfDay>> picking =
      widgets::showGlassTimePicker(modal, widgets::TimeOfDay{initial.hour, initial.minute}, title);
  const std::optional<widgets::TimeOfDay> picked = co_await std::move(picking);
  // Closing the picker without a choice sends nothing and leaves the stored time as it is.
  if (!picked) co_return;
  // Only the tapped key is sent. Picking 22:30 for the start passes hour 22 and minute 30 under
  // the start key, and the end time is not part of the update.
  engine::Task<bool> saving = ref_.read(settings::profileSettingsProvider.notifier())
                                  .update(settings::quietTimeUpdate(key, {picked->hour, picked->minute}));
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(saving));
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
}

}  // namespace velmora::settings
