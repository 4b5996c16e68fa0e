#include "clientcore/features/security/devices_screen.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/api_error_notifications.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/device_list_tile.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/recovery_error_view.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

constexpr std::string_view kLogger = "DevicesScreen";

}  // namespace

DevicesScreen::DevicesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsRowDevices(), "security.devices", [this] { reload(); }),
      texts_(std::move(texts)),
      api_(container.read(apiClientProvider)) {
  column().set_spacing(16);
  show_all();
  reload();
}

void DevicesScreen::reload() { engine::spawn(load(), alive_, "devices"); }

engine::Task<void> DevicesScreen::load() {
  const int generation = ++generation_;
  loading_ = !devices_.has_value();
  error_ = nullptr;
  render();
  try {
    const nlohmann::json body = co_await api_->listDevices();
    DeviceList devices = DeviceList::fromJson(body);
    if (generation != generation_) co_return;
    devices_ = std::move(devices);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    if (generation != generation_) co_return;
    devWarn("Failed to load devices", kLogger, nullptr, engine::describeException(std::current_exception()));
    error_ = std::current_exception();
  }
  loading_ = false;
  render();
}

void DevicesScreen::render() {
  clearColumn();
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  if (loading_) {
    auto* ghost = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    auto* line = Gtk::make_managed<widgets::SkeletonLine>(120, 14);
    line->set_halign(Gtk::ALIGN_START);
    ghost->pack_start(*line, Gtk::PACK_SHRINK);
    ghost->pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(3), Gtk::PACK_SHRINK);
    widgets::setAutomationId(*ghost, "security.devices.loading");
    box.pack_start(*ghost, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  if (error_) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       error_, [this] { reload(); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.devicesLoadFailed(),
                                                     .fallbackMessage = t.commonConnectionErrorRetry()}),
                   Gtk::PACK_SHRINK);
  }
  if (devices_) {
    Gtk::Label* usage =
        security_parts::body(t.devicesScreenActiveCount(std::to_string(devices_->activeCount),
                                                        std::to_string(devices_->deviceLimit)),
                             true);
    widgets::setAutomationId(*usage, "security.devices.usage");
    box.pack_start(*usage, Gtk::PACK_SHRINK);
    if (devices_->devices.empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(
          widgets::EmptyStateOptions{.title = t.devicesDevicemanagementscreenNoDevicesFound()});
      box.pack_start(*empty, Gtk::PACK_SHRINK);
    } else {
      std::vector<Gtk::Widget*> rows;
      for (const DeviceInfo& device : devices_->devices) {
        const std::string id = device.deviceId;
        auto* tile = Gtk::make_managed<widgets::DeviceListTile>(
            t, device, removing_ == id, [this, id] { engine::spawn(remove(id), alive_, "remove device"); });
        widgets::setAutomationId(*tile, "security.devices.row." + id);
        if (Gtk::Button* button = tile->removeButton())
          widgets::setAutomationId(*button, "security.devices.remove." + id);
        rows.push_back(tile);
      }
      box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    }
  }
  box.show_all();
}

engine::Task<void> DevicesScreen::remove(std::string deviceId) {
  if (removing_) co_return;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  const bool confirmed = co_await widgets::showRemoveDeviceDialog(context);
  if (!confirmed) co_return;
  removing_ = deviceId;
  render();
  std::exception_ptr failure;
  try {
    (void)co_await api_->removeDevice(deviceId);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    devWarn("Failed to remove device", kLogger, nullptr, engine::describeException(failure));
    widgets::showApiErrorNotification(*this, t, failure);
    removing_.reset();
    render();
    co_return;
  }
  co_await load();
  removing_.reset();
  render();
  widgets::AppNotificationOverlay::show(*this, t.devicesDevicemanagementscreenDeviceRemovedSuccessfully(),
                                        false, true);
}

}  // namespace velmora
