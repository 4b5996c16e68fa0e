#pragma once

// CreditsHeroView: the card at the top of the plan tab: the credits the user can spend now, the monthly and
// purchased share while the service reports no wallet, a button for the credit rates and the "Add credits"
// button. From 480 px of its own width the texts, the rates button and the buy button stand in one row;
// narrower, the buy button takes its own line below. CreditRatesView is the body of the credit rates sheet:
// what each kind of usage costs (it follows the credit rates while it is shown) and the fixed explanations.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/state/ref.h"

namespace velmora::billing {

inline constexpr int kCreditsHeroRowWidth = 480;

class CreditsHeroView : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> rates;
    std::function<void()> buy;
  };
  // Without figures: the placeholder of the card while the subscriptions load.
  CreditsHeroView(const AppLocalizations& texts, std::optional<CreditsHeroFigures> figures,
                  std::string_view localeName, bool canPurchaseHere, Actions actions);
  ~CreditsHeroView() override;

  Gtk::Button& buyButton() { return *buy_; }
  // The buy button stands in the balance row.
  bool buyInRow() const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void place(bool inRow);

  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box below_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button* buy_ = nullptr;
  bool inRow_ = true;
  sigc::connection pending_;
};

class CreditRatesView : public Gtk::Box {
 public:
  CreditRatesView(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts);

 private:
  void render();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  Gtk::Box rates_{Gtk::ORIENTATION_VERTICAL};
  engine::Subscription watch_;
};

// The label, icon tone and cost of one rate row.
struct CreditRateLine {
  std::string label;
  std::string cost;
  bool operator==(const CreditRateLine&) const = default;
};
CreditRateLine creditRateLine(const CreditRate& rate, const AppLocalizations& texts);

}  // namespace velmora::billing
