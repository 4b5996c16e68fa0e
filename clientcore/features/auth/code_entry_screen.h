#pragma once

// CodeEntryScreen: what the sign-in screens that ask for a code share: the filled submit button (busy while
// its request runs), the text button that asks for a new code (busy while that runs) and the notices of a
// resend. Each screen keeps its own fields, its own submit request and what it does with the answer.

#include <exception>
#include <string>

#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora {

// How a screen's request for a new code is named in the task list and the log.
struct CodeResendNames {
  std::string task;
  std::string failure;
  std::string component;
};

class CodeEntryScreen : public SignInScreenBase {
 public:
  AuthButton& submitButton() { return *submit_; }
  AuthButton& resendButton() { return *resend_; }

 protected:
  CodeEntryScreen(engine::Router& router, AuthScreenContext context, CodeResendNames resendNames = {});

  // The submit button (filled) that runs `onPressed`, put at the end of `form`.
  void addSubmitButton(Gtk::Box& form, const std::string& label, const std::string& id,
                       std::function<void()> onPressed);
  // The "resend code" text button, put at the end of `form`.
  void addResendButton(Gtk::Box& form, const std::string& id);

  // Brings the widgets in line with the state (the buttons through refreshButtons).
  virtual void refresh() = 0;
  // The submit button can be pressed while nothing is submitted and the screen says `submitReady`; the
  // resend button while nothing is submitted or resent.
  void refreshButtons(bool submitReady);

  // Marks the submit as running and starts `request`.
  void startSubmit(engine::Task<void> request, const char* label);
  // A failed submit: its notice, and the buttons back.
  void submitFailed(const std::exception_ptr& failure);

  // Asks for a new code unless a submit or a resend runs.
  void resend();
  // The request for a new code; its answer goes to newCodeSent.
  virtual engine::Task<std::string> requestNewCode();
  virtual void newCodeSent(const std::string& answer);

  bool submitting_ = false;
  bool resending_ = false;
  AuthButton* submit_ = nullptr;
  AuthButton* resend_ = nullptr;
  engine::AliveToken alive_;

 private:
  engine::Task<void> runResend();

  CodeResendNames resendNames_;
};

}  // namespace velmora
