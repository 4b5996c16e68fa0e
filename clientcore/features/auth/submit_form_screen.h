#pragma once

// SubmitFormScreen: what the sign-in forms with one main request share: the filled submit button, busy while
// the request runs, and the wait for it under the screen's lifetime (a sign-in step runs on as the sign-in
// steps' own work when the screen goes; asker() is what it may use of the screen). A failed request, unless
// the screen went meanwhile, is logged when the screen names it, shown, and gives the buttons back; a
// request that succeeds leaves the screen as it left it (it usually moves on). Each screen says when its
// buttons can be pressed (refresh) and what its request does.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "clientcore/features/auth/auth_screen_context.h"
#include "clientcore/features/auth/widgets/auth_text_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::auth {

// The error line of a failed main request: `message` of `component`; none when `message` is empty.
struct SubmitFailureLog {
  std::string_view message;
  std::string_view component;
};

class SubmitFormScreen : public SignInScreenBase {
 public:
  AuthButton& submitButton() { return *submit_; }

 protected:
  SubmitFormScreen(engine::Router& router, AuthScreenContext context);

  // The submit button (filled), named `id`, that runs `onPressed`; put at the end of `form`.
  void addSubmitButton(Gtk::Box& form, const std::string& label, const std::string& id,
                       std::function<void()> onPressed);

  // Brings the widgets in line with the state.
  virtual void refresh() = 0;
  // The submit button can be pressed while nothing is submitted and the screen says `ready`; busy while the
  // request runs.
  void refreshSubmit(bool ready);

  // Marks the main request as running and starts it, named `label` in the task list.
  void startSubmit(engine::Task<void> request, const char* label, SubmitFailureLog failureLog = {});
  // The main request is over: the notice of its failure, if any, and the buttons back.
  void submitEnded(const std::exception_ptr& failure);
  // What the sign-in steps this screen starts may use of it while it is shown.
  SignInAsker asker(LockoutCountdown* lockout = nullptr);

  bool submitting_ = false;
  AuthButton* submit_ = nullptr;
  engine::AliveToken alive_;

 private:
  engine::Task<void> runSubmit(engine::Task<void> request, SubmitFailureLog failureLog);
};

}  // namespace velmora::auth
