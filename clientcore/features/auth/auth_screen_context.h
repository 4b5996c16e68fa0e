#pragma once

// What every sign-in screen is built from: the process's providers (the account service, the REST client for
// the profile, the browser sign-in, the legal links) and the texts of the screen's language. SignInScreenBase
// is the part the screens share: the notification overlay as the sign-in steps' notices, and the steps
// themselves, the auth feature's notifier in the container.

#include <gtkmm/box.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/auth/sign_in_notices.h"
#include "clientcore/features/auth/state/sign_in_steps.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class AutofillField;
class TextController;
}  // namespace velmora::widgets

namespace velmora::auth {

struct AuthScreenContext {
  engine::ProviderContainer& container;
  std::shared_ptr<const AppLocalizations> texts;
};

class SignInScreenBase : public Gtk::Box, public SignInNotices {
 public:
  SignInScreenBase(engine::Router& router, AuthScreenContext context);
  ~SignInScreenBase() override;

  void showError(const std::string& message) override;
  void showSuccess(const std::string& message) override;

 protected:
  // The error notification of a failure (the account message of an account error).
  void showFailure(const std::exception_ptr& error);

  // The page header of a sign-in screen: a back button that does `onBack`, named `backId` when one is
  // given. Under the desktop title bar (windows that are not compact) it hides, and the title bar's back
  // does `onBack` instead.
  Gtk::Widget* buildHeader(const AuthHeaderPlacement& placement, std::function<void()> onBack,
                           const std::string& backId = {});
  // A one-time code field (digits only, at most 6) whose Enter runs `onSubmit`.
  widgets::AutofillField* codeField(std::shared_ptr<widgets::TextController> controller,
                                    const std::string& label, std::function<void()> onSubmit,
                                    const std::string& id);
  // A column for a screen's form, 16 px between its rows.
  static Gtk::Box* formColumn();
  // The screen's main button (filled), named `id`, that runs `onPressed`; put at the end of `form`.
  static AuthButton* addFilledButton(Gtk::Box& form, const std::string& label, const std::string& id,
                                     std::function<void()> onPressed);
  // A plain text button, named `id`, that runs `onPressed`.
  static Gtk::Button* textButton(const std::string& label, const std::string& id,
                                 std::function<void()> onPressed);

  // The screen's form inside the sign-in layout, with a header when `onBack` is given; its first field takes
  // the focus when the screen is shown.
  void placeForm(Gtk::Widget& form, std::function<void()> onBack = nullptr, std::string backId = {});

  // The field the cursor starts in when the screen is shown: the form's first field, unless a screen knows
  // better.
  virtual Gtk::Widget* initialFocus();
  // The first visible, editable text field below `root`, in the order of the layout; null when there is none.
  static Gtk::Widget* firstField(Gtk::Widget& root);

  // The sign-in steps of the container (they outlive the screen).
  SignInSteps& steps();

  engine::Router& router_;
  AuthScreenContext context_;
  const AppLocalizations& texts_;

 private:
  Gtk::Widget* form_ = nullptr;
  sigc::connection focusOnShow_;
};

}  // namespace velmora::auth
