#pragma once

// The e-mail change pages. ChangeEmailScreen takes the new address and the current password; the service
// then mails a 6-digit code to the new address, which ConfirmEmailChangeScreen takes. A confirmed change
// signs this device out unless the service says it need not. While the service has not said that e-mail
// changes are available for the account (loading, failed or no), EmailChangeGate shows
// EmailChangeUnavailableScreen in place of either page, and the form as soon as it says yes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/security/widgets/security_form_page.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::security {

class EmailChangeUnavailableScreen : public SecurityPage {
 public:
  EmailChangeUnavailableScreen(const AppLocalizations& texts, RouteContext context);
};

class ChangeEmailScreen : public SecurityFormPage {
 public:
  ChangeEmailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                    engine::ProviderContainer& container);

 private:
  engine::Task<void> submit() override;

  std::shared_ptr<widgets::TextController> address_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> password_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* addressField_ = nullptr;
  widgets::AppTextField* passwordField_ = nullptr;
};

class ConfirmEmailChangeScreen : public SecurityFormPage {
 public:
  ConfirmEmailChangeScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container);

 private:
  engine::Task<void> submit() override;

  std::shared_ptr<widgets::TextController> code_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* codeField_ = nullptr;
};

// Shows `buildForm`'s page once e-mail changes are available, the unavailable page until then.
class EmailChangeGate : public Gtk::Box {
 public:
  EmailChangeGate(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container, std::function<Gtk::Widget*()> buildForm);

 private:
  void showAvailable(bool available);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::Ref ref_;
  std::function<Gtk::Widget*()> buildForm_;
  Gtk::Widget* page_ = nullptr;
  std::optional<bool> shown_;
};

}  // namespace velmora::security
