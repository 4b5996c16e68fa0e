/*
 * Builds the two dialogs around two-factor changes: one asks for the password and a code, the
 * other shows backup codes to save. The proof form keeps its input in two text controllers; each
 * edit runs follow(), which enables the confirm button, and submit() checks once more before
 * closing the dialog with the proof. Switching between authenticator and backup code rebuilds the
 * code field but leaves the password alone. Each dialog function hands over a builder that holds
 * its own copies of what it needs, then waits until the dialog closes.
 */
#include "clientcore/features/security/widgets/mfa_dialogs.h"

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "clientcore/features/security/widgets/security_parts.h"

namespace velmora::security {

namespace {

using parts::ButtonKind;

// The proof form; it lives as long as the dialog's content and closes the dialog with the proof.
class MFAChangeForm : public Gtk::Box {
 public:
  // The order matters at the end: buildCodeField() sets the label of switch_, and follow() uses
  // confirm_, so both buttons must exist before those calls.
  MFAChangeForm(std::shared_ptr<const AppLocalizations> texts, const MFAChangeDialog& dialog,
                engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), texts_(std::move(texts)), handle_(handle) {
    // Refers to the member, because the parameter of the same purpose has been moved from by now.
    const AppLocalizations& t = *texts_;
    widgets::setAutomationId(*this, "security.mfa.proof");
    pack_start(*parts::heading(dialog.title), Gtk::PACK_SHRINK);
    pack_start(*parts::body(dialog.message, true), Gtk::PACK_SHRINK);
    password_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.commonPassword(),
                                             .controller = passwordText_,
                                             .inputAction = widgets::InputAction::next,
                                             .autofillHints = {"password"},
                                             .password = true,
                                             .autofocus = true,
                                             .onChanged = [this](const std::string&) { follow(); }});
    widgets::setAutomationId(password_->editable(), "security.mfa.proof.password");
    pack_start(*password_, Gtk::PACK_SHRINK);
    // An empty box for now; it holds the place of the code field between the password and the
    // switch, so a rebuilt field lands in the same spot.
    pack_start(codeSlot_, Gtk::PACK_SHRINK);
    switch_ = parts::button("", ButtonKind::text, "security.mfa.proof.switch");
    switch_->set_halign(Gtk::ALIGN_START);
    switch_->signal_clicked().connect([this] {
      // The flag flips first, since both calls below read it. The text is cleared because the two
      // fields share one controller, and a half-typed code of one kind would otherwise turn up in
      // the other. follow() then disables the confirm button, as an empty code is never valid.
      backup_ = !backup_;
      codeText_->clear();
      buildCodeField();
      follow();
    });
    pack_start(*switch_, Gtk::PACK_SHRINK);

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    actions->set_halign(Gtk::ALIGN_END);
    Gtk::Button* cancel = widgets::dialogCancelButton(t.commonCancel());
    widgets::setAutomationId(*cancel, "security.mfa.proof.cancel");
    // Closes without a value, unlike submit(), which passes the proof.
    cancel->signal_clicked().connect([this] { handle_.close(); });
    confirm_ =
        parts::button(dialog.confirmLabel, dialog.destructive ? ButtonKind::destructive : ButtonKind::filled,
                      "security.mfa.proof.confirm");
    confirm_->signal_clicked().connect([this] { submit(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    actions->pack_start(*confirm_, Gtk::PACK_SHRINK);
    actions->set_margin_top(8);
    pack_start(*actions, Gtk::PACK_SHRINK);
    buildCodeField();
    follow();
    show_all();
  }

 private:
  // Replaces the code field rather than changing it, since label, helper, keyboard, hints and
  // formatters all depend on the kind of code. It runs once from the constructor and again on each
  // switch.
  void buildCodeField() {
    const AppLocalizations& t = *texts_;
    // Destroying the old field also takes it out of codeSlot_, so one code field is there at a
    // time. On the first run there is none. The pointer must not be used again until it is
    // assigned below.
    if (code_) gtk_widget_destroy(GTK_WIDGET(code_->gobj()));
    widgets::AppTextFieldOptions options{
        .label = backup_ ? t.authMfaBackupCodeField() : t.authMfaAuthenticatorField(),
        .controller = codeText_,
        .helper = backup_ ? t.authMfaSubtitleBackup() : t.authMfaSubtitleAuthenticator(),
        .keyboardType = backup_ ? widgets::KeyboardType::text : widgets::KeyboardType::number,
        .inputAction = widgets::InputAction::done,
        .capitalization = backup_ ? widgets::Capitalization::characters : widgets::Capitalization::none,
        .autofillHints = backup_ ? std::vector<std::string>{} : std::vector<std::string>{"oneTimeCode"},
        .onChanged = [this](const std::string&) { follow(); },
        .onSubmitted = [this](const std::string&) { submit(); },
        .autocorrect = false,
        .suggestions = false};
    // A backup code may hold letters, so only its length is limited to 8; an authenticator code is
    // cut to digits first and then to 6. The formatters shape the typing, while canSubmitProof
    // still decides.
    if (backup_) {
      options.inputFormatters = {widgets::lengthLimitFormatter(kBackupCodeLength)};
    } else {
      options.inputFormatters = {widgets::digitsOnlyFormatter(),
                                 widgets::lengthLimitFormatter(kAuthenticatorCodeLength)};
    }
    code_ = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    widgets::setAutomationId(code_->editable(), "security.mfa.proof.code");
    codeSlot_.pack_start(*code_, Gtk::PACK_SHRINK);
    // The constructor's show_all() reaches only the first field; one built by a later switch has
    // to be shown here.
    code_->show_all();
    // The button names the kind it leads to, not the one on screen.
    const std::string label = backup_ ? t.authMfaSwitchToAuthenticator() : t.authMfaSwitchToBackup();
    switch_->set_label(label);
    widgets::setAccessibleName(*switch_, label);
  }

  // Must run after each change to the password, the code or the kind of code, as all three decide
  // whether the proof can go out.
  void follow() {
    confirm_->set_sensitive(canSubmitProof(passwordText_->text(), codeText_->text(), backup_));
  }

  void submit() {
    // Submitting from the code field comes here without passing the confirm button, so its
    // disabled state does not cover this path.
    if (!canSubmitProof(passwordText_->text(), codeText_->text(), backup_)) return;
    handle_.close(makeProof(passwordText_->text(), codeText_->text(), backup_));
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  std::shared_ptr<widgets::TextController> passwordText_ = std::make_shared<widgets::TextController>();
  // Owned by the form and shared with the field, so it outlives each rebuilt code field.
  std::shared_ptr<widgets::TextController> codeText_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* password_ = nullptr;
  widgets::AppTextField* code_ = nullptr;
  Gtk::Box codeSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button* switch_ = nullptr;
  Gtk::Button* confirm_ = nullptr;
  bool backup_ = false;
};

}  // namespace

// One code per line with no line break at the end: "A1" and "B2" give "A1\nB2".
std::string joinedCodes(const std::vector<std::string>& codes) {
  std::string joined;
  for (const std::string& code : codes) {
    if (!joined.empty()) joined += '\n';
    joined += code;
  }
  return joined;
}

void copyBackupCodes(Gtk::Widget& from, const AppLocalizations& texts, SecretClipboard& clipboard,
                     const std::vector<std::string>& codes) {
  // The notice appears only when the clipboard reports that it took the text; otherwise nothing is
  // shown.
  if (clipboard.copySecret(joinedCodes(codes))) {
    widgets::AppNotificationOverlay::show(from, texts.settingsMfasettingsscreenBackupCodesCopiedToClipboard(),
                                          false, true);
  }
}

engine::Task<std::optional<MFAChangeProof>> askForMFAChangeProof(widgets::ModalContext context,
                                                                 MFAChangeDialog dialog) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  // The builder captures copies, so it does not depend on the variables of this coroutine, and the
  // title is still there for the options below.
  widgets::ModalContent content = [texts, dialog](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<MFAChangeForm>(texts, dialog, handle);
  };
  widgets::AppDialogOptions options{.accessibleTitle = dialog.title};
  co_return co_await widgets::showAppDialog<MFAChangeProof>(context, std::move(content), std::move(options));
}

engine::Task<void> showBackupCodesDialog(widgets::ModalContext context, std::vector<std::string> codes,
                                         std::shared_ptr<SecretClipboard> clipboard) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  widgets::ModalContent content = [texts, codes, clipboard](engine::DialogHandle handle) -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    widgets::setAutomationId(*box, "security.mfa.codes");
    box->pack_start(*parts::heading(t.settingsMfasettingsscreenBackupCodes()), Gtk::PACK_SHRINK);
    box->pack_start(*parts::body(t.settingsMfasettingsscreenSaveTheseCodesInASafePlaceEa(), true),
                    Gtk::PACK_SHRINK);
    box->pack_start(*parts::backupCodeGrid(codes, "security.mfa.codes.list"), Gtk::PACK_SHRINK);
    Gtk::Button* copy = parts::iconButton(t.settingsMfasettingsscreenCopyAll(), parts::kCopyIcon,
                                          ButtonKind::outlined, "security.mfa.codes.copy");
    // The raw button pointer is fine to capture, because the handler belongs to that button's own
    // signal. Copying leaves the dialog open, and with a null clipboard a click does nothing.
    copy->signal_clicked().connect([copy, texts, clipboard, codes] {
      if (clipboard) copyBackupCodes(*copy, *texts, *clipboard, codes);
    });
    Gtk::Button* saved =
        parts::button(t.settingsMfaSetupSavedCodes(), ButtonKind::filled, "security.mfa.codes.saved");
    // The value only ends the wait; the caller gets no result from it.
    saved->signal_clicked().connect([handle] { handle.close(true); });
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    actions->set_halign(Gtk::ALIGN_END);
    actions->pack_start(*copy, Gtk::PACK_SHRINK);
    actions->pack_start(*saved, Gtk::PACK_SHRINK);
    box->pack_start(*actions, Gtk::PACK_SHRINK);
    return box;
  };
  // Dismissing through the barrier is switched off, and within the content the saved button is the
  // only one that closes the dialog.
  widgets::AppDialogOptions options{.barrierDismissible = false,
                                    .accessibleTitle = texts->settingsMfasettingsscreenBackupCodes()};
  (void)co_await widgets::showAppDialog<bool>(context, std::move(content), std::move(options));
}

}  // namespace velmora::security
