#include "clientcore/features/security/mfa_setup_screen.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/api_error_notifications.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/qr_code_view.h"
#include "clientcore/core/widgets/recovery_error_view.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/mfa_dialogs.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/errors.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

using security_parts::ButtonKind;

constexpr std::string_view kLogger = "MFASetup";
constexpr int kQrSize = 200;

}  // namespace

MFASetupScreen::MFASetupScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->settingsMfasetupscreenSetUpMfa(), "security.mfa-setup"),
      texts_(std::move(texts)),
      auth_(container.read(authServiceProvider)),
      clipboard_(container.read(secretClipboardProvider)) {
  column().set_spacing(16);
  setBackHandler([this] { engine::spawn(handleBack(), alive_, "mfa setup back"); });
  codeChanges_ = code_->changes().listen([this](const std::string&) {
    if (!flow_.codeError()) return;
    flow_.setCodeError(std::nullopt);
    if (codeField_) codeField_->setError(std::nullopt);
  });
  show_all();
  startSetup();
}

void MFASetupScreen::startSetup() { engine::spawn(start(), alive_, "mfa setup"); }

engine::Task<void> MFASetupScreen::start() {
  starting_ = true;
  startError_ = nullptr;
  render();
  try {
    const MFASetupResponse setup = co_await auth_->mfaSetup();
    secret_ = setup.secret;
    provisioningUri_ = setup.provisioningUri;
    starting_ = false;
    render();
    co_return;
  } catch (const engine::CancelledError&) {
    throw;
  } catch (const AuthException& error) {
    devWarn("Failed to start MFA setup", kLogger, nullptr,
            engine::describeException(std::current_exception()));
    if (error.code() == "mfa_already_enabled") {
      widgets::AppNotificationOverlay::show(*this, texts_->authErrorMfaAlreadyEnabled());
      flow_.finish();
      leave();
      co_return;
    }
    startError_ = std::current_exception();
  } catch (...) {
    devWarn("Failed to start MFA setup", kLogger, nullptr,
            engine::describeException(std::current_exception()));
    startError_ = std::current_exception();
  }
  starting_ = false;
  render();
}

void MFASetupScreen::render() {
  clearColumn();
  codeField_ = nullptr;
  verifyButton_ = nullptr;
  const AppLocalizations& t = *texts_;
  if (startError_) {
    auto* block = Gtk::make_managed<widgets::RecoveryErrorView>(
        startError_, [this] { startSetup(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.mfaSetupStartFailed(),
                                      .fallbackMessage = t.commonConnectionErrorRetry()});
    column().pack_start(*block, Gtk::PACK_SHRINK);
  } else if (starting_) {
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
  box.pack_start(*security_parts::heading(t.settingsMfasetupscreenScanQrCode()), Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::body(t.settingsMfasetupscreenScanThisCodeWithYourAuthenti(), true),
                 Gtk::PACK_SHRINK);
  auto* qr = Gtk::make_managed<widgets::QrCodeView>(provisioningUri_, t.mfaSetupQrSemantics(), kQrSize);
  widgets::setAutomationId(*qr, "security.mfa-setup.qr");
  box.pack_start(*qr, Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::body(t.settingsMfasetupscreenOrEnterThisKeyManually(), true),
                 Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::monospaceBlock({secret_}, "security.mfa-setup.secret"), Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button* copy = security_parts::iconButton(t.mfaSetupCopyKeyButton(), security_parts::kCopyIcon,
                                                 ButtonKind::outlined, "security.mfa-setup.copy-key");
  copy->signal_clicked().connect([this] {
    if (clipboard_ && clipboard_->copySecret(secret_))
      widgets::AppNotificationOverlay::show(*this, texts_->settingsMfasetupscreenSecretKeyCopiedToClipboard(),
                                            false, true);
  });
  Gtk::Button* next = security_parts::button(t.commonNext(), ButtonKind::filled, "security.mfa-setup.next");
  next->signal_clicked().connect([this] {
    flow_.next();
    render();
  });
  actions->pack_start(*copy, Gtk::PACK_SHRINK);
  actions->pack_end(*next, Gtk::PACK_SHRINK);
  box.pack_start(*actions, Gtk::PACK_SHRINK);
}

void MFASetupScreen::renderVerify() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*security_parts::heading(t.settingsMfasetupscreenVerifySetup()), Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::body(t.settingsMfasetupscreenEnterThe6DigitCodeFromYourAu(), true),
                 Gtk::PACK_SHRINK);
  codeField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{
          .label = t.settingsMfasetupscreenAuthenticationCode(),
          .controller = code_,
          .error = flow_.codeError(),
          .keyboardType = widgets::KeyboardType::number,
          .inputAction = widgets::InputAction::done,
          .autofillHints = {"oneTimeCode"},
          .enabled = !verifying_,
          .autofocus = true,
          .inputFormatters = {widgets::digitsOnlyFormatter(),
                              widgets::lengthLimitFormatter(kAuthenticatorCodeLength)},
          .onSubmitted = [this](const std::string&) { engine::spawn(verifyCode(), alive_, "mfa verify"); },
          .autocorrect = false,
          .suggestions = false});
  widgets::setAutomationId(codeField_->editable(), "security.mfa-setup.code");
  box.pack_start(*codeField_, Gtk::PACK_SHRINK);
  verifyButton_ = Gtk::make_managed<security_parts::BusyButton>(
      t.settingsMfasetupscreenVerifyEnable(), ButtonKind::filled, "security.mfa-setup.verify");
  verifyButton_->set_halign(Gtk::ALIGN_END);
  verifyButton_->signal_clicked().connect([this] { engine::spawn(verifyCode(), alive_, "mfa verify"); });
  box.pack_start(*verifyButton_, Gtk::PACK_SHRINK);
  verifyButton_->show_all();
  verifyButton_->setBusy(verifying_);
}

void MFASetupScreen::renderBackupCodes() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*security_parts::heading(t.settingsMfasetupscreenMfaEnabled()), Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::body(t.settingsMfasetupscreenSaveTheseBackupCodesInASafeP(), true),
                 Gtk::PACK_SHRINK);
  box.pack_start(*security_parts::monospaceBlock(flow_.backupCodes(), "security.mfa-setup.codes"),
                 Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button* copy =
      security_parts::iconButton(t.settingsMfasettingsscreenCopyAll(), security_parts::kCopyIcon,
                                 ButtonKind::outlined, "security.mfa-setup.copy-codes");
  copy->signal_clicked().connect([this] {
    if (clipboard_) copyBackupCodes(*this, *texts_, *clipboard_, flow_.backupCodes());
  });
  Gtk::Button* saved =
      security_parts::button(t.settingsMfaSetupSavedCodes(), ButtonKind::filled, "security.mfa-setup.finish");
  saved->signal_clicked().connect([this] { finish(); });
  actions->pack_start(*copy, Gtk::PACK_SHRINK);
  actions->pack_end(*saved, Gtk::PACK_SHRINK);
  box.pack_start(*actions, Gtk::PACK_SHRINK);
}

engine::Task<void> MFASetupScreen::verifyCode() {
  if (verifying_ || flow_.step() != MFASetupFlow::Step::verify) co_return;
  const std::string code = trimCode(code_->text());
  if (!isSixCharacterCode(code)) {
    flow_.setCodeError(texts_->settingsMfasetupscreenEnterA6DigitCode());
    if (codeField_) codeField_->setError(flow_.codeError());
    co_return;
  }
  verifying_ = true;
  if (codeField_) codeField_->setEnabled(false);
  if (verifyButton_) verifyButton_->setBusy(true);
  engine::JobOutcome<std::vector<std::string>> outcome = co_await engine::settle(auth_->mfaVerifySetup(code));
  if (!outcome.failed()) flow_.verified(outcome.take());
  verifying_ = false;
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    if (codeField_) codeField_->setEnabled(true);
    if (verifyButton_) verifyButton_->setBusy(false);
    co_return;
  }
  code_->clear();
  render();
}

engine::Task<void> MFASetupScreen::handleBack() {
  switch (flow_.back()) {
    case MFASetupFlow::Back::close:
      leave();
      co_return;
    case MFASetupFlow::Back::toQrCode:
      render();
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
  if (leaveNow) finish();
}

void MFASetupScreen::finish() {
  flow_.finish();
  const int issued = static_cast<int>(flow_.issuedCount());
  engine::AliveToken::Weak alive = alive_.weak();
  engine::addPostFrameCallback([this, alive, issued] {
    if (!alive) return;
    BackNavigation::popOrGo(routeContext(), std::nullopt, std::any(issued));
  });
}

}  // namespace velmora
