/*
 * Builds the form for a custom password and turns its result into a single bool for the opener.
 * The form keeps its state in a few members (typed text, chosen expiry, saving flag, error), and
 * update() copies them to the field and the save button after a change. save() checks the input,
 * waits for the request and closes the sheet with true only on success. A failure leaves the form
 * open with the input in place.
 */
#include "clientcore/features/profile/widgets/set_password_sheet.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/input_decoration.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::profile {
namespace {

// Used by both the input formatter and isValidCustomPassword(). counter() writes its 16 out as
// text, so a new limit has to be entered there too.
constexpr std::size_t kMaxDigits = 16;

class SetPasswordSheetContent : public Gtk::Box {
 public:
  // The order of the add calls is the order on screen. update() must come after them, because it
  // uses field_ and save_, which are null until their rows are built.
  SetPasswordSheetContent(widgets::ModalContext modal, engine::ProviderContainer& container,
                          engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        modal_(modal),
        container_(container),
        handle_(handle),
        password_(std::make_shared<widgets::TextController>()) {
    widgets::setAutomationId(*this, "profile.password.sheet");
    addWarning();
    addPasswordField();
    addExpiryChoice();
    addSaveButton();
    show_all();
    update();
  }

 private:
  // The warning that a custom password may be less secure than the daily code.
  void addWarning() {
    const AppLocalizations& t = *modal_.texts;
    auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    Gtk::Image* sign = widgets::makeGlyph(widgets::Glyph::warning, 20);
    sign->get_style_context()->add_class(std::string(theme::css::kWarningText));
    sign->set_valign(Gtk::ALIGN_START);
    warning->pack_start(*sign, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>(t.profileStaticPasswordSecurityWarning());
    text->set_xalign(0);
    text->set_line_wrap(true);
    text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    theme::applyTextRole(*text, theme::TextRole::bodyMedium);
    warning->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*Gtk::make_managed<widgets::AppCard>(
                   *warning,
                   widgets::AppCardOptions{.padding = widgets::Insets::all(12),
                                           .color = widgets::ThemeColor::role(&theme::AppColors::warningWash),
                                           .border = widgets::CardBorder{.width = 0}}),
               Gtk::PACK_SHRINK);
  }

  // The digits-only field with its "Done" button beside it.
  void addPasswordField() {
    const AppLocalizations& t = *modal_.texts;
    auto* done = Gtk::make_managed<Gtk::Button>(t.commonDone());
    done->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*done, "profile.password.done");
    done->signal_clicked().connect([this] { dropFocus(); });
    field_ = Gtk::make_managed<widgets::AppTextField>(
        modal_.texts,
        widgets::AppTextFieldOptions{
            .label = t.commonPassword(),
            .controller = password_,
            .hint = t.profileSetpasswordsheetK816Digits(),
            .keyboardType = widgets::KeyboardType::number,
            .autofillHints = {"newPassword"},
            .password = true,
            .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(kMaxDigits)},
            .onChanged =
                [this](const std::string&) {
                  // An error belongs to the last attempt to save, so the first edit removes it.
                  // update() then refreshes the counter and decides again whether the button can
                  // be used.
                  error_.reset();
                  update();
                },
            .onSubmitted = [this](const std::string&) { dropFocus(); },
            .autocorrect = false,
            .suggestions = false,
        });
    widgets::setAutomationId(*field_, "profile.password.field");
    if (Gtk::Entry* entry = field_->entry())
      entry->get_style_context()->add_class(std::string(theme::kTabularClass));
    auto* fieldRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    fieldRow->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    done->set_valign(Gtk::ALIGN_START);
    done->set_margin_top(8);
    fieldRow->pack_start(*done, Gtk::PACK_SHRINK);
    pack_start(*fieldRow, Gtk::PACK_SHRINK);
  }

  // The expiry choices, the recommended one and "never" with their notes.
  void addExpiryChoice() {
    const AppLocalizations& t = *modal_.texts;
    pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.profileSetpasswordsheetExpiresAfter(), nullptr,
                                                             widgets::Insets{0, 8, 0, 0}),
               Gtk::PACK_SHRINK);
    // All the radio buttons are made with this one group object, which is what makes them exclude
    // each other.
    Gtk::RadioButton::Group group;
    for (const int days : kCustomPasswordExpiries) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* radio = Gtk::make_managed<Gtk::RadioButton>(
          group, days > 0 ? t.profileSecurityDays(days) : t.profileCustomPasswordNeverExpires());
      // The start value is set before the handler below is connected, so choosing the default does
      // not run this button's own handler.
      radio->set_active(days == expiry_);
      widgets::setAutomationId(*radio, "profile.password.expiry." + std::to_string(days));
      radio->signal_toggled().connect([this, radio, days] {
        // Moving from 30 to 90 toggles two buttons, one off and one on. Only the one that is now
        // active may write expiry_, or the result would depend on the order of the two signals.
        if (radio->get_active()) expiry_ = days;
      });
      row->pack_start(*radio, Gtk::PACK_EXPAND_WIDGET);
      // With the choices 7, 30, 90 and 0, only 30 and 0 get a note: 30 as recommended, 0 as a
      // warning.
      if (days == kDefaultCustomPasswordExpiry || days == 0) {
        auto* note = Gtk::make_managed<Gtk::Label>(days == 0 ? t.profileSetPasswordExpirationNotRecommended()
                                                             : t.profileSetPasswordExpirationRecommended());
        theme::applyTextRole(*note, theme::TextRole::bodySmall);
        note->get_style_context()->add_class(
            std::string(days == 0 ? theme::css::kWarningText : theme::css::kTextSecondary));
        row->pack_end(*note, Gtk::PACK_SHRINK);
      }
      pack_start(*row, Gtk::PACK_SHRINK);
    }
  }

  void addSaveButton() {
    const AppLocalizations& t = *modal_.texts;
    save_ = Gtk::make_managed<widgets::BusyButton>(t.profileSetpasswordsheetSetPassword(),
                                                   theme::css::kFilledButton);
    widgets::setAutomationId(*save_, "profile.password.save");
    save_->signal_clicked().connect([this] { engine::spawn(save(), alive_, "custom password"); });
    save_->set_margin_top(8);
    pack_start(*save_, Gtk::PACK_SHRINK);
  }

  // size() counts bytes, which equals the number of digits because the field accepts nothing but
  // digits. Eight digits give "8/16".
  std::string counter() const { return std::to_string(password_->text().size()) + "/16"; }

  // Takes the focus off the field without closing the sheet. If the content is not inside a
  // window, the cast gives null and nothing happens.
  void dropFocus() {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  }

  // Has to be called after each change to error_, saving_ or the text, because the widgets do not
  // watch these members.
  void update() {
    field_->setError(error_);
    // The decoration is read after setError() and only its counter text is replaced, so the other
    // settings of the field are written back as they were.
    widgets::AppInputDecoration decoration = field_->field().decoration();
    decoration.counterText = counter();
    field_->field().setDecoration(decoration);
    save_->setBusy(saving_);
    // Seven digits leave the button off and eight turn it on; during a save it is off whatever the
    // text is.
    save_->set_sensitive(!saving_ && isValidCustomPassword(password_->text()));
  }

  engine::Task<void> save() {
    const AppLocalizations& t = *modal_.texts;
    // A copy is taken, so the text that was checked is also the text that is sent, even if the
    // field changes during the wait.
    const std::string password = password_->text();
    if (!isValidCustomPassword(password)) {
      error_ = t.profileSetPasswordInvalidLength();
      update();
      co_return;
    }
    // A second call during a running request stops here. The flag is set before the first wait, so
    // two calls cannot both get past this line.
    if (saving_) co_return;
    dropFocus();
    saving_ = true;
    error_.reset();
    update();
    // The password is set by the session's own work: closing the sheet ends this wait, and the security
    // code section still hears of the new password.
    engine::Task<void> request =
        container_.read(profileEditsProvider.notifier()).setCustomPassword(expiry_, password);
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
    if (outcome.failed()) {
      // The flag is cleared so that the button works again for another try with the same text.
      saving_ = false;
      // For a 401 error_ stays empty, as it was reset before the request, and the field shows no
      // message.
      if (!engine::http::hasHttpStatus(outcome.error(), 401))
        error_ = getPublicErrorMessage(outcome.error(), t);
      update();
      co_return;
    }
    // saving_ stays true on this path, so the button remains busy until the sheet is gone. The
    // true given here is the answer that showSetPasswordSheet() returns.
    handle_.close(true);
  }

  widgets::ModalContext modal_;
  engine::ProviderContainer& container_;
  engine::DialogHandle handle_;
  std::shared_ptr<widgets::TextController> password_;
  widgets::AppTextField* field_ = nullptr;
  widgets::BusyButton* save_ = nullptr;
  int expiry_ = kDefaultCustomPasswordExpiry;
  bool saving_ = false;
  std::optional<std::string> error_;
  engine::AliveToken alive_;
};

}  // namespace

// "12345678" passes, while "1234567" is too short and "1234 5678" fails on the space. Comparing
// with '0' and '9' does not depend on the locale and also refuses digits of other scripts, whose
// UTF-8 bytes lie outside that range.
bool isValidCustomPassword(std::string_view password) {
  if (password.size() < 8 || password.size() > kMaxDigits) return false;
  for (const char c : password) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The builder keeps a reference to the container, which must therefore outlive the sheet. The
// modal context is captured by value, so the builder has its own copy.
engine::Task<bool> showSetPasswordSheet(widgets::ModalContext modal, engine::ProviderContainer& container) {
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, &container](engine::DialogHandle handle) -> Gtk::Widget* {
        return Gtk::make_managed<SetPasswordSheetContent>(modal, container, handle);
      },
      widgets::BottomSheetOptions{.title = modal.texts->profileCustomPasswordTitle()});
  const std::optional<bool> saved = co_await std::move(sheet);
  // A sheet that closes without an answer gives an empty optional, which counts as not saved.
  co_return saved.value_or(false);
}

}  // namespace velmora::profile
