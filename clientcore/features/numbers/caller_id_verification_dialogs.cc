/*
 * Builds two modal forms that prove a phone number by a code: a bottom sheet that adds a number in
 * two steps, and a dialog that verifies a number already given. The show functions at the end open
 * them and await the value passed to the DialogHandle; closing without one gives false or an empty
 * optional. Each form runs its requests through the notifier of registeredNumberWritesProvider in
 * spawned coroutines, settles the outcome and then either shows an error in place or closes. A
 * form marks itself busy before such a request and ends that state when the request fails, so the
 * user can try again.
 */
#include "clientcore/features/numbers/caller_id_verification_dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <memory>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/state/caller_id_verification_rules.h"
#include "clientcore/features/numbers/state/registered_number_writes.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::numbers {

namespace {

namespace css = theme::css;

// The inline error of a failed request: nothing for a 401, else the public message.
std::optional<std::string> inlineError(const std::exception_ptr& error, const AppLocalizations& texts) {
  // With a 401 the callers still end their busy state and clear the old error, but show no text.
  if (engine::http::hasHttpStatus(error, 401)) return std::nullopt;
  return getPublicErrorMessage(error, texts);
}

// The sheet and the dialog both take their code field from here, so the length limit and the digit
// filter are the same in both; only the submit action differs.
widgets::AppTextFieldOptions codeFieldOptions(const AppLocalizations& t,
                                              std::function<void(const std::string&)> submit) {
  return {.label = t.profileNumbersCodeLabel(),
          .hint = t.profileScreenVerificationCodeHint(),
          .keyboardType = widgets::KeyboardType::number,
          .inputAction = widgets::InputAction::done,
          .autofillHints = {"oneTimeCode"},
          .inputFormatters = {widgets::digitsOnlyFormatter(),
                              widgets::lengthLimitFormatter(kVerificationCodeLength)},
          .onSubmitted = std::move(submit)};
}

// A button that shows a progress ring in place of its label while its request runs. The ring is made
// when it is needed and goes with the label's return, so that nothing of it outlives the dialog.
class RingButton : public Gtk::Button {
 public:
  // The accessible name is set apart from the label, because the label widget is gone while the
  // ring shows.
  RingButton(std::string label, std::string_view style, int ringSize)
      : label_(std::move(label)), ringSize_(ringSize) {
    get_style_context()->add_class(std::string(style));
    set_label(label_);
    widgets::setAccessibleName(*this, label_);
  }
  void setLabelText(std::string label) {
    // While the button is busy only the stored text and the accessible name change; the new text
    // appears when setBusy(false) puts the label back.
    label_ = std::move(label);
    widgets::setAccessibleName(*this, label_);
    if (!busy_) set_label(label_);
  }
  // Swaps only the content. Making the button insensitive is left to the callers, which do it
  // together with this call.
  void setBusy(bool busy) {
    // A repeated call with the same state must not replace a ring that is already turning.
    if (busy == busy_) return;
    busy_ = busy;
    // A GTK button holds one child, so the label has to go before the ring can be added, and the
    // ring before the label returns.
    if (get_child()) remove();
    if (busy) {
      Gtk::Spinner* ring = widgets::makeProgressRing(ringSize_);
      add(*ring);
      ring->show();
    } else {
      set_label(label_);
    }
  }
  bool busy() const { return busy_; }

 private:
  std::string label_;
  int ringSize_;
  bool busy_ = false;
};

// Content of the add-number sheet. Both steps are built at once and codeSent_ selects the visible
// one: submit() sends a code in the entry step and adds the number in the code step. The error
// line and the main button serve both steps.
class AddNumberSheet : public Gtk::Box {
 public:
  AddNumberSheet(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle,
                 engine::ProviderContainer& container, const Country& initial)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(std::move(texts)),
        handle_(handle),
        container_(container),
        country_(initial) {
    const AppLocalizations& t = *texts_;
    widgets::setAutomationId(*this, "numbers.add.sheet");
    // In line with the sheet's title.
    set_margin_start(20);
    set_margin_end(20);
    set_margin_bottom(8);
    // Entry step.
    entrySubtitle_ = widgets::makeDomainLabel(t.profileAddPhoneSubtitle(), theme::TextRole::bodyMedium,
                                              css::kTextSecondary);
    entry_.pack_start(*entrySubtitle_, Gtk::PACK_SHRINK);
    label_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.profileScreenContactLabelHint(),
                                             .hint = t.profileProfilescreenEGMobileWorkHome(),
                                             .inputAction = widgets::InputAction::next,
                                             .capitalization = widgets::Capitalization::words,
                                             .autofocus = true});
    // A default the user may overwrite; addNumber() sends whatever the field holds at that time.
    label_->controller().setText(t.profileAddPhoneDefaultLabel());
    widgets::setAutomationId(*label_, "numbers.add.label");
    entry_.pack_start(*label_, Gtk::PACK_SHRINK);
    auto* countryLabel = widgets::makeDomainLabel(t.profileScreenContactCountryLabel(),
                                                  theme::TextRole::labelMedium, css::kTextSecondary);
    entry_.pack_start(*countryLabel, Gtk::PACK_SHRINK);
    // Each row has the country code as its id, which the change handler below uses to find the
    // country again. The dialling code is isolated so that it keeps its left-to-right order inside
    // right-to-left text.
    for (const Country& offered : addNumberCountries()) {
      countries_.append(offered.code, offered.flag + " " +
                                          t.profileScreenCountryWithDialCode(
                                              countryName(t, offered.code),
                                              PhoneNumberService::ltrIsolate(offered.diallingCode)));
    }
    // Selected before the handler is connected, so the handler does not run during construction;
    // phoneRow() writes the first dial code itself. A code that is not in the list selects no row,
    // and country_ keeps its initial value.
    countries_.set_active_id(country_.code);
    widgets::setAutomationId(countries_, "numbers.add.country");
    widgets::setAccessibleName(countries_, t.profileScreenContactCountryLabel());
    countries_.signal_changed().connect([this] {
      // If no row matches the active id, country_ stays as it was. The choice counts twice later:
      // its dialling code goes into the number in sendCode(), and its country code is sent by
      // addNumber().
      for (const Country& offered : addNumberCountries()) {
        if (offered.code == countries_.get_active_id()) country_ = offered;
      }
      dialCode_.set_text(dialCodeText());
    });
    entry_.pack_start(countries_, Gtk::PACK_SHRINK);
    entry_.pack_start(phoneRow(), Gtk::PACK_SHRINK);
    pack_start(entry_, Gtk::PACK_SHRINK);
    // Code step.
    codeSubtitle_ = widgets::makeDomainLabel("", theme::TextRole::bodyMedium, css::kTextSecondary);
    codeSubtitle_->set_margin_bottom(12);
    code_.pack_start(*codeSubtitle_, Gtk::PACK_SHRINK);
    // Enter in the code field takes the same path as the main button, including the busy check in
    // submit().
    codeField_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, codeFieldOptions(t, [this](const std::string&) { submit(); }));
    widgets::setAutomationId(*codeField_, "numbers.add.code");
    code_.pack_start(*codeField_, Gtk::PACK_SHRINK);
    // The code step stays hidden until a code is sent; its own parts are shown already, so that showing
    // the step shows them (show_all stops at a widget that opts out of it).
    codeSubtitle_->show();
    codeField_->show_all();
    code_.set_no_show_all(true);
    pack_start(code_, Gtk::PACK_SHRINK);
    // Both steps.
    error_ = widgets::makeDomainLabel("", theme::TextRole::bodySmall, css::kDangerText);
    widgets::markLiveRegion(*error_);
    widgets::setAutomationId(*error_, "numbers.add.error");
    // Keeps the show_all() at the end of the constructor from showing an empty error line;
    // setError() makes it visible when there is a text.
    error_->set_no_show_all(true);
    pack_start(*error_, Gtk::PACK_SHRINK);
    primary_ = Gtk::make_managed<RingButton>(t.profileNumbersSendCode(), css::kFilledButton, 20);
    widgets::setAutomationId(*primary_, "numbers.add.submit");
    // The button is connected once for both steps. showStep() changes its text, and submit() picks
    // the request.
    primary_->signal_clicked().connect([this] { submit(); });
    pack_start(*primary_, Gtk::PACK_SHRINK);
    change_ = Gtk::make_managed<Gtk::Button>(t.profileProfilescreenChangePhoneNumber());
    change_->get_style_context()->add_class(std::string(css::kTextButton));
    widgets::setAutomationId(*change_, "numbers.add.change");
    change_->set_no_show_all(true);
    change_->signal_clicked().connect([this] { useDifferentNumber(); });
    pack_start(*change_, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Text for the dial code label after a change of country. In a right-to-left widget the prefix
  // is isolated, so that its sign and digits keep their order.
  std::string dialCodeText() const {
    const std::string prefix = texts_->profileScreenPhoneDialCodePrefix(country_.diallingCode);
    return get_direction() == Gtk::TEXT_DIR_RTL ? PhoneNumberService::ltrIsolate(prefix) : prefix;
  }

  // Builds the dial code and number field side by side and sets phone_, so it must run before any
  // method that uses that field.
  Gtk::Widget& phoneRow() {
    const AppLocalizations& t = *texts_;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // With the direction fixed, the packing order below is the order on screen from left to right,
    // whatever the language. Otherwise GTK would mirror the row in a right-to-left screen and undo
    // the choice made there.
    row->set_direction(Gtk::TEXT_DIR_LTR);
    phone_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.profileNumbersPhoneLabel(),
                                             .keyboardType = widgets::KeyboardType::phone,
                                             .inputAction = widgets::InputAction::done,
                                             .autofillHints = {"telephoneNumberNational"},
                                             .onSubmitted = [this](const std::string&) { submit(); }});
    phone_->set_direction(Gtk::TEXT_DIR_LTR);
    widgets::setAutomationId(*phone_, "numbers.add.phone");
    theme::applyTextRole(dialCode_, theme::TextRole::bodyLarge);
    dialCode_.get_style_context()->add_class(std::string(css::kTextSecondary));
    // On the line of the typed number, below the field's label.
    dialCode_.set_valign(Gtk::ALIGN_END);
    dialCode_.set_margin_bottom(14);
    // The dial code leads the number; in a right-to-left screen it follows it, still read left to right.
    const bool rtl = get_default_direction() == Gtk::TEXT_DIR_RTL;
    dialCode_.set_text(
        rtl ? PhoneNumberService::ltrIsolate(t.profileScreenPhoneDialCodePrefix(country_.diallingCode))
            : t.profileScreenPhoneDialCodePrefix(country_.diallingCode));
    if (!rtl) row->pack_start(dialCode_, Gtk::PACK_SHRINK);
    row->pack_start(*phone_, Gtk::PACK_EXPAND_WIDGET);
    if (rtl) row->pack_start(dialCode_, Gtk::PACK_SHRINK);
    return *row;
  }

  // Brings the widgets in line with codeSent_. Set codeSent_ first, and phoneE164_ too when moving
  // to the code step, because the subtitle names that number. The constructor does not call this:
  // its hidden parts and first button text already match the entry step.
  void showStep() {
    const AppLocalizations& t = *texts_;
    entry_.set_visible(!codeSent_);
    code_.set_visible(codeSent_);
    change_->set_visible(codeSent_);
    primary_->setLabelText(codeSent_ ? t.profileAddPhoneVerifyAdd() : t.profileNumbersSendCode());
    if (codeSent_) {
      codeSubtitle_->set_text(
          t.profileAddPhoneCodeStepSubtitle(PhoneNumberService::formatForDisplayLtr(phoneE164_)));
      codeField_->editable().grab_focus();
    } else {
      phone_->editable().grab_focus();
    }
  }

  // An empty optional both clears the text and hides the line, so no gap is left in the layout.
  void setError(std::optional<std::string> error) {
    error_->set_text(error.value_or(""));
    error_->set_visible(error.has_value());
  }

  // The flag is needed besides the insensitive button, because Enter in the phone or code field
  // calls submit() without the button.
  void setBusy(bool busy) {
    busy_ = busy;
    primary_->setBusy(busy);
    primary_->set_sensitive(!busy);
  }

  // Goes back to the entry step with an empty number and code, while label and country stay. The
  // old phoneE164_ may remain, since sendCode() replaces it before the code step is shown again.
  void useDifferentNumber() {
    codeSent_ = false;
    codeField_->controller().setText("");
    phone_->controller().setText("");
    setError(std::nullopt);
    showStep();
  }

  void submit() {
    if (busy_) return;
    setBusy(true);
    setError(std::nullopt);
    // codeSent_ is read once, here, so the step shown at the time of the click decides which
    // request runs.
    engine::spawn(codeSent_ ? addNumber() : sendCode(), alive_, "add number");
  }

  engine::Task<void> sendCode() {
    // The number is built once, before the wait. The same value is sent, stored and later added,
    // so an edit to the field during the request cannot part the number from its code.
    const std::string phone = addNumberPhone(phone_->text(), country_.diallingCode);
    engine::Task<void> sending = container_.read(registeredNumberWritesProvider.notifier()).sendCode(phone);
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(sending));
    setBusy(false);
    if (outcome.failed()) {
      // The sheet stays in the entry step with the typed number untouched, ready for another try.
      setError(inlineError(outcome.error(), *texts_));
      co_return;
    }
    // Stored before showStep(), which formats it for the subtitle. The field is also set to the
    // full number that was used.
    phoneE164_ = phone;
    phone_->controller().setText(phone);
    codeSent_ = true;
    showStep();
  }

  // Adds the number the code was sent to, taken from phoneE164_ and not from the hidden phone
  // field.
  engine::Task<void> addNumber() {
    engine::Task<void> adding = container_.read(registeredNumberWritesProvider.notifier())
                                    .add(codeField_->text(), country_.code, label_->text(), phoneE164_);
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(adding));
    if (outcome.failed()) {
      // codeSent_ stays true, so the code can be corrected and sent again without asking for a new
      // one.
      setBusy(false);
      setError(inlineError(outcome.error(), *texts_));
      co_return;
    }
    handle_.close(true);
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  engine::ProviderContainer& container_;
  Country country_;
  // The number the last successful sendCode() used; empty until then.
  std::string phoneE164_;
  bool codeSent_ = false;
  bool busy_ = false;
  Gtk::Box entry_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box code_{Gtk::ORIENTATION_VERTICAL, 0};
  // The widgets behind these pointers are managed: their GTK containers own them, and this class
  // must not delete them.
  Gtk::Label* entrySubtitle_ = nullptr;
  Gtk::Label* codeSubtitle_ = nullptr;
  widgets::AppTextField* label_ = nullptr;
  widgets::AppTextField* phone_ = nullptr;
  widgets::AppTextField* codeField_ = nullptr;
  Gtk::ComboBoxText countries_;
  Gtk::Label dialCode_;
  Gtk::Label* error_ = nullptr;
  RingButton* primary_ = nullptr;
  Gtk::Button* change_ = nullptr;
  // Declared last, so it is destroyed first, while the other members still exist.
  engine::AliveToken alive_;
};

// Content of the verification dialog for one fixed number. Verifying and resending are separate
// requests with separate buttons and busy states. Errors of both appear at the code field, while
// info_ only reports a new code.
class VerificationCodeDialog : public Gtk::Box {
 public:
  VerificationCodeDialog(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle,
                         engine::ProviderContainer& container, std::string number)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(std::move(texts)),
        handle_(handle),
        container_(container),
        number_(std::move(number)) {
    const AppLocalizations& t = *texts_;
    set_border_width(24);
    widgets::setAutomationId(*this, "numbers.verify.dialog");
    auto* title = widgets::makeDomainLabel(t.profileProfilescreenEnterVerificationCode(),
                                           theme::TextRole::titleLarge, css::kTextPrimary);
    widgets::markHeading(*title);
    pack_start(*title, Gtk::PACK_SHRINK);
    // Only the display is formatted; the requests send number_ as it was given.
    pack_start(*widgets::makeDomainLabel(
                   t.profileNumbersCodeSentTo(PhoneNumberService::formatForDisplayLtr(number_)),
                   theme::TextRole::bodyMedium, css::kTextSecondary),
               Gtk::PACK_SHRINK);
    code_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, codeFieldOptions(t, [this](const std::string&) { verify(); }));
    widgets::setAutomationId(*code_, "numbers.verify.code");
    pack_start(*code_, Gtk::PACK_SHRINK);
    info_ = widgets::makeDomainLabel("", theme::TextRole::bodySmall, css::kSuccessText);
    widgets::markLiveRegion(*info_);
    widgets::setAutomationId(*info_, "numbers.verify.info");
    info_->set_no_show_all(true);
    pack_start(*info_, Gtk::PACK_SHRINK);
    resend_ = Gtk::make_managed<RingButton>(t.profileNumbersSendNewCode(), css::kTextButton, 16);
    resend_->set_halign(Gtk::ALIGN_START);
    resend_->set_margin_top(4);
    widgets::setAutomationId(*resend_, "numbers.verify.resend");
    // Resending needs no flag of its own: it starts only from this button, which resend() makes
    // insensitive, and GTK gives an insensitive button no clicks.
    resend_->signal_clicked().connect([this] { engine::spawn(resend(), alive_, "resend code"); });
    pack_start(*resend_, Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    actions->set_halign(Gtk::ALIGN_END);
    cancel_ = widgets::dialogCancelButton(t.commonCancel());
    widgets::setAutomationId(*cancel_, "numbers.verify.cancel");
    // Closes without a value, which reaches the caller of showVerificationCodeDialog() as an empty
    // optional.
    cancel_->signal_clicked().connect([this] { handle_.close(); });
    actions->pack_start(*cancel_, Gtk::PACK_SHRINK);
    verify_ = Gtk::make_managed<RingButton>(t.commonVerify(), css::kFilledButton, 16);
    widgets::setAutomationId(*verify_, "numbers.verify.submit");
    verify_->signal_clicked().connect([this] { verify(); });
    actions->pack_start(*verify_, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Cancel is switched off along with the verify button, so it cannot close the dialog while the
  // service checks the code.
  void setVerifying(bool verifying) {
    verifying_ = verifying;
    verify_->setBusy(verifying);
    verify_->set_sensitive(!verifying);
    cancel_->set_sensitive(!verifying);
  }
  void setInfo(std::optional<std::string> info) {
    info_->set_text(info.value_or(""));
    info_->set_visible(info.has_value());
  }

  engine::Task<void> resend() {
    resend_->setBusy(true);
    resend_->set_sensitive(false);
    // The old error and the old success note are both cleared first, so that what is shown
    // afterwards belongs to this resend.
    code_->setError(std::nullopt);
    setInfo(std::nullopt);
    engine::Task<void> sending =
        container_.read(registeredNumberWritesProvider.notifier()).startCallerIdVerification(number_);
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(sending));
    resend_->setBusy(false);
    resend_->set_sensitive(true);
    if (outcome.failed()) {
      // Every failure gives this one text, also a 401, for which complete() would show nothing.
      code_->setError(texts_->profileScreenFailedToResendCode());
    } else {
      setInfo(texts_->profileScreenNewCodeSent());
    }
  }

  void verify() {
    // Enter in the code field arrives here even when the button is insensitive, so the flag has to
    // stop a second request.
    if (verifying_) return;
    // A code of spaces alone trims to nothing and is answered at the field, without a request or a
    // busy state.
    const std::string code = widgets::trimmedText(code_->text());
    if (code.empty()) {
      code_->setError(texts_->profileScreenPleaseEnterTheCode());
      return;
    }
    setVerifying(true);
    code_->setError(std::nullopt);
    engine::spawn(complete(code), alive_, "verify caller id");
  }

  // The code is taken by value because verify() returns while the request is still running, and
  // its local string is gone by then.
  engine::Task<void> complete(std::string code) {
    engine::Task<bool> completing = container_.read(registeredNumberWritesProvider.notifier())
                                        .completeCallerIdVerification(number_, code);
    engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(completing));
    if (outcome.failed()) {
      setVerifying(false);
      // After a 401 this only clears the field's error; the dialog stays open and can be used
      // again.
      code_->setError(inlineError(outcome.error(), *texts_));
      co_return;
    }
    // The spinner stops before the dialog goes, so that no animation outlives it.
    setVerifying(false);
    // The bool from the service call does not tell success from failure. Both values mean the
    // number is verified; it only sets whether voice recognition onboarding should open.
    handle_.close(OutboundVerified{.openVoiceRecognitionOnboarding = outcome.value()});
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  engine::ProviderContainer& container_;
  std::string number_;
  bool verifying_ = false;
  widgets::AppTextField* code_ = nullptr;
  Gtk::Label* info_ = nullptr;
  RingButton* resend_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  RingButton* verify_ = nullptr;
  // Last member for the same reason as in AddNumberSheet: it is destroyed before the others.
  engine::AliveToken alive_;
};

}  // namespace

// Resolves to true only when the sheet closed with true, that is, after a number was added. The
// container is held by reference and must outlive the sheet.
engine::Task<bool> showAddNumberSheet(widgets::ModalContext context, engine::ProviderContainer& container) {
  const engine::AsyncValue<BasicProfile> profileValue = container.read(profileProvider);
  const BasicProfile* profile = profileValue.valueOrNull();
  // Without a loaded profile the country is passed as empty text, and initialAddNumberCountry()
  // makes the choice. The sheet does not wait for the profile to load.
  const Country initial = initialAddNumberCountry(profile ? profile->country : "");
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  // The content and the options are locals: a temporary inside a co_await expression does not live safely
  // across the suspension with GCC 12.
  widgets::ModalContent content = [texts, &container, initial](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<AddNumberSheet>(texts, handle, container, initial);
  };
  widgets::BottomSheetOptions options{.maxHeightFactor = 0.85, .title = texts->profileAddPhoneTitle()};
  std::optional<bool> added =
      co_await widgets::showAppBottomSheet<bool>(context, std::move(content), std::move(options));
  // A sheet closed without a value counts as not added.
  co_return added.value_or(false);
}

// Resolves to a value only after a successful verification. As with the sheet, the container must
// outlive the dialog.
engine::Task<std::optional<OutboundVerified>> showVerificationCodeDialog(widgets::ModalContext context,
                                                                         engine::ProviderContainer& container,
                                                                         std::string number) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  std::string title = texts->profileProfilescreenEnterVerificationCode();
  // The texts and the number are captured by copy, so the builder does not depend on this
  // function's locals; only the container is a reference.
  widgets::ModalContent content = [texts, &container, number](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<VerificationCodeDialog>(texts, handle, container, number);
  };
  widgets::AppDialogOptions options{.barrierDismissible = false, .accessibleTitle = std::move(title)};
  std::optional<OutboundVerified> verified =
      co_await widgets::showAppDialog<OutboundVerified>(context, std::move(content), std::move(options));
  co_return verified;
}

}  // namespace velmora::numbers
