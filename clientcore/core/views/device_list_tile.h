#pragma once

// DeviceListTile: the row of one signed-in device: its icon, its name, when it last signed in, and at the
// end a "This device" badge for this one, a remove button for another active one (a spinner while it is
// being removed) or an "Inactive" badge. showRemoveDeviceDialog asks before a device is removed. Shared by
// the device limit screen and the signed-in devices screen of the security settings.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <functional>

#include "clientcore/core/models/account/device_info.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::widgets {

class DeviceListTile : public Gtk::Box {
 public:
  DeviceListTile(const AppLocalizations& texts, DeviceInfo device, bool removing,
                 std::function<void()> onRemove,
                 std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  const DeviceInfo& device() const { return device_; }
  // The remove button of another active device, else null.
  Gtk::Button* removeButton() const { return remove_; }

 private:
  DeviceInfo device_;
  Gtk::Button* remove_ = nullptr;
};

// The "Last signed in ..." line: the date and time, with the year only when it is not the current one
// (both in the local time zone).
std::string lastLoginText(const AppLocalizations& texts, utils::UtcInstant lastLogin,
                          std::chrono::system_clock::time_point now);

// True only when the person confirms the removal.
engine::Task<bool> showRemoveDeviceDialog(const ModalContext& context);

}  // namespace velmora::widgets
