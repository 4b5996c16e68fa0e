#pragma once

// CreditPackSheet: the body of the "Add credits" sheet: the note that purchased credits never expire and the
// credit packs, each with its credits, its credits per dollar, the "Best value" badge on the pack that gives
// the most, and a button with its price. It follows the credit packs while it is shown: four placeholder rows
// while they load, the failure with its retry, then the packs. Pressing a pack's button calls `onChoose`
// with the pack (the sheet's owner closes the sheet and buys it).

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/state/ref.h"

namespace velmora::billing {

class CreditPackSheet : public Gtk::Box {
 public:
  CreditPackSheet(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, std::string localeName,
                  std::function<void(const CreditPack&)> onChoose);

 private:
  void render();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::string locale_;
  std::function<void(const CreditPack&)> onChoose_;
  Gtk::Box packs_{Gtk::ORIENTATION_VERTICAL};
  engine::Subscription watch_;
};

// Four rows of a title, a shorter subtitle and a button, as the priced lists show while they load.
Gtk::Widget* pricedRowsSkeleton(int rows = 4);

}  // namespace velmora::billing
