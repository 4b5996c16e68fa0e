/*
 * Lays out two fixed groups of navigation rows once, in the constructor, and afterwards changes
 * only the e-mail row. That row sits in emailSlot_, a box that holds its place in the first card
 * while the row inside is replaced. The watch on emailChangeAvailableProvider reduces each value
 * to yes or no and passes it to showEmailRow(), which rebuilds the row only when the answer
 * differs from the one shown.
 */
#include "clientcore/features/security/security_hub_screen.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

namespace {

// Builds one row that opens a page. The automation id goes on the tile's target() and not on the
// tile itself, as it does for the e-mail row.
widgets::AppListTile* entryRow(const AppLocalizations& texts, widgets::Glyph icon, const std::string& title,
                               const std::string& automationId, std::function<void()> onTap) {
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      texts,
      widgets::AppListTileOptions{
          .leading = parts::rowIcon(icon), .title = title, .chevron = true, .onTap = std::move(onTap)});
  widgets::setAutomationId(row->target(), automationId);
  return row;
}

}  // namespace

SecurityHubScreen::SecurityHubScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                     engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsSectionSecurity(), "security.hub"),
      texts_(std::move(texts)),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  engine::Router& router = context.router();
  // The returned handler outlives the constructor. Its location is a copy, and capturing router by
  // reference binds to the router itself, not to the local name, so the router has to outlive this
  // page's rows.
  auto push = [&router](RoutePath location) { return [&router, location] { router.push(location); }; };

  column().pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.securityHubSignInMethods()),
                      Gtk::PACK_SHRINK);
  emailSlot_.show();
  auto* signIn = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
      entryRow(t, parts::kPasswordIcon, t.settingsRowChangePassword(), "security.hub.password",
               push(routes::settingsChangePassword)),
      &emailSlot_,
      entryRow(t, parts::kTwoFactorIcon, t.settingsRowMfa(), "security.hub.mfa", push(routes::settingsMfa)),
  });
  column().pack_start(*signIn, Gtk::PACK_SHRINK);

  column().pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.securityHubAccessSection()),
                      Gtk::PACK_SHRINK);
  auto* access = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
      entryRow(t, parts::kDevicesIcon, t.settingsRowDevices(), "security.hub.devices",
               push(routes::settingsDevices)),
      entryRow(t, parts::kApiKeysIcon, t.settingsRowDeveloper(), "security.hub.developer",
               push(routes::settingsDeveloper)),
      entryRow(t, parts::kActivityIcon, t.securityHubViewActivity(), "security.hub.activity",
               push(routes::settingsSecurityActivity)),
  });
  column().pack_start(*access, Gtk::PACK_SHRINK);

  // Puts the unavailable form in place before the watch can report anything, so the slot is not
  // empty while the answer is pending and emailRow() is not null once the page is built.
  showEmailRow(false);
  engine::watchWidget(ref_, emailChangeAvailableProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<bool>& value) {
                        const bool* available = value.valueOrNull();
                        // A value counts only without an error: if a refresh fails while an
                        // earlier true is still held, hasError() makes the result false. With no
                        // value yet, available is null and the result is false too.
                        showEmailRow(!value.hasError() && available && *available);
                      });
  show_all();
}

// shownAvailable_ starts empty, which equals neither true nor false, so the first call always
// builds a row. After that, false followed by false returns at once and leaves the row alone,
// while false followed by true replaces it.
void SecurityHubScreen::showEmailRow(bool available) {
  if (shownAvailable_ == available) return;
  shownAvailable_ = available;
  // Destroying the managed tile also takes it out of the slot and deletes its C++ object.
  // emailRow_ dangles from here until it is assigned again below, so nothing in between may use
  // it. A pointer obtained earlier from emailRow() is stale after a change and has to be fetched
  // again.
  if (emailRow_) gtk_widget_destroy(GTK_WIDGET(emailRow_->gobj()));
  const AppLocalizations& t = *texts_;
  widgets::AppListTileOptions options{.leading = parts::rowIcon(parts::kEmailIcon),
                                      .title = t.settingsRowChangeEmail()};
  // Only the available form gets a tap handler and a chevron; the other gives the reason as its
  // subtitle.
  if (available) {
    options.chevron = true;
    engine::Router& router = routeContext().router();
    options.onTap = [&router] { router.push(routes::settingsChangeEmail); };
  } else {
    options.subtitle = t.authEmailChangeUnavailable();
  }
  emailRow_ = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
  widgets::setAutomationId(emailRow_->target(), "security.hub.email");
  emailSlot_.pack_start(*emailRow_, Gtk::PACK_SHRINK);
  emailRow_->show_all();
}

}  // namespace velmora::security
