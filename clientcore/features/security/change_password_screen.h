#pragma once

// ChangePasswordScreen: the current password, a new one checked against the password rules (the live
// checklist shows from its first character on) and its confirmation. Submitting shows every field error at
// once and sends nothing while one stands; typing in a field clears only that field's error. A changed
// password signs every device out, this one included, when the service revokes the sessions; the page only
// says so and leaves.

#include <memory>
#include <string>

#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/security/widgets/security_form_page.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class AppTextField;
class PasswordRequirements;
}  // namespace velmora::widgets

namespace velmora::security {

class ChangePasswordScreen : public SecurityFormPage {
 public:
  ChangePasswordScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

 private:
  engine::Task<void> submit() override;

  std::shared_ptr<widgets::TextController> current_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> next_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> confirmation_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* currentField_ = nullptr;
  widgets::AppTextField* nextField_ = nullptr;
  widgets::AppTextField* confirmationField_ = nullptr;
  widgets::PasswordRequirements* checklist_ = nullptr;
};

}  // namespace velmora::security
