#pragma once

// CodeEntryScreen: what the sign-in screens that ask for a code share besides the submit button (busy while
// its request runs): the text button that asks for a new code (busy while that runs) and the notices of a
// resend. Each screen keeps its own fields, its own submit request and what it does with the answer. Its back
// gives the verification up: a code on its way is not waited for.

#include <string>

#include "clientcore/features/auth/submit_form_screen.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/task.h"

namespace velmora::auth {

// How a screen's request for a new code is named in the task list and the log.
struct CodeResendNames {
  std::string task;
  std::string failure;
  std::string component;
};

class CodeEntryScreen : public SubmitFormScreen {
 public:
  AuthButton& resendButton() { return *resend_; }

 protected:
  CodeEntryScreen(engine::Router& router, AuthScreenContext context, CodeResendNames resendNames = {});

  // The "resend code" text button, put at the end of `form`.
  void addResendButton(Gtk::Box& form, const std::string& id);

  // The submit button can be pressed while nothing is submitted and the screen says `submitReady`; the
  // resend button while nothing is submitted or resent.
  void refreshButtons(bool submitReady);

  // Drops the pending verification and goes back to the sign-in screen.
  void backToSignIn();

  // Asks for a new code unless a submit or a resend runs.
  void resend();
  // The request for a new code; its answer goes to newCodeSent.
  virtual engine::Task<std::string> requestNewCode();
  virtual void newCodeSent(const std::string& answer);

  bool resending_ = false;
  AuthButton* resend_ = nullptr;

 private:
  engine::Task<void> runResend();

  CodeResendNames resendNames_;
};

}  // namespace velmora::auth
