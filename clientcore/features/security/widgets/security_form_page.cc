/*
 * Carries a click on the submit button through startSubmit() into the subclass's submit(), spawned
 * as a coroutine tied to alive_. When that coroutine awaits its request through whileBusy(),
 * setBusy() switches the flag, the button and the registered fields together, before and after the
 * request.
 */
#include "clientcore/features/security/widgets/security_form_page.h"

#include <optional>
#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/spawn.h"

namespace velmora::security {

// The base class is initialised before the members, so it reads *texts before the pointer is moved
// into texts_.
SecurityFormPage::SecurityFormPage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container, const std::string& title,
                                   std::string automationId, std::string submitTask)
    : SecurityPage(*texts, std::move(context), title, std::move(automationId)),
      texts_(std::move(texts)),
      auth_(container.read(authServiceProvider)),
      submitTask_(std::move(submitTask)) {}

void SecurityFormPage::startSubmit() {
  // busy_ is set by whileBusy(), not here, so a submit() that returns before sending anything
  // leaves the form usable.
  if (busy_) return;
  engine::spawn(submit(), alive_, submitTask_);
}

void SecurityFormPage::addSubmitButton(const std::string& label, const std::string& automationId) {
  submit_ = Gtk::make_managed<parts::BusyButton>(label, parts::ButtonKind::filled, automationId);
  submit_->set_halign(Gtk::ALIGN_END);
  submit_->signal_clicked().connect([this] { startSubmit(); });
  column().pack_start(*submit_, Gtk::PACK_SHRINK);
}

// Kept as a plain pointer that setBusy() follows later, so the field has to live as long as the
// page.
void SecurityFormPage::disableWhileBusy(widgets::AppTextField& field) { fields_.push_back(&field); }

void SecurityFormPage::clearErrorOnChange(widgets::TextController& controller, widgets::AppTextField& field) {
  onTextChange(controller, [view = &field](const std::string&) { view->setError(std::nullopt); });
}

void SecurityFormPage::onTextChange(widgets::TextController& controller,
                                    std::function<void(const std::string&)> onChange) {
  // Holding the subscription in changes_ keeps the listener connected; it ends when the page is
  // destroyed.
  changes_.push_back(controller.changes().listen(std::move(onChange)));
}

void SecurityFormPage::setBusy(bool busy) {
  busy_ = busy;
  // submit_ stays null in a form that has not called addSubmitButton().
  if (submit_) submit_->setBusy(busy);
  for (widgets::AppTextField* field : fields_) field->setEnabled(!busy);
}

}  // namespace velmora::security
