/*
 * Shows the two-factor status in one of four layouts that render() picks from MFASettingsState: an
 * error block, a placeholder, the page for off or the page for on. The buttons start coroutine
 * members through one shared wrapper that drops clicks while a load runs. setUp() waits for the
 * result of the setup page, while regenerate() and disable() first ask for a proof of identity and
 * then spend it on one request to the notifier. The page never changes the layout itself; a new
 * state from the notifier does.
 */
#include "clientcore/features/security/mfa_settings_screen.h"

#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/security/state/mfa_settings_notifier.h"
#include "clientcore/features/security/widgets/mfa_dialogs.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

namespace {

using parts::ButtonKind;

}  // namespace

MFASettingsScreen::MFASettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                     engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsRowMfa(), "security.mfa"),
      texts_(std::move(texts)),
      ref_(container),
      clipboard_(container.read(secretClipboardProvider)) {
  column().set_spacing(16);
  // The watch stands before the first load starts, so the changes that load makes reach render().
  engine::watchWidget(ref_, mfaSettingsProvider, GTK_WIDGET(gobj()),
                      [this](const MFASettingsState& state) { render(state); });
  show_all();
  loadStatus();
}

// Built afresh for each dialog from the current root navigator, the shared texts and this page.
widgets::ModalContext MFASettingsScreen::modal() {
  return widgets::ModalContext{routeContext().router().rootNavigator(), texts_, *this};
}

// Serves both the opening of the page and the retry in the error block.
void MFASettingsScreen::loadStatus() {
  engine::spawn(ref_.read(mfaSettingsProvider.notifier()).load(), alive_, "mfa status");
}

void MFASettingsScreen::render(const MFASettingsState& state) {
  clearColumn();
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  // Tested before loaded: a first load that fails has an error but no status, and would otherwise
  // stay on the placeholder. An error also hides the actions, even when an earlier status is
  // known, until a retry clears it.
  if (state.error) {
    auto* block = Gtk::make_managed<widgets::RecoveryErrorView>(
        state.error, [this] { loadStatus(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.mfaStatusLoadFailed(),
                                      .fallbackMessage = t.commonConnectionErrorRetry()});
    box.pack_start(*block, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  // The test is on loaded, not loading. A reload over a known status therefore keeps the layout
  // and only disables the buttons.
  if (!state.loaded) {
    // The "off" layout under the settings shimmer, its bars following the real texts.
    auto* ghost = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.mfaSettingsStatusDisabled(),
                                                                        theme::TextRole::titleLarge),
                      Gtk::PACK_SHRINK);
    ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.mfaSettingsDescriptionDisabled(),
                                                                        theme::TextRole::bodyMedium),
                      Gtk::PACK_SHRINK);
    ghost->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(240, 40, 20), Gtk::PACK_SHRINK);
    auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*ghost);
    widgets::setAutomationId(*placeholder, "security.mfa.loading");
    box.pack_start(*placeholder, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  // Turns a member function into a click handler. The inner lambda copies the member pointer
  // because act is gone by the time of a click. It asks the provider for loading at the click
  // instead of using the state drawn here, so a click that arrives after a load has begun but
  // before the redraw is still dropped.
  auto act = [this](engine::Task<void> (MFASettingsScreen::*action)()) {
    return [this, action] {
      if (ref_.read(mfaSettingsProvider).loading) return;
      engine::spawn((this->*action)(), alive_, "mfa action");
    };
  };
  if (!state.enabled) {
    box.pack_start(*parts::heading(t.mfaSettingsStatusDisabled()), Gtk::PACK_SHRINK);
    box.pack_start(*parts::body(t.mfaSettingsDescriptionDisabled(), true), Gtk::PACK_SHRINK);
    Gtk::Button* setUp = parts::button(t.settingsMfasettingsscreenEnableTwoFactorAuthenticatio(),
                                       ButtonKind::filled, "security.mfa.setup");
    setUp->set_halign(Gtk::ALIGN_START);
    // The button is new on each render, so its sensitivity is set from the state every time and
    // needs no later update.
    setUp->set_sensitive(!state.loading);
    setUp->signal_clicked().connect(act(&MFASettingsScreen::setUp));
    box.pack_start(*setUp, Gtk::PACK_SHRINK);
  } else {
    box.pack_start(*parts::heading(t.settingsMfasetupscreenMfaEnabled()), Gtk::PACK_SHRINK);
    box.pack_start(*parts::body(t.mfaSettingsDescriptionEnabled(), true), Gtk::PACK_SHRINK);
    auto* codes = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.leading = parts::rowIcon(parts::kPasswordIcon),
                                       .title = t.settingsMfasettingsscreenBackupCodes(),
                                       .subtitle = t.mfaSettingsBackupCodesRemaining(state.codesLeft)});
    widgets::setAutomationId(*codes, "security.mfa.codes-left");
    // The grouped card takes a list of rows, so the single row is wrapped in a vector.
    box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{codes}),
                   Gtk::PACK_SHRINK);
    // The two buttons wrap onto two lines in a narrow window.
    auto* actions = Gtk::make_managed<widgets::WrapBox>(8, 8);
    Gtk::Button* renew =
        parts::button(t.mfaGetNewCodesButton(), ButtonKind::outlined, "security.mfa.regenerate");
    Gtk::Button* off = parts::button(t.settingsMfasettingsscreenDisableTwoFactorAuthenticati(),
                                     ButtonKind::outlined, "security.mfa.disable");
    // Neither change can be started while the status is being loaded, as the answer may alter
    // which of them applies.
    for (Gtk::Button* button : {renew, off}) button->set_sensitive(!state.loading);
    renew->signal_clicked().connect(act(&MFASettingsScreen::regenerate));
    off->signal_clicked().connect(act(&MFASettingsScreen::disable));
    actions->append(*renew);
    actions->append(*off);
    box.pack_start(*actions, Gtk::PACK_SHRINK);
  }
  box.show_all();
}

// Suspended for as long as the setup page is open. That page hands back an int, so 10 issued codes
// arrive as 10; leaving without a result gives an empty optional. setupEnded() is called in both
// cases.
engine::Task<void> MFASettingsScreen::setUp() {
  std::optional<int> issued =
      co_await PushForResult::pushForResult<int>(routeContext(), routes::settingsMfaSetup);
  ref_.read(mfaSettingsProvider.notifier()).setupEnded(issued);
}

// Asks, proves, sends, then shows the new codes. Each early return leaves the page usable, and the
// action can be started again from its button.
engine::Task<void> MFASettingsScreen::regenerate() {
  const AppLocalizations& t = *texts_;
  MFAChangeDialog dialog{.title = t.settingsMfasettingsscreenRegenerateBackupCodes(),
                         .message = t.settingsMfasettingsscreenThisWillInvalidateYourOldBac(),
                         .confirmLabel = t.mfaGetNewCodesButton()};
  const widgets::ModalContext context = modal();
  std::optional<MFAChangeProof> proof = co_await askForMFAChangeProof(context, std::move(dialog));
  // No proof means no request, so the old backup codes are not touched.
  if (!proof) co_return;
  // The proof is moved into this one request. Another attempt has to ask for a new one.
  engine::Task<std::vector<std::string>> renewal =
      ref_.read(mfaSettingsProvider.notifier()).regenerateBackupCodes(std::move(*proof));
  engine::JobOutcome<std::vector<std::string>> outcome = co_await engine::settle(std::move(renewal));
  // settle() delivers a failure as an outcome instead of letting it leave the coroutine, so it can
  // be shown here as a notice over the unchanged page.
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, t, outcome.error());
    co_return;
  }
  // Taken out only after a failure has been ruled out. The codes go to the dialog and are not kept
  // in a member of this page.
  const std::vector<std::string> codes = outcome.take();
  const widgets::ModalContext shown = modal();
  engine::spawn(showBackupCodesDialog(shown, codes, clipboard_), alive_, "backup codes");
}

// Follows the same steps as regenerate(), with a dialog marked as destructive and no result to
// show but a notice.
engine::Task<void> MFASettingsScreen::disable() {
  const AppLocalizations& t = *texts_;
  MFAChangeDialog dialog{.title = t.mfaDisableDialogTitle(),
                         .message = t.settingsMfasettingsscreenEnterYourPasswordToDisableMf(),
                         .confirmLabel = t.mfaTurnOffButton(),
                         .destructive = true};
  const widgets::ModalContext context = modal();
  std::optional<MFAChangeProof> proof = co_await askForMFAChangeProof(context, std::move(dialog));
  if (!proof) co_return;
  engine::Task<void> turningOff = ref_.read(mfaSettingsProvider.notifier()).disable(std::move(*proof));
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(turningOff));
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, t, outcome.error());
    co_return;
  }
  // Only tells the user. The switch to the layout for off comes through the watched state, not
  // from here.
  widgets::AppNotificationOverlay::show(*this, t.settingsMfasettingsscreenTwoFactorAuthenticationDisab(),
                                        false, true);
}

}  // namespace velmora::security
