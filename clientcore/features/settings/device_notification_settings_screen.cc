#include "clientcore/features/settings/device_notification_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/auth/api_client_provider.h"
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
#include "engine/http/http_error.h"

namespace velmora::settings {

namespace {

using widgets::Glyph;

Glyph platformGlyph(const std::string& platform) {
  if (platform == "ios" || platform == "android") return Glyph::deviceMobile;
  if (platform == "web") return Glyph::globe;
  if (platform == "macos" || platform == "windows" || platform == "linux") return Glyph::desktop;
  return Glyph::devices;
}

bool unauthorized(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    return http.statusCode() == 401;
  } catch (...) {
  }
  return false;
}

}  // namespace

DeviceNotificationSettingsScreen::DeviceNotificationSettingsScreen(
    std::shared_ptr<const AppLocalizations> texts, RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsDevicenotificationsettingsscreenDeviceNotifications(),
                   "settings.device-notifications", [this] { reload(); }),
      texts_(std::move(texts)),
      api_(container.read(apiClientProvider)) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  render();
  show_all();
  reload();
}

void DeviceNotificationSettingsScreen::reload() {
  if (!pending_.empty() || loading_) return;
  engine::spawn(load(), alive_, "device notifications");
}

void DeviceNotificationSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

engine::Task<void> DeviceNotificationSettingsScreen::load() {
  loading_ = true;
  if (!devices_) error_ = nullptr;
  renderSoon();
  engine::Task<nlohmann::json> asking = api_->listDevices();
  engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(asking));
  std::optional<std::vector<nlohmann::json>> listed;
  std::exception_ptr failure = answer.error();
  if (!failure) {
    try {
      listed = settings::listedDevices(answer.value());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  loading_ = false;
  if (listed) {
    devices_ = std::move(listed);
    error_ = nullptr;
  } else {
    error_ = unauthorized(failure) ? nullptr : failure;
  }
  renderSoon();
}

engine::Task<void> DeviceNotificationSettingsScreen::setMuted(std::size_t index, std::string deviceId,
                                                              bool muted) {
  if (!devices_ || loading_ || pending_.contains(deviceId) || index >= devices_->size()) co_return;
  pending_.insert(deviceId);
  (*devices_)[index]["device_muted"] = muted;
  renderSoon();
  engine::Task<void> sending = api_->updateDeviceNotifications(deviceId, muted);
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    if (devices_ && index < devices_->size()) (*devices_)[index]["device_muted"] = !muted;
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
  }
  pending_.erase(deviceId);
  renderSoon();
}

void DeviceNotificationSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  body_.set_spacing(16);
  auto errorView = [&] {
    return Gtk::make_managed<widgets::RecoveryErrorView>(
        error_, [this] { reload(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.deviceNotificationsLoadFailed()});
  };
  if (!devices_) {
    if (error_) {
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
  if (error_) body_.pack_start(*errorView(), Gtk::PACK_SHRINK);
  if (devices_->empty()) {
    if (!error_) {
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
  for (std::size_t i = 0; i < devices_->size(); ++i) {
    const nlohmann::json& device = (*devices_)[i];
    const std::string id = settings::textOf(device, "device_id");
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = platformGlyph(settings::textOf(device, "platform")),
               .title = settings::deviceTitle(t, device),
               .subtitle = settings::deviceSubtitle(t, device),
               .switchValue = !settings::flagOf(device, "device_muted"),
               .onSwitchChanged =
                   [this, i, id](bool on) { engine::spawn(setMuted(i, id, !on), alive_, "device mute"); },
               .enabled = !loading_ && !pending_.contains(id)});
    widgets::setAutomationId(row->target(), "settings.device-notifications." + id);
    rows.push_back(row);
  }
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  body_.show_all();
}

}  // namespace velmora::settings
