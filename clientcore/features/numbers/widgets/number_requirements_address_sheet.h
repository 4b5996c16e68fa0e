#pragma once

// NumberRequirementsAddressSheet: the address form of an address requirement, in a sheet: eight fields
// (first and last name, business, street, apartment, city, state, postal code), the required ones checked
// when saving, and a save button that has the country's NumberRequirementsNotifier create the address and
// closes the sheet with the answer's address id (an empty text when the answer has none). A failed save keeps
// the sheet open with its values and reports the failure.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/view/dialog_handle.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

class NumberRequirementsAddressSheet : public Gtk::Box {
 public:
  NumberRequirementsAddressSheet(std::shared_ptr<const AppLocalizations> texts,
                                 engine::ProviderContainer& container, std::string country,
                                 engine::DialogHandle handle);

 private:
  struct Field {
    const char* key;
    bool required;
    widgets::AppTextField* field;
  };
  engine::Task<void> save();
  void showSaving();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  std::string country_;
  engine::DialogHandle handle_;
  std::vector<Field> fields_;
  Gtk::Button save_;
  bool saving_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
