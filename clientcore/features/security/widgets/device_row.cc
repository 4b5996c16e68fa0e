/*
 * Builds the row of one device in a single step: optionsFor turns the record into tile options,
 * which go straight to the base class. The row does not follow later changes; a new state, such as
 * a removal starting, needs a new row. What stands at the end of the row depends first on whether
 * the device is the current one, then on whether it is active.
 */
#include "clientcore/features/security/widgets/device_row.h"

#include <gtkmm/button.h>
#include <gtkmm/spinner.h>

#include <ctime>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/features/security/widgets/security_parts.h"

namespace velmora {

namespace {

// Gives the year in the local time zone, counted from 1900 as std::tm does (2024 is 124). That is
// enough for comparing two years but not for showing one.
int localYear(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts.tm_year;
}

}  // namespace

const char* deviceIconName(const std::string& platform) {
  if (platform == "ios" || platform == "android") return "phone-symbolic";
  if (platform == "web") return "web-browser-symbolic";
  if (platform == "macos" || platform == "windows" || platform == "linux") return "computer-symbolic";
  // Also taken for an empty platform, which is how a missing one is read.
  return "dialog-question-symbolic";
}

DeviceRow::DeviceRow(const AppLocalizations& texts, const SignedInDevice& device, bool removing,
                     std::function<void()> onRemove)
    : widgets::AppListTile(texts, optionsFor(texts, device, removing, std::move(onRemove), remove_)) {
  // The device id makes the automation id differ from row to row.
  widgets::setAutomationId(*this, "security.devices.row." + device.deviceId);
}

// Static because it runs while the base class is still being built, when the row's own members
// cannot be used yet.
widgets::AppListTileOptions DeviceRow::optionsFor(const AppLocalizations& texts, const SignedInDevice& device,
                                                  bool removing, std::function<void()> onRemove,
                                                  Gtk::Button*& remove) {
  widgets::AppListTileOptions options{.leading = security_parts::rowIcon(deviceIconName(device.platform)),
                                      .title = device.displayName(texts)};
  // A device without a known sign-in time has no subtitle at all.
  if (device.lastLogin) {
    const i18n::FormatScope scope{.catalog = &texts};
    // The year is shown only when it differs from the current local one: a sign-in of 30 December
    // gets its year when seen on 2 January, one of 1 January does not.
    const bool withYear = localYear(*device.lastLogin) != localYear(std::chrono::system_clock::now());
    options.subtitle =
        texts.devicesDevicelisttileLastLogin(i18n::formatDateTime(scope, *device.lastLogin, withYear));
  }
  // Tested before the active flag, so the current device gets its own badge even if the service
  // lists it as inactive.
  if (device.isCurrent) {
    options.trailing = Gtk::make_managed<widgets::AppStatusBadge>(
        widgets::AppStatusBadgeOptions{.label = texts.devicesDevicelisttileThisDevice()});
  } else if (!device.active) {
    options.trailing = Gtk::make_managed<widgets::AppStatusBadge>(
        widgets::AppStatusBadgeOptions{.label = texts.devicesInactive(), .neutral = true});
  } else {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class(std::string(theme::css::kIconButton));
    button->set_tooltip_text(texts.devicesDevicelisttileRemoveDeviceTooltip());
    // The button holds just an icon or a spinner, so it has no text of its own for a screen
    // reader.
    widgets::setAccessibleName(*button, texts.devicesDevicelisttileRemoveDeviceTooltip());
    widgets::setAutomationId(*button, "security.devices.remove." + device.deviceId);
    // While removing, the button keeps its place and automation id but is insensitive, and
    // onRemove is not connected, so a second request cannot start from this row.
    if (removing) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(20, 20);
      spinner->start();
      button->add(*spinner);
      button->set_sensitive(false);
    } else {
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
      icon->set_pixel_size(20);
      button->add(*icon);
      button->signal_clicked().connect(std::move(onRemove));
    }
    options.trailing = button;
    remove = button;
  }
  return options;
}

}  // namespace velmora
