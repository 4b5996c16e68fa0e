/*
 * Builds the waiting dialog and leads each way of closing it through finish: a code from the
 * browser's return, a typed code confirmed by button or Enter, or a dismissal without one. The
 * field's changes keep typed_ in its normalized form, and that value, not the visible text, is
 * what gets checked and handed over. A listener takes codes that arrive from now on and a callback
 * after the frame takes one already waiting, so both may report the same code; finish lets only
 * the first through.
 */
#include "clientcore/features/integrations/widgets/authorization_return_dialog.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/integrations/state/integration_authorization.h"
#include "engine/async/frame_scheduler.h"

namespace velmora::integrations {

using theme::TextRole;
namespace css = theme::css;

AuthorizationReturnDialog::AuthorizationReturnDialog(std::shared_ptr<const AppLocalizations> texts,
                                                     std::shared_ptr<IntegrationReturnNotifier> pending,
                                                     engine::RootNavigator& navigator,
                                                     engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      pending_(std::move(pending)),
      navigator_(navigator),
      handle_(handle),
      dismiss_(texts->commonNotNow()),
      done_(texts->commonDone()) {
  widgets::setAutomationId(*this, "integrations.return.dialog");
  Gtk::Label* title =
      widgets::makeDomainLabel(texts->mcpServerOAuthPendingTitle(), TextRole::titleLarge, css::kTextPrimary);
  widgets::markHeading(*title);
  pack_start(*title, Gtk::PACK_SHRINK);
  Gtk::Label* body = widgets::makeDomainLabel(texts->settingsIntegrationsCompleteSigninInBrowser(),
                                              TextRole::bodyMedium, css::kTextSecondary);
  body->set_margin_top(12);
  body->set_max_width_chars(48);
  pack_start(*body, Gtk::PACK_SHRINK);

  widgets::AppTextFieldOptions options;
  options.label = texts->settingsConfirmemailchangescreenVerificationCode();
  options.capitalization = widgets::Capitalization::characters;
  options.autocorrect = false;
  options.suggestions = false;
  // At most 16 characters of code. Blanks around a pasted code do not count, so a code copied from the
  // browser with them still fits; they are trimmed away anyway.
  options.inputFormatters = {
      [limit = widgets::lengthLimitFormatter(16)](const std::string& before, const std::string& after) {
        // The length is measured on the normalized code but the text is returned as typed, so 16
        // characters with a blank on each side pass unchanged.
        const std::string code = normalizedReturnCode(after);
        if (g_utf8_strlen(code.c_str(), -1) <= 16) return after;
        // Too long even without its blanks: they are trimmed first so that they take none of the
        // 16 places.
        return limit(before, widgets::trimmedText(after));
      }};
  options.onChanged = [this](const std::string& text) {
    typed_ = normalizedReturnCode(text);
    done_.set_sensitive(isIntegrationReturnCode(typed_));
  };
  // Enter does not go through the button, so its disabled state does not help here and the code is
  // checked again.
  options.onSubmitted = [this](const std::string&) {
    if (isIntegrationReturnCode(typed_)) finish(typed_);
  };
  field_ = Gtk::make_managed<widgets::AppTextField>(texts, std::move(options));
  field_->set_margin_top(16);
  pack_start(*field_, Gtk::PACK_SHRINK);

  widgets::styleDialogCancelButton(dismiss_);
  theme::setCssClass(done_, css::kFilledButton);
  widgets::setAccessibleName(dismiss_, texts->commonNotNow());
  widgets::setAccessibleName(done_, texts->commonDone());
  // The field starts empty and onChanged runs only on a change, so the button needs its first
  // state set here.
  done_.set_sensitive(false);
  dismiss_.signal_clicked().connect([this] { finish(std::nullopt); });
  done_.signal_clicked().connect([this] {
    if (isIntegrationReturnCode(typed_)) finish(typed_);
  });
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  buttons->set_margin_top(24);
  buttons->pack_start(dismiss_, Gtk::PACK_SHRINK);
  buttons->pack_start(done_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);

  // The parameter `pending` was moved from in the initializer list, so the member is used. The
  // callback holds `this`, which is why the subscription is kept as a member.
  returned_ = pending_->changes().listen([this](const std::string& code) { finish(code); });
  // A code that came back before the dialog was built.
  engine::addPostFrameCallback([this, alive = alive_.weak()] {
    if (alive.alive() && pending_->value()) finish(*pending_->value());
  });
  show_all();
}

void AuthorizationReturnDialog::finish(std::optional<std::string> code) {
  if (finished_) return;
  // Another modal lies above this one: it is not the dialog's turn to close.
  const auto& open = navigator_.dialogs();
  // Returning here leaves finished_ false, so a later click or code can still close the dialog
  // once it is on top.
  if (open.empty() || open.back().id != handle_.id()) return;
  // Set before the close, so a call that comes in while the dialog is closing stops at the first
  // check.
  finished_ = true;
  if (code)
    handle_.close(std::move(*code));
  else
    handle_.close();
}

}  // namespace velmora::integrations
