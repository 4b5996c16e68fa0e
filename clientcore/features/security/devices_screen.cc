/*
 * Draws the signed-in devices from the state behind devicesProvider and turns clicks into calls on
 * its notifier; the page keeps no list of its own. A state change rebuilds the whole column
 * through render(), while a second subscription to the same provider compares the old state with
 * the new one to raise notices. Loads and the confirmation question are coroutines spawned with
 * alive_. A confirmed removal is only handed over to the notifier, and its outcome comes back
 * through that second subscription.
 */
#include "clientcore/features/security/devices_screen.h"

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
#include "clientcore/features/security/state/devices_notifier.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

// The base class is initialised before texts_, so *texts and texts-> are read before the pointer
// is moved into the member.
DevicesScreen::DevicesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsRowDevices(), "security.devices", [this] { reload(); }),
      texts_(std::move(texts)),
      container_(container) {
  column().set_spacing(16);
  GtkWidget* self = GTK_WIDGET(gobj());
  engine::watchWidget(ref_, devicesProvider, self, [this](const DevicesState&) { render(); });
  // A removal's outcome, told once, after the new list for one that landed.
  removals_ = container.listen(
      devicesProvider, [this](const std::optional<DevicesState>& before, const DevicesState& now) {
        // A notice comes from a difference between two states, not from a value, so a change that
        // leaves failed and removed alone says nothing. Without an earlier state there is nothing
        // to compare.
        if (!before) return;
        if (now.failed != before->failed) widgets::showApiErrorNotification(*this, *texts_, now.failure);
        if (now.removed != before->removed) {
          widgets::AppNotificationOverlay::show(
              *this, texts_->devicesDevicemanagementscreenDeviceRemovedSuccessfully(), false, true);
        }
      });
  show_all();
  // The first load starts once the watch and the listener are in place, so neither misses a change
  // it makes.
  reload();
}

void DevicesScreen::reload() {
  engine::spawn(ref_.read(devicesProvider.notifier()).load(), alive_, "devices");
}

void DevicesScreen::render() {
  clearColumn();
  const AppLocalizations& t = *texts_;
  // A copy, so the references taken from it below stay valid until the drawing is done.
  const DevicesState devices = ref_.read(devicesProvider);
  const DeviceListState& state = devices.list;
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
  // Does not exclude the list below: a failed reload shows this block above the last list, while a
  // failed first load has no list and shows the block alone.
  if (state.loadError) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       state.loadError, [this] { reload(); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.devicesLoadFailed(),
                                                     .fallbackMessage = t.commonConnectionErrorRetry()}),
                   Gtk::PACK_SHRINK);
  }
  // A list that is not there yet draws nothing here. An empty one still draws the usage line, then
  // the empty state.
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
        // The click handler needs its own copy of the id, because device points into the local
        // state, which is gone when render() returns.
        const std::string id = device.deviceId;
        auto* tile = Gtk::make_managed<widgets::DeviceListTile>(t, device, state.removalBusy(id), [this, id] {
          engine::spawn(remove(id), alive_, "remove device");
        });
        widgets::setAutomationId(*tile, "security.devices.row." + id);
        // A tile can come without a remove button, and then there is nothing to name.
        if (Gtk::Button* button = tile->removeButton())
          widgets::setAutomationId(*button, "security.devices.remove." + id);
        rows.push_back(tile);
      }
      box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    }
  }
  box.show_all();
}

// The id is taken by value because the coroutine still needs it after the dialog, long after the
// click handler has returned.
engine::Task<void> DevicesScreen::remove(std::string deviceId) {
  // Tested before the question, so a click on a row whose removal already runs opens no second
  // dialog.
  if (ref_.read(devicesProvider).list.removalBusy(deviceId)) co_return;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  const bool confirmed = co_await widgets::showRemoveDeviceDialog(context);
  if (!confirmed) co_return;
  // Nothing is awaited here: success and failure both reach the user through the listener set up
  // in the constructor.
  ref_.read(devicesProvider.notifier()).remove(std::move(deviceId));
}

}  // namespace velmora::security
