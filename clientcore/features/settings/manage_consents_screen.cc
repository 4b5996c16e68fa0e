/*
 * Lists the profile's consents as tiles and runs the two actions they offer, opening a document
 * and withdrawing the voice consent. The profile arrives in profile_ and the busy flag of the
 * voice sample work in withdrawing_; a change to either queues a rebuild of body_. The actions are
 * coroutines spawned from click handlers. They report their outcome as notifications and leave the
 * list alone, which changes only when the watched state does.
 */
#include "clientcore/features/settings/manage_consents_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>

#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/settings/state/consent_list_rules.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/state/voice_sample_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

ManageConsentsScreen::ManageConsentsScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowPrivacy(), "settings.consents"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      launcher_(container.read(urlLauncherProvider)) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  follow(ref_, settings::profileSettingsProvider, profile_, queuedRender_);
  // The flag mirrors the notifier's busy state and is not set by withdrawBiometric itself, so
  // other work that makes this notifier busy disables the withdraw button too.
  engine::watchWidget(ref_, settings::voiceSampleProvider, GTK_WIDGET(gobj()),
                      [this](const settings::VoiceSampleState& state) {
                        withdrawing_ = state.busy;
                        renderSoon();
                      });
  render();
  show_all();
}

void ManageConsentsScreen::renderSoon() {
  // Rebuilt from the main loop: the button that was pressed may be what changed the state.
  queuedRender_.request();
}

// Error and profile are tested separately, which gives four pages: error above the list when an
// older profile is still held, error alone without one, a skeleton when there is neither, and the
// plain list otherwise.
void ManageConsentsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  body_.set_spacing(12);
  // Points into profile_, so it is good for this pass only; handlers built below must not capture
  // it.
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (profile_.profile.hasError()) {
    body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         profile_.profile.error(),
                         [this] { ref_.read(settings::profileSettingsProvider.notifier()).reload(); }, t,
                         widgets::RecoveryErrorOptions{.errorTitle = t.manageConsentsLoadFailed()}),
                     Gtk::PACK_SHRINK);
  }
  if (!profile) {
    if (!profile_.profile.hasError()) {
      auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(5);
      widgets::setAutomationId(*skeleton, "settings.consents.loading");
      body_.pack_start(*skeleton, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }

  const std::vector<const settings::ConsentRow*> rows = settings::listedConsentRows(*profile);
  if (rows.empty()) {
    body_.pack_start(
        *Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{.title = t.manageConsentsEmpty()}),
        Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }
  const i18n::Locale locale = container_.read(i18n::effectiveLocaleProvider);
  const std::string tag = locale.tag();
  std::vector<Gtk::Widget*> tiles;
  for (const settings::ConsentRow* row : rows) {
    // The entry is taken for granted here: listedConsentRows must return only rows whose type has
    // an entry in profile->consents.
    const ConsentEntry& entry = profile->consents.at(std::string(row->type));
    // The row holds its label as a pointer to a member function of the texts, so one rule table
    // serves every language; the call here picks the wording of the current one.
    widgets::AppListTileOptions options{.title = (t.*(row->label))(),
                                        .subtitle = settings::consentSubtitle(t, *row, entry, tag)};
    // The address is worked out now, for the current locale, and copied into the handler. A row
    // without a document gets no tap handler.
    if (row->document) {
      const std::string url = LegalUrls::document(*row->document, locale, row->fragment);
      options.external = true;
      options.onTap = [this, url] { engine::spawn(openDocument(url), alive_, "legal document"); };
    }
    auto* tile = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
    widgets::setAutomationId(tile->target(), "settings.consents." + std::string(row->type));
    // The description repeats the subtitle before naming the document, so that the date and state
    // of the consent are still part of what is read out for the tile.
    if (row->documentName) {
      widgets::setAccessibleDescription(tile->target(),
                                        settings::consentSubtitle(t, *row, entry, tag) + ". " +
                                            t.legalConsentViewDocument((t.*(row->documentName))()));
    }
    // The button needs both conditions: a consent that can be withdrawn and one that is accepted
    // now. After a withdrawal the entry is no longer accepted, and the next render gives it a
    // plain tile.
    if (!row->withdrawable || !entry.isAccepted()) {
      tiles.push_back(tile);
      continue;
    }
    // Tile and button share one box so that the card receives them as a single entry, and its
    // dividers fall between consents instead of between a consent and its button.
    auto* withDraw = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    withDraw->pack_start(*tile, Gtk::PACK_SHRINK);
    auto* withdraw = Gtk::make_managed<Gtk::Button>();
    auto* withdrawLabel = Gtk::make_managed<Gtk::Label>(t.manageConsentsWithdraw());
    withdrawLabel->get_style_context()->add_class(std::string(theme::css::kDangerText));
    withdraw->add(*withdrawLabel);
    withdraw->get_style_context()->add_class(std::string(theme::css::kTextButton));
    withdraw->set_margin_bottom(8);
    withdraw->set_sensitive(!withdrawing_);
    widgets::setAutomationId(*withdraw, "settings.consents.withdraw");
    // The handler does not say which row it belongs to and runs the voice biometric withdrawal in
    // each case. The rule table must therefore mark no other consent as withdrawable, unless this
    // call learns to tell them apart.
    withdraw->signal_clicked().connect(
        [this] { engine::spawn(withdrawBiometric(), alive_, "withdraw consent"); });
    // Its label starts where the tile's texts start, 16 px inside the card.
    auto* holder = Gtk::make_managed<widgets::ColumnStartButton>(*withdraw);
    holder->set_margin_start(16);
    withDraw->pack_start(*holder, Gtk::PACK_SHRINK);
    tiles.push_back(withDraw);
  }
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(tiles, widgets::kDividerIndentPlain),
                   Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.manageConsentsMandatoryNote()),
                   Gtk::PACK_SHRINK);
  body_.show_all();
}

// Takes the address by value because the coroutine goes on after the click handler has returned. A
// missing launcher and a failed launch end the same way: opened stays false and the user is told.
engine::Task<void> ManageConsentsScreen::openDocument(std::string url) {
  bool opened = false;
  if (launcher_) {
    engine::Task<void> opening = launcher_->launch(std::move(url));
    opened = !(co_await engine::settle(std::move(opening))).failed();
  }
  if (!opened) widgets::showLinkFailureNotification(*this, *texts_);
}

engine::Task<void> ManageConsentsScreen::withdrawBiometric() {
  // Covers a click that arrives after the work began but before the queued render has disabled the
  // button.
  if (withdrawing_) co_return;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal, {.title = t.manageConsentsWithdrawDialogTitle(),
                                            .message = t.manageConsentsWithdrawDialogBody(),
                                            .confirmLabel = t.manageConsentsWithdraw(),
                                            .destructive = true});
  if (!co_await std::move(asking)) co_return;
  // Fetched only after the dialog has closed. The state may have been replaced while the question
  // was open, and a pointer taken before the wait could then be stale.
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (!profile) co_return;
  engine::Task<bool> withdrawing =
      ref_.read(settings::voiceSampleProvider.notifier()).withdrawBiometricConsent(*profile);
  // settle turns a failure into an outcome to test, so the error can be shown here instead of
  // leaving the coroutine.
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(withdrawing));
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, t, outcome.error());
    co_return;
  }
  // A false result is neither an error nor a withdrawal, so it passes without a notice.
  if (outcome.value()) widgets::AppNotificationOverlay::show(*this, t.manageConsentsWithdrawnNotice());
}

}  // namespace velmora::settings
