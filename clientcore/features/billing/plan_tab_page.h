#pragma once

// PlanTabPage: the plan tab of the You tab ("/profile?tab=1"): the credits the user can spend with the way to
// buy more, the notices about the account's plans, the plans to choose from (monthly or yearly, as cards in a
// grid that fits the width), the number rental entry and the manage billing row. Every purchase runs on
// Stripe's hosted pages in the browser; the page learns the outcome only by reloading its data, which every
// action does when it ends, as F5 and the refresh button do.
//
// The page watches the subscriptions, the plan catalogue, the number plans and the plan tab's notifier
// (planTabProvider) of the container and rebuilds its column whenever one changes: the head (PlanTabHead) and
// the plans (PlanTabPlans). Its own state is only what it shows (the cadence, the number the visit makes room
// for); the purchases, the changes of the plan and their reloads are the notifier's work, which lands even
// when the page went meanwhile, and whose busy flags the page draws. A location with "buy=credits" opens the
// credits sheet once the page is shown. What the plan changes and the number rental sheet's choices lead to
// is decided by PlanTabChanges (state/plan_tab_changes.h); the page shows its sheets and dialogs.
//
// Everything runs on the UI loop; each step after an awaited call first checks that the page still stands
// (its AliveToken), and the modal progress dialog keeps a second purchase from starting while one runs.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/providers/number_release_restore.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/plan_tab_changes.h"
#include "clientcore/features/billing/state/plan_tab_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/job_outcome.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/view/dialog_handle.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::billing {

class PlanTabPage : public Gtk::Box {
 public:
  PlanTabPage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
              engine::ProviderContainer& container);
  ~PlanTabPage() override;

  // Drops the cached plan data so that it is fetched again; the registered numbers too unless told not to.
  void refreshPlanData(bool refreshNumbers = true);
  // Opens the credits sheet unless it is open already (a second request while it is open does nothing).
  void openCreditPurchase();

  // The page's column, for tests that read what it shows.
  Gtk::Box& column() { return column_; }
  bool showYearly() const { return showYearly_; }

 private:
  void render();
  void renderOnce();
  void renderSkeleton();
  void renderData(const SubscriptionsData& data);
  Gtk::Widget* buildHead(const SubscriptionsData& data);
  Gtk::Widget* buildPlans(const SubscriptionsData& data);
  Gtk::Widget* buildAccountRows(const ProfileSubscription* subscription);
  // The credits sheet, or the number plans of a restore, when the location asks for them.
  void openWhatTheLocationAsks();
  void selectCadence(bool yearly);
  // The change options of the "bundle" group, followed while the plans ask for them (null otherwise).
  std::optional<engine::AsyncValue<ChangeOptions>> followBundleOptions(bool wanted);
  // The introductory prices of the signed-in user, followed while they apply; empty otherwise.
  std::vector<StripeIntroPrice> followIntroPrices(bool wanted);

  PlanTabNotifier& work();
  const PlanTabState& workState();
  widgets::ModalContext modalContext();
  void notify(const std::string& message, bool error = true, bool success = false);
  void showOutcome(const std::optional<OutcomeMessage>& message);
  // The failure as the service's error after `prefix`, or `fallback` alone; else the outcome's message.
  void tell(const engine::JobOutcome<PlanTabOutcome>& outcome,
            std::optional<std::string> prefix = std::nullopt,
            std::optional<std::string> fallback = std::nullopt);
  void showProgress();
  void hideProgress();

  engine::Task<void> showCreditPurchaseSheet();
  engine::Task<void> showCreditRatesSheet();
  engine::Task<void> purchaseCreditPack(CreditPack pack);
  // Says what is unknown of a saved checkout that can never go on and discards it when the user agrees.
  engine::Task<void> recoverPackCheckout(std::string userId, std::string packId);
  engine::Task<void> openNoticeLink(std::optional<std::string> link);
  engine::Task<void> stripeAction(bool resume);
  // With a number to restore: restores it again first, and says where it stands.
  engine::Task<RestoreSlot> restoreSlot();

  // What the plan changes show, for their flows (changes_).
  PlanTabChangeSteps changeSteps();
  // In recovery mode for the restore target: the plans that make room for the number.
  void showPhoneRentalSheet(bool recovery = false);
  // Closes the rental sheet once the press has ended, then runs what it is given.
  RentalSheetCloser rentalCloser(engine::DialogHandle sheet);
  void viewRestorePlans(engine::DialogHandle sheet);
  std::string recoveryTitle();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string locale_;

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};

  bool showYearly_ = false;
  bool cadenceChosen_ = false;
  bool subscriptionsErrorLogged_ = false;
  bool catalogErrorLogged_ = false;
  std::optional<std::uint64_t> progressDialog_;
  bool rendering_ = false;
  bool rerender_ = false;

  // The number this visit makes room for ("restore_purchase_id" and "restore_generation" of the location).
  struct RestoreTarget {
    std::string purchaseId;
    std::string generation;
  };
  std::optional<RestoreTarget> restoreTarget_;

  std::vector<engine::Subscription> watches_;
  engine::Subscription bundleOptions_;
  engine::Subscription profile_;
  engine::Subscription introPrices_;
  std::string introPricesUser_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  // Before alive_: the page's coroutines, which may stand in the flows, end before the flows go.
  PlanTabChanges changes_;
  engine::AliveToken alive_;
};

}  // namespace velmora::billing
