#pragma once

// SelectNumberCountrySheet: the country list of the number search, in a sheet: a search field above the
// rental countries in rental order (ascending rank, then by localized name without accents), each row with
// its flag, name, "Documents required" when its numbers need documents, and a check mark on the selected
// one. Typing filters the list by name (accents folded) or by exact code; Enter in the field takes the first
// row left, Tab reaches each row, and a row closes the sheet with its code.

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/rental_country.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora {

class SelectNumberCountrySheet : public Gtk::Box {
 public:
  SelectNumberCountrySheet(std::shared_ptr<const AppLocalizations> texts,
                           std::vector<RentalCountry> countries, std::string selected,
                           engine::DialogHandle handle);

 private:
  void rebuild();
  std::vector<const RentalCountry*> matching() const;

  std::shared_ptr<const AppLocalizations> texts_;
  std::vector<RentalCountry> countries_;
  std::string selected_;
  engine::DialogHandle handle_;
  widgets::AppTextField* search_ = nullptr;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
};

}  // namespace velmora
