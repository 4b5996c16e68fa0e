#pragma once

// DeviceRow: one signed-in device: its icon, its name, when it last signed in, and at the end "This device"
// for this desktop, "Inactive" for a device that is no longer signed in, or the remove button for any other
// device (a small spinner in its place, disabled, while that device is being removed).

#include <functional>

#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/security/state/signed_in_devices.h"

namespace velmora {

class DeviceRow : public widgets::AppListTile {
 public:
  DeviceRow(const AppLocalizations& texts, const SignedInDevice& device, bool removing,
            std::function<void()> onRemove);

  // The remove button, or null for a row without one.
  Gtk::Button* removeButton() const { return remove_; }

 private:
  static widgets::AppListTileOptions optionsFor(const AppLocalizations& texts, const SignedInDevice& device,
                                                bool removing, std::function<void()> onRemove,
                                                Gtk::Button*& remove);
  Gtk::Button* remove_ = nullptr;
};

// The row icon of a platform.
const char* deviceIconName(const std::string& platform);

}  // namespace velmora
