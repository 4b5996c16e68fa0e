/*
 * Builds the form for the second step of a sign-in and sends the typed code on. Two text
 * controllers hold the two kinds of code, and backup_ decides which one codeText() reads, so the
 * button state and the submit look at the same text. Edits run refresh(); verify() trims the text
 * and hands a coroutine to startSubmit(). What follows a right code is decided behind steps(), not
 * on this screen.
 */
#include "clientcore/features/auth/mfa_verification_screen.h"

#include <glibmm/ustring.h>

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"

namespace velmora::auth {
namespace {

// Limits typing only: verify() asks for no particular length, so a shorter backup code is still
// sent and left to the service to refuse.
constexpr std::size_t kBackupCodeLength = 8;

// Backup codes are shown in capitals as they are typed.
widgets::TextInputFormatter capitalsFormatter() {
  // Works on the whole new text, so a pasted "ab12cd34" becomes "AB12CD34" too. Uppercasing can
  // lengthen a text (ß becomes SS); the length limit is listed after this formatter.
  return [](const std::string&, const std::string& after) {
    return std::string(Glib::ustring(after).uppercase());
  };
}

}  // namespace

MFAVerificationScreen::MFAVerificationScreen(engine::Router& router, AuthScreenContext context,
                                             MfaRouteExtra challenge, std::optional<OAuthLinkRequest> link)
    : CodeEntryScreen(router, std::move(context)), challenge_(std::move(challenge)), link_(std::move(link)) {
  widgets::setAutomationId(*this, "auth.mfa");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.settingsRowMfa()), Gtk::PACK_SHRINK);
  subtitle_ = Gtk::make_managed<AuthBody>(texts_.authMfaSubtitleAuthenticator());
  form->pack_start(*subtitle_, Gtk::PACK_SHRINK);
  totpField_ = codeField(
      totp_, texts_.authMfaAuthenticatorField(), [this] { verify(); }, "mfa_totp");
  form->pack_start(*totpField_, Gtk::PACK_SHRINK);
  backupField_ = Gtk::make_managed<widgets::AppTextField>(
      context_.texts,
      widgets::AppTextFieldOptions{
          .label = texts_.authMfaBackupCodeField(),
          .controller = backupCode_,
          .keyboardType = widgets::KeyboardType::text,
          .inputAction = widgets::InputAction::done,
          .capitalization = widgets::Capitalization::characters,
          .inputFormatters = {capitalsFormatter(), widgets::lengthLimitFormatter(kBackupCodeLength)},
          .onSubmitted = [this](const std::string&) { verify(); },
          .prefixIcon = widgets::Glyph::lock,
          .autocorrect = false,
          .suggestions = false});
  widgets::setAutomationId(backupField_->editable(), "mfa_backup");
  // Keeps the field out of the show_all() at the end of the constructor, since the screen starts
  // in authenticator mode.
  backupField_->set_no_show_all(true);
  form->pack_start(*backupField_, Gtk::PACK_SHRINK);
  addSubmitButton(*form, texts_.commonVerify(), "auth.mfa.submit", [this] { verify(); });
  switch_ = textButton(texts_.authMfaSwitchToBackup(), "auth.mfa.switch", [this] { toggleMode(); });
  form->pack_start(*switch_, Gtk::PACK_SHRINK);
  placeForm(
      *form,
      [this] {
        // Leaving the second factor gives up the sign-in: a code on its way is not waited for.
        steps().cancel(this);
        router_.popOrGo(routes::login);
      },
      "auth.mfa.back");
  // refresh() dereferences switch_, so the listeners are attached only once the whole form is
  // built.
  totpChanges_ = totp_->changes().listen([this](const std::string&) { refresh(); });
  backupChanges_ = backupCode_->changes().listen([this](const std::string&) { refresh(); });
  show_all();
  refresh();
}

const std::string& MFAVerificationScreen::codeText() const {
  return backup_ ? backupCode_->text() : totp_->text();
}

void MFAVerificationScreen::refresh() {
  refreshButtons(!utils::trimmedCopy(codeText()).empty());
  switch_->set_sensitive(!submitting_);
}

void MFAVerificationScreen::toggleMode() {
  if (submitting_) return;
  // Flipped before the texts are cleared, so a refresh set off by the clearing already reads the
  // controller of the new mode.
  backup_ = !backup_;
  totp_->clear();
  backupCode_->clear();
  subtitle_->set_text(backup_ ? texts_.authMfaSubtitleBackup() : texts_.authMfaSubtitleAuthenticator());
  switch_->set_label(backup_ ? texts_.authMfaSwitchToAuthenticator() : texts_.authMfaSwitchToBackup());
  totpField_->set_visible(!backup_);
  backupField_->set_visible(backup_);
  if (backup_) {
    backupField_->show_all();
    backupField_->editable().grab_focus();
  } else {
    totpField_->field().editable().grab_focus();
  }
  refresh();
}

void MFAVerificationScreen::verify() {
  const std::string code = utils::trimmedCopy(codeText());
  // Enter in either field gets here without passing the button, so its disabled state alone would
  // not stop an empty or a second submit.
  if (submitting_ || code.empty()) return;
  startSubmit(runVerify(code, backup_), "second factor");
}

engine::Task<void> MFAVerificationScreen::runVerify(std::string code, bool backup) {
  // The token, e-mail and link are passed as copies, so the members are still there for another
  // attempt after a refused code. Nothing of the screen is touched after the await, so no alive
  // check is needed.
  co_await steps().verifySecondFactor(asker(), challenge_.challengeToken, std::move(code), backup,
                                      challenge_.email, link_);
}

}  // namespace velmora::auth
