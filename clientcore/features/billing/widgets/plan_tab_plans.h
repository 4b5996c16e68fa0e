#pragma once

// PlanTabPlans: the plans section of the plan tab: its header, the cadence tabs (monthly or yearly, with the
// largest yearly saving), the notes under them, the plan cards in a PlansGrid that fits the width, the number
// rental card (while the service offers number plans) and the legal links. Failures of the catalogue and of
// the change options stand above the plans with their retry; while either loads, a skeleton in the cards'
// geometry stands in their place.
//
// It is built from the page's state each time the page renders and keeps nothing: what the page follows
// (the change options of the plan, the user's introductory prices) comes in as PlanTabPlans::Inputs, and
// every press goes out through PlanTabPlans::Actions.
//
//   column.pack_start(*Gtk::make_managed<PlanTabPlans>(ref, texts, data, inputs, actions), Gtk::PACK_SHRINK);

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/async_value.h"
#include "engine/state/ref.h"

namespace velmora::billing {

// The plans' skeleton: the cadence tabs' pill over two plan cards, shimmering.
Gtk::Widget* planListSkeleton();

class PlanTabPlans : public Gtk::Box {
 public:
  struct Inputs {
    engine::AsyncValue<std::vector<Bundle>> catalogue = engine::AsyncValue<std::vector<Bundle>>::loading();
    // The change options of the plan, where they decide its tiles (nothing otherwise).
    std::optional<engine::AsyncValue<ChangeOptions>> options;
    // The user's introductory prices, where they apply.
    std::vector<StripeIntroPrice> introPrices;
    bool showYearly = false;
    // This visit makes room for a number: only the plans with more number lines are offered.
    bool restoring = false;
    // The service refused a number plan as unavailable.
    bool phoneRentalUnavailable = false;
  };
  struct Actions {
    std::function<void(bool yearly)> cadence;
    // A tile the service's options (or the fallback rules) decide.
    std::function<void(const std::string& planId, const PlanTileDecision& decision)> decide;
    // A plain tile's plan, at its introductory price when it has one.
    std::function<void(const Bundle& plan, const std::optional<StripeIntroPrice>& introPrice)> choose;
    std::function<void()> rental;
    std::function<void()> retryCatalogue;
    std::function<void()> retryOptions;
  };

  PlanTabPlans(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, const SubscriptionsData& data,
               Inputs inputs, Actions actions);

 private:
  // What the cards are decided from.
  struct Grid;
  Grid decide(const SubscriptionsData& data) const;
  void packFailures(const Grid& grid);
  void packCadence(const Grid& grid);
  Gtk::Widget* card(const Grid& grid, const Bundle& plan, const SubscriptionsData& data) const;
  Gtk::Widget* rentalCard();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::string locale_;
  Inputs inputs_;
  Actions actions_;
};

}  // namespace velmora::billing
