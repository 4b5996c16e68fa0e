#pragma once

// SecurityFormPage: a SecurityPage that holds one form sent to the account service: the texts and the
// account service the form reads, the filled submit button, and the busy state, in which the button spins
// and the form's fields are greyed while the request runs. A second submit while busy is ignored. The page
// owns its subscriptions and the coroutines it starts; they end with it. A screen adds its fields and says
// what submitting sends and what follows a success.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::security {

namespace parts {
class BusyButton;
}

class SecurityFormPage : public SecurityPage {
 protected:
  // `submitTask` names the submit in the task list.
  SecurityFormPage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                   engine::ProviderContainer& container, const std::string& title, std::string automationId,
                   std::string submitTask);

  // What the form sends, and what follows.
  virtual engine::Task<void> submit() = 0;
  // Starts submit() under the page's lifetime unless the form is busy: for the submit button and for Enter
  // in the form's last field.
  void startSubmit();

  // The filled submit button, at the end of the column, at the end side.
  void addSubmitButton(const std::string& label, const std::string& automationId);
  // The field is greyed while the form is busy.
  void disableWhileBusy(widgets::AppTextField& field);
  // Typing in the field clears its error (and only its own).
  void clearErrorOnChange(widgets::TextController& controller, widgets::AppTextField& field);
  // `onChange` hears every new text of `controller` as long as the page lives.
  void onTextChange(widgets::TextController& controller, std::function<void(const std::string&)> onChange);

  // Awaits `request` with the form busy and hands back its outcome; a failure is logged as a warning
  // (`failureLog`, of `logger`) and shown once the form is back.
  template <typename T>
  engine::Task<engine::JobOutcome<T>> whileBusy(engine::Task<T> request, std::string_view failureLog,
                                                std::string_view logger) {
    setBusy(true);
    engine::JobOutcome<T> outcome = co_await engine::settle(std::move(request));
    setBusy(false);
    if (outcome.failed()) widgets::warnAndShowApiError(*this, *texts_, outcome.error(), failureLog, logger);
    co_return outcome;
  }

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<AuthService> auth_;

 private:
  void setBusy(bool busy);

  std::string submitTask_;
  parts::BusyButton* submit_ = nullptr;
  std::vector<widgets::AppTextField*> fields_;
  std::vector<engine::Subscription> changes_;
  bool busy_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
