#pragma once

// SignInNotices: how the sign-in steps that run after a session exists tell the user what came of them. The
// screen that runs those steps implements it with the app's notification overlay; the texts arrive already
// localised, so an implementation only shows them. It is called on the main loop while the screen is shown
// (the steps log what comes for a screen that went).

#include <string>

namespace velmora {

class SignInNotices {
 public:
  virtual ~SignInNotices() = default;

  virtual void showError(const std::string& message) = 0;
  virtual void showSuccess(const std::string& message) = 0;
};

}  // namespace velmora
