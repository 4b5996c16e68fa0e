/*
 * Builds the list row of one device and, separately, the dialog that asks before a device is
 * removed. The constructor first picks the widget at the row's end from the device's state, then
 * hands it to an AppListTile with the icon, the name and the last sign-in. The row removes nothing
 * itself: a click on its button just calls onRemove, and the constructor does not open the dialog,
 * so asking first is up to the caller.
 */
#include "clientcore/core/views/device_list_tile.h"

#include <glib.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/provider_glyph.h"

namespace velmora::widgets {
namespace {

constexpr int kIconSize = 24;
// Shared by the trash glyph and the spinner that takes its place, so the button's content keeps
// its size during a removal.
constexpr int kRemoveIconSize = 20;

Gtk::Widget* deviceIcon(DeviceIconKind kind) {
  if (kind == DeviceIconKind::apple) return appProviderIcon(AppProvider::apple, kIconSize);
  // The fallback for a kind that none of the tests below matches. The apple kind has already
  // returned with a provider icon, so the styling below does not apply to it.
  Glyph glyph = Glyph::question;
  if (kind == DeviceIconKind::android) glyph = Glyph::deviceMobile;
  if (kind == DeviceIconKind::web) glyph = Glyph::globe;
  if (kind == DeviceIconKind::computer) glyph = Glyph::desktop;
  Gtk::Image* image = makeGlyph(glyph, kIconSize);
  image->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  hideFromAssistiveTechnology(*image);
  return image;
}

}  // namespace

std::string lastLoginText(const AppLocalizations& texts, utils::UtcInstant lastLogin,
                          std::chrono::system_clock::time_point now) {
  // Brings the instant to the clock's own duration, the type that now has as well. As now comes
  // from the caller, rows built with one value are measured against the same moment.
  const auto when = std::chrono::time_point_cast<std::chrono::system_clock::duration>(lastLogin);
  const i18n::FormatScope scope{.catalog = &texts};
  return texts.devicesDevicelisttileLastLogin(i18n::formatDateTimeOutsideThisYear(scope, when, now));
}

DeviceListTile::DeviceListTile(const AppLocalizations& texts, DeviceInfo device, bool removing,
                               std::function<void()> onRemove, std::chrono::system_clock::time_point now)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), device_(std::move(device)) {
  Gtk::Widget* trailing = nullptr;
  // Tested before removable(), so the device in use gets its badge and no remove button, whatever
  // removable() says. The body reads device_ throughout because the parameter was moved from in
  // the initialiser list.
  if (device_.isCurrent) {
    trailing = Gtk::make_managed<AppStatusBadge>(
        AppStatusBadgeOptions{.label = texts.devicesDevicelisttileThisDevice()});
  } else if (device_.removable()) {
    remove_ = Gtk::make_managed<Gtk::Button>();
    remove_->get_style_context()->add_class(std::string(theme::css::kIconButton));
    remove_->set_tooltip_text(texts.devicesDevicelisttileRemoveDeviceTooltip());
    setAccessibleName(*remove_, texts.devicesDevicelisttileRemoveDeviceTooltip());
    if (removing) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(kRemoveIconSize, kRemoveIconSize);
      spinner->start();
      remove_->add(*spinner);
      // During a removal the button is insensitive and has no click handler at all, so a second
      // click cannot start another one.
      remove_->set_sensitive(false);
    } else {
      remove_->add(*makeGlyph(Glyph::trash, kRemoveIconSize));
      // The handler owns the callback, which therefore lasts as long as the button's connection.
      // Calling an empty std::function would throw, hence the test inside.
      remove_->signal_clicked().connect([onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
      });
    }
    remove_->set_valign(Gtk::ALIGN_CENTER);
    trailing = remove_;
  } else {
    trailing = Gtk::make_managed<AppStatusBadge>(
        AppStatusBadgeOptions{.label = texts.devicesInactive(), .neutral = true});
  }
  // Stays empty for a device without a recorded sign-in, and the tile then gets no subtitle.
  std::optional<std::string> subtitle;
  if (device_.lastLogin) subtitle = lastLoginText(texts, *device_.lastLogin, now);
  auto* tile =
      Gtk::make_managed<AppListTile>(texts, AppListTileOptions{.leading = deviceIcon(device_.icon()),
                                                               .title = device_.displayName(texts),
                                                               .subtitle = subtitle,
                                                               .trailing = trailing,
                                                               .padding = Insets::symmetric(16, 12)});
  pack_start(*tile, Gtk::PACK_SHRINK);
  // The row's one node (named by the device, the last sign-in as its description, the badge's text or the
  // remove button as its child) carries the row's automation id.
  setAccessibleNode(*this, tile->target());
}

engine::Task<bool> showRemoveDeviceDialog(const ModalContext& context) {
  // The texts are borrowed from context, which the coroutine itself holds by reference, so the
  // caller must keep it alive until the answer is in.
  const AppLocalizations& texts = *context.texts;
  // The confirm button reuses the text of the row's remove button, so both name the action in the
  // same words.
  ConfirmDialog dialog{.title = texts.devicesDevicelisttileRemoveDevice(),
                       .message = texts.devicesDevicelisttileThisWillSignOutTheDeviceAndR(),
                       .confirmLabel = texts.devicesDevicelisttileRemoveDeviceTooltip(),
                       .destructive = true};
  co_return co_await showAppConfirmDialog(context, std::move(dialog));
}

}  // namespace velmora::widgets
