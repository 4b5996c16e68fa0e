#pragma once

// SelectNumberCountrySheet: the country list of the number search, in a sheet: a search field above the
// rental countries in rental order (ascending rank, then by localized name without accents), each row with
// its flag, name, "Documents required" when its numbers need documents, and a check mark on the selected
// one. Typing filters the list by name (accents folded) or by exact code; Enter in the field takes the first
// row left, Tab reaches each row, and a row closes the sheet with its code. The sheet follows the rental
// countries provider: while the list loads, skeleton rows fill the sheet (one per 56 px of the screen's
// height); a failure shows the failure block, whose Retry loads the list again.

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/rental_country.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/router/view/dialog_handle.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

class SelectNumberCountrySheet : public Gtk::Box {
 public:
  SelectNumberCountrySheet(std::shared_ptr<const AppLocalizations> texts,
                           engine::ProviderContainer& container, std::string selected,
                           engine::DialogHandle handle);

  // The skeleton rows that fill a screen `height` px high: one per 56 px, rounded up, at least one.
  static int skeletonRowCount(double height);

 private:
  void rebuild();
  Gtk::Widget* rows(const std::vector<RentalCountry>& countries);
  // The countries of the current list in rental order, and those the query leaves.
  std::vector<RentalCountry> sorted() const;
  std::vector<RentalCountry> matching() const;

  std::shared_ptr<const AppLocalizations> texts_;
  mutable engine::Ref ref_;
  std::string selected_;
  engine::DialogHandle handle_;
  widgets::AppTextField* search_ = nullptr;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  engine::Subscription countries_;
};

}  // namespace velmora::numbers
