#pragma once

// AccountFormScreen: what the sign-in and the sign-up screens share: the logo above the heading, the main
// button (busy while its request runs), the Google and Apple buttons with their browser sign-in, and the
// legal links at the foot. The main button and the provider buttons exclude each other while either runs.

#include <exception>
#include <optional>
#include <string>

#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/features/auth/submit_form_screen.h"
#include "engine/async/task.h"

namespace velmora::auth {

// How a form's widgets and tasks are named: `idPrefix` before the automation ids ("auth.login" gives
// "auth.login.google"), `component` in the log of a provider sign-in, `providerTask` in the task list.
struct AccountFormNames {
  std::string idPrefix;
  std::string component;
  std::string providerTask;
};

class AccountFormScreen : public SubmitFormScreen {
 public:
  bool busy() const { return submitting_; }

 protected:
  AccountFormScreen(engine::Router& router, AuthScreenContext context, AccountFormNames names);

  // The form's column, the logo on top.
  static Gtk::Box* formWithLogo();
  // The main button, named idPrefix + ".submit", that runs `onPressed`.
  void addSubmitButton(Gtk::Box& form, const std::string& label, std::function<void()> onPressed);
  // "or", then the Google and Apple buttons (without the one of the account link). A press signs in through
  // the browser and finishes the account link, if any.
  void addProviderButtons(Gtk::Box& form);
  // The links to the terms and the privacy policy, centred.
  void addLegalLinks(Gtk::Box& form);

  // The main button can be pressed when `canSubmit`; the provider buttons while nothing runs.
  void refreshButtons(bool canSubmit);
  bool idle() const { return !submitting_ && !oauthProvider_; }

  // The Google or Apple sign-in that waits to be added to the account signed in here, if any.
  std::optional<OAuthLinkRequest> link_;
  std::optional<std::string> oauthProvider_;
  AuthButton* google_ = nullptr;
  AuthButton* apple_ = nullptr;

 private:
  AuthButton* providerButton(Gtk::Box& providers, const std::string& provider);
  void startProvider(const std::string& provider);
  engine::Task<void> runProvider(std::string provider);

  AccountFormNames names_;
};

}  // namespace velmora::auth
