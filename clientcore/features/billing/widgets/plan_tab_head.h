#pragma once

// PlanTabHead: the head of the plan tab, above the plans: the credits (with their rates and the way to buy
// more), the Stripe offers (unless the visit makes room for a number), the notices about the account and its
// plans (a review the account needs, a change in progress, a plan that continues, overlapping plans), the
// cards of scheduled changes of the plan and of the number plan with their undo, and the Stripe banner (a
// cancelled plan's resume, a scheduled change's withdrawal, or a plan managed elsewhere).
//
// Built from the subscriptions each time the page renders; every press goes out through PlanTabHead::Actions,
// and the page's busy flags make the buttons of running work wait.
//
//   column.pack_start(*Gtk::make_managed<PlanTabHead>(texts, container, data, options, actions), ...);

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/views/state/billing_notice_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::billing {

class PlanTabHead : public Gtk::Box {
 public:
  struct Options {
    // The Stripe offers show (not while the visit makes room for a number).
    bool offers = true;
    bool planActionBusy = false;
    bool stripeActionBusy = false;
  };
  struct Actions {
    std::function<void()> rates;
    std::function<void()> buy;
    std::function<void(BillingNoticeAction action, const std::optional<std::string>& link)> notice;
    std::function<void(const std::string& group, const ProfileSubscription& subscription)> undo;
    std::function<void(const OverlappingPlan& plan)> manageOverlapping;
    std::function<void(const std::string& group, const OverlappingPlan& plan)> cancelOverlapping;
    // The Stripe banner's button: resume the plan (true) or withdraw its scheduled change.
    std::function<void(bool resume)> stripe;
  };

  PlanTabHead(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
              const SubscriptionsData& data, Options options, Actions actions);

 private:
  void packBundle(const ProfileSubscription& bundle);
  void packNumberPlan(const ProfileSubscription& rental);
  void packNotice(const std::optional<BillingNoticeContent>& content);
  Gtk::Widget* overlapNotice(const std::string& group, const std::vector<OverlappingPlan>& plans,
                             bool forNumberPlan);
  Gtk::Widget* stripeBanner(const ProfileSubscription* subscription);

  std::shared_ptr<const AppLocalizations> texts_;
  std::string locale_;
  Options options_;
  Actions actions_;
};

}  // namespace velmora::billing
