/*
 * Lists devices with a switch each for their notifications. reload() and setMuted() pass the work
 * to the provider's notifier, whose state comes back into state_ and queues a render; render()
 * then rebuilds the whole body from it. The list and an error can be present together, so a
 * failure need not take away the devices already shown.
 */
#include "clientcore/features/settings/device_notification_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/settings/state/device_notification_rules.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using widgets::Glyph;

// The match is exact and case-sensitive: "ios" gives the phone glyph, while "iOS", an empty string
// or an unknown platform falls through to the general one.
Glyph platformGlyph(const std::string& platform) {
  if (platform == "ios" || platform == "android") return Glyph::deviceMobile;
  if (platform == "web") return Glyph::globe;
  if (platform == "macos" || platform == "windows" || platform == "linux") return Glyph::desktop;
  return Glyph::devices;
}

}  // namespace

// The reload callback goes to the base class before ref_, state_ and alive_ are constructed. The
// base may store it but must not run it during its own construction.
DeviceNotificationSettingsScreen::DeviceNotificationSettingsScreen(
    std::shared_ptr<const AppLocalizations> texts, RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsDevicenotificationsettingsscreenDeviceNotifications(),
                   "settings.device-notifications", [this] { reload(); }),
      texts_(std::move(texts)),
      ref_(container) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  follow(ref_, settings::deviceNotificationsProvider, state_, queuedRender_);
  // Draws once from state_ so the page has content while the load started below is still running.
  render();
  show_all();
  reload();
}

// Nothing is awaited or reported here: the list and a load error are both drawn from state_. The
// retry and refresh actions in render() come through here as well.
void DeviceNotificationSettingsScreen::reload() {
  engine::spawn(ref_.read(settings::deviceNotificationsProvider.notifier()).load(), alive_,
                "device notifications");
}

void DeviceNotificationSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

// The id is taken by value because a render can destroy the row, and the handler holding its copy,
// while the request is still running. Only a failure is reported; the returned bool is not used.
engine::Task<void> DeviceNotificationSettingsScreen::setMuted(std::string deviceId, bool muted) {
  engine::Task<bool> sending =
      ref_.read(settings::deviceNotificationsProvider.notifier()).setMuted(std::move(deviceId), muted);
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
}

void DeviceNotificationSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  body_.set_spacing(16);
  // Built on demand, since only some of the branches below need the view and each use must have
  // its own widget.
  auto errorView = [&] {
    return Gtk::make_managed<widgets::RecoveryErrorView>(
        state_.error, [this] { reload(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.deviceNotificationsLoadFailed()});
  };
  // An unset list means none has been loaded and leads to the placeholder or the error; an empty
  // list is a real answer with no devices.
  const std::optional<std::vector<settings::NotifiedDevice>>& devices = state_.devices;
  if (!devices) {
    if (state_.error) {
      body_.pack_start(*errorView(), Gtk::PACK_SHRINK);
    } else {
      std::vector<Gtk::Widget*> rows;
      for (int i = 0; i < 2; ++i) {
        rows.push_back(Gtk::make_managed<widgets::PlaceholderListRow>(
            nullptr, true, Gtk::make_managed<widgets::PlaceholderSwitchSlot>()));
      }
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(
          *Gtk::make_managed<widgets::PlaceholderGroup>(rows));
      widgets::setAutomationId(*placeholder, "settings.device-notifications.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }
  // The error goes above a list that is still held: with three devices and a failed reload, the
  // page shows the error view and then the three rows.
  if (state_.error) body_.pack_start(*errorView(), Gtk::PACK_SHRINK);
  if (devices->empty()) {
    // With an error present, an empty list does not claim that there are no devices; the error
    // view stands alone.
    if (!state_.error) {
      body_.pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                           .icon = widgets::Glyph::bell,
                           .title = t.settingsDevicenotificationsettingsscreenNoDevicesFound(),
                           .message = t.deviceNotificationsEmptyBody(),
                           .actionLabel = t.deviceNotificationsRefresh(),
                           .onAction = [this] { reload(); }}),
                       Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }
  std::vector<Gtk::Widget*> rows;
  for (const settings::NotifiedDevice& device : *devices) {
    // Copied for the click handler, which outlives this loop and may run after state_.devices has
    // been replaced.
    const std::string id = device.deviceId;
    // The switch shows whether notifications are on, the opposite of muted, so the value is
    // inverted both ways: a muted device appears off, and switching it on calls setMuted(id,
    // false). A load disables every row, while a pending change disables only its own device,
    // leaving the others usable.
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = platformGlyph(device.platform),
               .title = settings::deviceTitle(t, device),
               .subtitle = settings::deviceSubtitle(t, device),
               .switchValue = !device.muted,
               .onSwitchChanged = [this,
                                   id](bool on) { engine::spawn(setMuted(id, !on), alive_, "device mute"); },
               .enabled = !state_.loading && !state_.pending.contains(id)});
    widgets::setAutomationId(row->target(), "settings.device-notifications." + id);
    rows.push_back(row);
  }
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  body_.show_all();
}

}  // namespace velmora::settings
