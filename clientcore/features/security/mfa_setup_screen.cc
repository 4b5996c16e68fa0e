/*
 * Leads the user through turning on two-factor authentication: a QR code with its key, a check of
 * one code, then the backup codes. The flow lives in the notifier; follow() receives each new
 * MFASetupFlow, keeps it in flow_ and either rebuilds the column or only updates the code field
 * and its button. Clicks go to the notifier and come back as a new flow, so no handler changes the
 * step by itself. finish() ends the flow and hands the number of issued codes to the page that
 * opened this one.
 */
#include "clientcore/features/security/mfa_setup_screen.h"

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/qr_code_view.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/security/state/mfa_setup_notifier.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/mfa_dialogs.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

namespace {

using parts::ButtonKind;

// Side of the QR square, shared by the real code and its placeholder so that the layout does not
// jump when the code arrives.
constexpr int kQrSize = 200;

}  // namespace

MFASetupScreen::MFASetupScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsMfasetupscreenSetUpMfa(), "security.mfa-setup"),
      texts_(std::move(texts)),
      ref_(container),
      clipboard_(container.read(secretClipboardProvider)) {
  column().set_spacing(16);
  // Back goes through handleBack(), because it may mean a step back or a question instead of
  // leaving the page.
  setBackHandler([this] { engine::spawn(handleBack(), alive_, "mfa setup back"); });
  // Typing removes a standing code error. Testing for one first spares a state change on every
  // other keystroke.
  codeChanges_ = code_->changes().listen([this](const std::string&) {
    MFASetupNotifier& setup = ref_.read(mfaSetupProvider.notifier());
    if (setup.state().codeError()) setup.setCodeError(std::nullopt);
  });
  engine::watchWidget(ref_, mfaSetupProvider, GTK_WIDGET(gobj()),
                      [this](const MFASetupFlow& flow) { follow(flow); });
  show_all();
  startSetup();
}

// Also the retry of the error block, so a failed start can be repeated without reopening the page.
void MFASetupScreen::startSetup() { engine::spawn(start(), alive_, "mfa setup"); }

// A false result is taken as two-factor authentication being on already: the page says so and
// leaves. Progress and a start error are not handled here; they arrive through follow().
engine::Task<void> MFASetupScreen::start() {
  engine::Task<bool> starting = ref_.read(mfaSetupProvider.notifier()).start();
  if (co_await std::move(starting)) co_return;
  widgets::AppNotificationOverlay::show(*this, texts_->authErrorMfaAlreadyEnabled());
  leave();
}

// Separates changes of layout from changes within it. Shown holds the start error, the starting
// flag and the step, and only a difference there rebuilds the page. When a check begins, verifying
// turns true but Shown stays equal, so the button becomes busy in place; when the step goes from
// verify to backupCodes, the column is drawn anew. Rebuilding for every change would replace the
// field while the user is typing in it.
void MFASetupScreen::follow(const MFASetupFlow& flow) {
  // Stored first, because render() and the click handlers read flow_ and not the argument.
  flow_ = flow;
  const Shown shown{.failure = flow.startError(), .starting = flow.starting(), .step = flow.step()};
  if (shown_ != shown) {
    shown_ = shown;
    render();
    return;
  }
  // Both pointers are null except while the verify step is on screen, so in the other layouts
  // these updates do nothing.
  if (codeField_) {
    codeField_->setError(flow.codeError());
    codeField_->setEnabled(!flow.verifying());
  }
  if (verifyButton_) verifyButton_->setBusy(flow.verifying());
}

void MFASetupScreen::render() {
  clearColumn();
  // The widgets behind these pointers go with the cleared column. Left set, they would make the
  // next follow() reach for widgets that are no longer there; renderVerify() sets them again.
  codeField_ = nullptr;
  verifyButton_ = nullptr;
  const AppLocalizations& t = *texts_;
  // The step counts only when the start has neither failed nor is still running, so an error or
  // the placeholder takes precedence over it.
  if (flow_.startError()) {
    auto* block = Gtk::make_managed<widgets::RecoveryErrorView>(
        flow_.startError(), [this] { startSetup(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.mfaSetupStartFailed(),
                                      .fallbackMessage = t.commonConnectionErrorRetry()});
    column().pack_start(*block, Gtk::PACK_SHRINK);
  } else if (flow_.starting()) {
    auto* ghost = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.settingsMfasetupscreenScanQrCode(),
                                                                        theme::TextRole::titleLarge),
                      Gtk::PACK_SHRINK);
    ghost->pack_start(
        *Gtk::make_managed<widgets::PlaceholderParagraph>(
            t.settingsMfasetupscreenScanThisCodeWithYourAuthenti(), theme::TextRole::bodyMedium),
        Gtk::PACK_SHRINK);
    auto* square = Gtk::make_managed<widgets::SkeletonLine>(kQrSize, kQrSize, 12);
    square->set_halign(Gtk::ALIGN_CENTER);
    ghost->pack_start(*square, Gtk::PACK_SHRINK);
    auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*ghost);
    widgets::setAutomationId(*placeholder, "security.mfa-setup.loading");
    column().pack_start(*placeholder, Gtk::PACK_SHRINK);
  } else {
    switch (flow_.step()) {
      case MFASetupFlow::Step::qrCode:
        renderQrCode();
        break;
      case MFASetupFlow::Step::verify:
        renderVerify();
        break;
      case MFASetupFlow::Step::backupCodes:
        renderBackupCodes();
        break;
    }
  }
  column().show_all();
}

void MFASetupScreen::renderQrCode() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*parts::heading(t.settingsMfasetupscreenScanQrCode()), Gtk::PACK_SHRINK);
  box.pack_start(*parts::body(t.settingsMfasetupscreenScanThisCodeWithYourAuthenti(), true),
                 Gtk::PACK_SHRINK);
  // The QR code and the text block below offer the same setup in two forms, for those who can scan
  // and those who must type the key.
  auto* qr =
      Gtk::make_managed<widgets::QrCodeView>(flow_.provisioningUri(), t.mfaSetupQrSemantics(), kQrSize);
  widgets::setAutomationId(*qr, "security.mfa-setup.qr");
  box.pack_start(*qr, Gtk::PACK_SHRINK);
  box.pack_start(*parts::body(t.settingsMfasetupscreenOrEnterThisKeyManually(), true), Gtk::PACK_SHRINK);
  box.pack_start(*parts::monospaceBlock({flow_.secret()}, "security.mfa-setup.secret"), Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button* copy = parts::iconButton(t.mfaSetupCopyKeyButton(), parts::kCopyIcon, ButtonKind::outlined,
                                        "security.mfa-setup.copy-key");
  copy->signal_clicked().connect([this] {
    // The notice appears only for a copy that succeeded. Without a clipboard the click does
    // nothing.
    if (clipboard_ && clipboard_->copySecret(flow_.secret()))
      widgets::AppNotificationOverlay::show(*this, texts_->settingsMfasetupscreenSecretKeyCopiedToClipboard(),
                                            false, true);
  });
  Gtk::Button* next = parts::button(t.commonNext(), ButtonKind::filled, "security.mfa-setup.next");
  // Only asks the notifier to move on; the verify step is drawn when the new flow reaches
  // follow().
  next->signal_clicked().connect([this] { ref_.read(mfaSetupProvider.notifier()).next(); });
  actions->pack_start(*copy, Gtk::PACK_SHRINK);
  actions->pack_end(*next, Gtk::PACK_SHRINK);
  box.pack_start(*actions, Gtk::PACK_SHRINK);
}

void MFASetupScreen::renderVerify() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*parts::heading(t.settingsMfasetupscreenVerifySetup()), Gtk::PACK_SHRINK);
  box.pack_start(*parts::body(t.settingsMfasetupscreenEnterThe6DigitCodeFromYourAu(), true),
                 Gtk::PACK_SHRINK);
  // The field starts from the present flow, with its error and enabled state, and follow() keeps
  // both up to date afterwards. The controller is not created here, so digits typed before a step
  // back to the QR code are still there on return.
  codeField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{
          .label = t.settingsMfasetupscreenAuthenticationCode(),
          .controller = code_,
          .error = flow_.codeError(),
          .keyboardType = widgets::KeyboardType::number,
          .inputAction = widgets::InputAction::done,
          .autofillHints = {"oneTimeCode"},
          .enabled = !flow_.verifying(),
          .autofocus = true,
          .inputFormatters = {widgets::digitsOnlyFormatter(),
                              widgets::lengthLimitFormatter(kAuthenticatorCodeLength)},
          .onSubmitted = [this](const std::string&) { engine::spawn(verifyCode(), alive_, "mfa verify"); },
          .autocorrect = false,
          .suggestions = false});
  widgets::setAutomationId(codeField_->editable(), "security.mfa-setup.code");
  box.pack_start(*codeField_, Gtk::PACK_SHRINK);
  verifyButton_ = Gtk::make_managed<parts::BusyButton>(t.settingsMfasetupscreenVerifyEnable(),
                                                       ButtonKind::filled, "security.mfa-setup.verify");
  verifyButton_->set_halign(Gtk::ALIGN_END);
  verifyButton_->signal_clicked().connect([this] { engine::spawn(verifyCode(), alive_, "mfa verify"); });
  box.pack_start(*verifyButton_, Gtk::PACK_SHRINK);
  verifyButton_->show_all();
  // The button is new, so a check that is already running has to be shown on it here; follow()
  // updates it only on later changes.
  verifyButton_->setBusy(flow_.verifying());
}

void MFASetupScreen::renderBackupCodes() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*parts::heading(t.settingsMfasetupscreenMfaEnabled()), Gtk::PACK_SHRINK);
  box.pack_start(*parts::body(t.settingsMfasetupscreenSaveTheseBackupCodesInASafeP(), true),
                 Gtk::PACK_SHRINK);
  box.pack_start(*parts::backupCodeGrid(flow_.backupCodes(), "security.mfa-setup.codes"), Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button* copy = parts::iconButton(t.settingsMfasettingsscreenCopyAll(), parts::kCopyIcon,
                                        ButtonKind::outlined, "security.mfa-setup.copy-codes");
  copy->signal_clicked().connect([this] {
    // The codes are read from flow_ at the click, so the handler needs no copy of them.
    if (clipboard_) copyBackupCodes(*this, *texts_, *clipboard_, flow_.backupCodes());
  });
  Gtk::Button* saved =
      parts::button(t.settingsMfaSetupSavedCodes(), ButtonKind::filled, "security.mfa-setup.finish");
  // Ends the same way as a confirmed back, so the opening page receives the count in both cases.
  saved->signal_clicked().connect([this] { finish(); });
  actions->pack_start(*copy, Gtk::PACK_SHRINK);
  actions->pack_end(*saved, Gtk::PACK_SHRINK);
  box.pack_start(*actions, Gtk::PACK_SHRINK);
}

// Reached from Enter in the field and from the button alike, so the checks that guard a submission
// sit here and not in the handlers.
engine::Task<void> MFASetupScreen::verifyCode() {
  MFASetupNotifier& setup = ref_.read(mfaSetupProvider.notifier());
  // Drops a second attempt while a check is running, and an event that arrives after the flow has
  // left the verify step.
  if (setup.state().verifying() || setup.state().step() != MFASetupFlow::Step::verify) co_return;
  const std::string code = utils::trimmedCopy(code_->text());
  if (!isSixCharacterCode(code)) {
    // The error is put into the flow rather than on the field. follow() shows it from there, and
    // would overwrite one set directly on the field with the flow's own value at its next update.
    setup.setCodeError(texts_->settingsMfasetupscreenEnterA6DigitCode());
    co_return;
  }
  engine::Task<bool> check = setup.verify(code);
  engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(check));
  // A request that failed is told as a notice and leaves the typed code in place for another
  // attempt.
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    co_return;
  }
  // Only an accepted code is cleared. After a false result the text stays, so that it can be
  // corrected.
  if (outcome.value()) code_->clear();
}

// back() both decides and acts. For toQrCode the notifier has already dealt with the step, so
// nothing is left to do here; close leaves at once without a result; confirmLeave goes on to the
// question below.
engine::Task<void> MFASetupScreen::handleBack() {
  switch (ref_.read(mfaSetupProvider.notifier()).back()) {
    case MFASetupFlow::Back::close:
      leave();
      co_return;
    case MFASetupFlow::Back::toQrCode:
      co_return;
    case MFASetupFlow::Back::confirmLeave:
      break;
  }
  const AppLocalizations& t = *texts_;
  widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = t.mfaSetupLeaveTitle(),
                                .message = t.mfaSetupLeaveBody(),
                                .confirmLabel = t.mfaSetupLeaveButton()};
  const bool leaveNow = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  // Uses finish() and not leave(), so the opening page still learns how many codes were issued. If
  // the user declines, the page stays as it was.
  if (leaveNow) finish();
}

void MFASetupScreen::finish() {
  MFASetupNotifier& setup = ref_.read(mfaSetupProvider.notifier());
  setup.finish();
  // Read now, so the later callback does not depend on the provider's state. The cast matters:
  // setUp() on the settings page asks for an int, and a std::any holding another integer type
  // would not match.
  const int issued = static_cast<int>(setup.state().issuedCount());
  // The page may be gone before the callback runs. The weak token is tested first, so in that case
  // nothing is done through this.
  engine::AliveToken::Weak alive = alive_.weak();
  // The page is left after the current frame, not from within the click handler or coroutine that
  // called finish().
  engine::addPostFrameCallback([this, alive, issued] {
    if (!alive) return;
    BackNavigation::popOrGo(routeContext(), std::nullopt, std::any(issued));
  });
}

}  // namespace velmora::security
