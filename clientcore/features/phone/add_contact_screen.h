#pragma once

// AddContactScreen ("/contacts/add", and "/contacts/edit" with the ServerContact as the route's extra): the
// form of one contact: first name, last name, phone number and e-mail. Save sends the trimmed fields and puts
// the saved contact into the contacts cache at once (a sync that runs meanwhile keeps it). Leaving a changed
// form asks before the changes are discarded; a failed save keeps the form as it was.

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/phone/state/contact_form.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class AppTextField;
class BusyButton;
}  // namespace velmora::widgets

namespace velmora::phone {

class AddContactScreen : public Gtk::Box {
 public:
  AddContactScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                   engine::ProviderContainer& container, std::optional<ServerContact> contact);

  ContactFormFields fields() const;
  bool hasChanges() const { return fields() != initial_; }
  bool canSave() const { return !saving_ && (!contact_ || hasChanges()); }
  void save();

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  engine::Task<void> run(ContactFormFields trimmed);
  engine::Task<void> attemptLeave();
  void update();
  void leave();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  std::optional<ServerContact> contact_;
  ContactFormFields initial_;
  bool saving_ = false;
  bool leaving_ = false;
  widgets::AppTextField* firstName_ = nullptr;
  widgets::AppTextField* lastName_ = nullptr;
  widgets::AppTextField* phone_ = nullptr;
  widgets::AppTextField* email_ = nullptr;
  widgets::BusyButton* saveButton_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
