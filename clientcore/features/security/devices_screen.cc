#include "clientcore/features/security/devices_screen.h"

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/device_list_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::security {

namespace {

constexpr std::string_view kLogger = "DevicesScreen";

}  // namespace

DevicesScreen::DevicesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsRowDevices(), "security.devices", [this] { reload(); }),
      texts_(std::move(texts)),
      api_(container.read(apiClientProvider)),
      list_(*api_, DeviceListLog{.name = std::string(kLogger), .level = LogLevel::warn},
            [this] { render(); }) {
  column().set_spacing(16);
  show_all();
  reload();
}

void DevicesScreen::reload() { engine::spawn(list_.load(), alive_, "devices"); }

void DevicesScreen::render() {
  clearColumn();
  const AppLocalizations& t = *texts_;
  const DeviceListState& state = list_.state();
  Gtk::Box& box = column();
  // A reload behind a list keeps the list on screen; only the first load shows the placeholder.
  if (state.loading && !state.devices) {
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
  if (state.loadError) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       state.loadError, [this] { reload(); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.devicesLoadFailed(),
                                                     .fallbackMessage = t.commonConnectionErrorRetry()}),
                   Gtk::PACK_SHRINK);
  }
  if (state.devices) {
    Gtk::Label* usage = parts::body(
        t.devicesScreenActiveCount(std::to_string(state.activeCount), std::to_string(state.deviceLimit)),
        true);
    widgets::setAutomationId(*usage, "security.devices.usage");
    box.pack_start(*usage, Gtk::PACK_SHRINK);
    if (state.devices->empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .icon = widgets::Glyph::devices, .title = t.devicesDevicemanagementscreenNoDevicesFound()});
      box.pack_start(*empty, Gtk::PACK_SHRINK);
    } else {
      std::vector<Gtk::Widget*> rows;
      for (const DeviceInfo& device : *state.devices) {
        const std::string id = device.deviceId;
        auto* tile = Gtk::make_managed<widgets::DeviceListTile>(t, device, state.removalBusy(id), [this, id] {
          engine::spawn(remove(id), alive_, "remove device");
        });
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
  if (list_.state().removalBusy(deviceId)) co_return;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  const bool confirmed = co_await widgets::showRemoveDeviceDialog(context);
  if (!confirmed) co_return;
  // Another removal runs: this one waits for it, its row busy meanwhile, and follows it.
  if (list_.state().removingId) {
    list_.queueRemoval(std::move(deviceId));
    co_return;
  }
  std::optional<std::string> next = std::move(deviceId);
  while (next) {
    co_await removeOne(*next);
    next = list_.takeQueuedRemoval();
  }
}

engine::Task<void> DevicesScreen::removeOne(std::string deviceId) {
  const AppLocalizations& t = *texts_;
  const engine::JobOutcome<void> removed = co_await engine::settle(list_.remove(deviceId));
  if (removed.failed()) {
    widgets::showApiErrorNotification(*this, t, removed.error());
    list_.clearRemoving();
    co_return;
  }
  // The row stays busy until the new list has replaced it; the notice comes after it.
  co_await list_.load();
  list_.clearRemoving();
  widgets::AppNotificationOverlay::show(*this, t.devicesDevicemanagementscreenDeviceRemovedSuccessfully(),
                                        false, true);
}

}  // namespace velmora::security
