#pragma once

// NumberRentalSheet: the body of the "Velmora numbers" sheet: the number plans of the plan catalogue by the
// numbers they cover, each with its monthly price and one button: "Current plan" on the user's plan, "Choose
// plan" where the plan can be bought now, "Not available" where it cannot (the numbers it needs cannot be
// provisioned, or the current number plan may not change), or the plan tile's own action where the service
// decides the plan change. Below them the footers of the sheet. It follows the plans, the subscriptions and
// the service's availability while it is shown.
//
// In recovery mode (a released number that cannot be restored without a free number slot) it lists only the
// plans with more numbers than the current one, offers to keep the current plan where a scheduled change
// would take slots away, and ends with the way to the plans of the plan tab.
//
// Off screen (its sheet closed, or its window hidden) it follows nothing and builds nothing: a closed sheet's
// content is only destroyed later, and rows rebuilt into it meanwhile outlive the window's theme. Back on
// screen it shows what changed and follows again.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/number_rental_rules.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/state/async_value.h"
#include "engine/state/ref.h"

namespace velmora::billing {

class NumberRentalSheet : public Gtk::Box {
 public:
  struct Actions {
    // A plain row's "Choose plan".
    std::function<void(const std::string& planId)> choose;
    // A decided row's action.
    std::function<void(const std::string& planId, const PlanTileDecision& decision)> decide;
    // Recovery mode: a slot-losing plan's "Keep current plan" or "Resume subscription", and "View plans".
    std::function<void(const std::string& group, const ProfileSubscription& subscription)> undo;
    std::function<void()> viewPlans;
  };
  NumberRentalSheet(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, std::string localeName,
                    bool canPurchaseHere, Actions actions, bool recovery = false);

 private:
  // What the rows are decided from.
  struct Rows;
  void follow();
  void render();
  // Recovery before the subscriptions are known: their failure with its retry, or the rows' skeleton.
  void renderWaiting(const engine::AsyncValue<SubscriptionsData>& subscriptions);
  Rows decide(const SubscriptionsData* data);
  // Recovery: the rows that keep what a plan has where a scheduled change would take slots away; whether
  // there were any.
  bool packKeepRows(Gtk::Box& column, const SubscriptionsData& data, const ProfileSubscription* current);
  void packNotices(Gtk::Box& column, const Rows& rows);
  // The number plans' card; `empty` is set when the catalogue has none to offer.
  Gtk::Widget* plansContent(const Rows& rows, bool slotLosing, bool& empty);
  Gtk::Widget* planRow(const Rows& rows, const RentalPlanEntry& entry);
  void packFooters(Gtk::Box& column, bool empty);
  void on_map() override;
  void on_unmap() override;

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::string locale_;
  bool canPurchaseHere_;
  Actions actions_;
  bool recovery_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  std::vector<engine::Subscription> watches_;
  engine::Subscription numbers_;
  engine::Subscription options_;
  bool followingNumbers_ = false;
  bool following_ = false;
};

}  // namespace velmora::billing
