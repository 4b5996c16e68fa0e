#pragma once

// PlanTabNotifier (planTabProvider): the plan tab's work, apart from the page that shows it. It starts the
// Stripe checkouts of a plan, a number plan, an introductory price and a credit pack and opens their hosted
// pages in the browser, resumes a Stripe plan that is set to end or withdraws its scheduled change, ends an
// overlapping plan, undoes a scheduled change, discards a saved credit pack checkout that can never go on,
// and reloads what each of these changes. Each runs as the notifier's own work (runOwnWork): a page closed
// meanwhile only stops waiting, the work still lands and its reloads still happen, so the next page shows
// the outcome.
//
// Its state is what the page draws of that work: the plan actions wait while a plan is ended or a change
// undone, the Stripe banner's button while the plan is resumed or its change withdrawn, and the number
// rental card stays away once the service refused a number plan as unavailable. What the page tells when a
// piece of work ends comes back as a PlanTabOutcome, a message (its texts are the notifier's); a failure
// that has no message of its own is thrown, and the page shows it as the service's error. A refused change
// reloads nothing, so the page keeps what it showed.
//
//   PlanTabNotifier& tab = ref.read(planTabProvider.notifier());
//   engine::Task<PlanTabOutcome> buying = tab.subscribe("pro", "yearly", texts);
//   tell(co_await engine::settle(std::move(buying)));

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::billing {

struct PlanTabState {
  // An overlapping plan is being ended or a scheduled change undone: the plan actions wait.
  bool planActionBusy = false;
  // The Stripe plan is being resumed or its scheduled change withdrawn: the banner's button waits.
  bool stripeActionBusy = false;
  // The service refused a number plan as unavailable: the rental card waits until provisioning is back.
  bool phoneRentalUnavailable = false;

  bool operator==(const PlanTabState&) const = default;
};

// What the page tells once a piece of its work ended: the message, else nothing.
struct PlanTabOutcome {
  std::optional<OutcomeMessage> message;
  // A number plan: the rental sheet has nothing more to offer (rented, paid already, or unavailable).
  bool closesSheet = false;
  // A credit pack: the user's saved checkout can never go on; the page asks before it is discarded.
  std::optional<std::string> stuckCheckoutUser;
};

class PlanTabNotifier : public engine::Notifier<PlanTabState> {
 public:
  static constexpr std::string_view kLogName = "Profile";

  explicit PlanTabNotifier(engine::Ref ref);

  // Drops the plan data so that it is fetched again; the registered numbers too unless told not to.
  void refresh(bool numbers = true);

  // The Stripe checkout of the plan `planId` at `cadence` ("monthly", "yearly"): the page opened, or a
  // change made in place (the plans reload), or the refusal's message; another failure is thrown.
  engine::Task<PlanTabOutcome> subscribe(std::string planId, std::string cadence,
                                         std::shared_ptr<const AppLocalizations> texts);
  // The same for a number plan, monthly; a refusal as unavailable keeps the rental card away and reloads the
  // service's availability and the numbers.
  engine::Task<PlanTabOutcome> rentNumber(std::string planId, std::shared_ptr<const AppLocalizations> texts);
  // The checkout of an introductory price; a failure reloads the user's introductory prices and tells the
  // refusal, or that the switch failed. Nothing to tell once the page opened.
  engine::Task<PlanTabOutcome> firstCheckout(StripeIntroPrice price,
                                             std::shared_ptr<const AppLocalizations> texts);
  // The checkout of a credit pack through its journal, for the signed-in user.
  engine::Task<PlanTabOutcome> buyPack(std::string packId, std::shared_ptr<const AppLocalizations> texts);
  // Discards the user's saved checkout of the pack; false (logged) when the journal could not be written.
  // The plan data reloads after it.
  engine::Task<bool> discardPackCheckout(std::string userId, std::string packId);

  // Resumes the Stripe plan (`resume`) or withdraws its scheduled change; nothing while one of these runs.
  // The plans reload after a success.
  engine::Task<PlanTabOutcome> changeStripePlan(bool resume, std::shared_ptr<const AppLocalizations> texts);
  // Ends the overlapping Stripe plan of `group`; nothing while a plan action runs. The plans reload after it,
  // whatever the answer.
  engine::Task<PlanTabOutcome> endOverlappingPlan(std::string group, OverlappingPlan plan,
                                                  std::shared_ptr<const AppLocalizations> texts);
  // Undoes the scheduled change of `group` (or resumes the cancelled plan: `resume`) and follows the answer;
  // nothing while a plan action runs. A finished change that asks for it reloads the plans.
  engine::Task<std::optional<PlanChangeFlowResult>> undoChange(std::string group,
                                                               ProfileSubscription subscription, bool resume,
                                                               std::shared_ptr<const AppLocalizations> texts);

  // Opens a hosted billing page that passes the Stripe-link check; false when it was refused (logged) or
  // did not open.
  engine::Task<bool> openStripeLink(std::optional<std::string> link);

 private:
  engine::Task<PlanTabOutcome> checkingOut(std::string planId, std::string cadence, bool numberPlan,
                                           std::shared_ptr<const AppLocalizations> texts);
  engine::Task<PlanTabOutcome> introducing(StripeIntroPrice price,
                                           std::shared_ptr<const AppLocalizations> texts);
  engine::Task<void> openFirstCheckout(StripeIntroPrice price);
  engine::Task<PlanTabOutcome> buying(std::string packId, std::shared_ptr<const AppLocalizations> texts);
  engine::Task<bool> runPack(std::string userId, std::string packId);
  engine::Task<bool> discarding(std::string userId, std::string packId);
  engine::Task<PlanTabOutcome> changingStripePlan(bool resume, std::shared_ptr<const AppLocalizations> texts);
  engine::Task<PlanTabOutcome> ending(std::string group, OverlappingPlan plan,
                                      std::shared_ptr<const AppLocalizations> texts);
  engine::Task<std::optional<PlanChangeFlowResult>> undoing(std::string group,
                                                            ProfileSubscription subscription, bool resume,
                                                            std::shared_ptr<const AppLocalizations> texts);
  // A checkout's page opened, or the message that it did not.
  engine::Task<PlanTabOutcome> opened(std::optional<std::string> link, const AppLocalizations& texts);
  void mark(bool PlanTabState::*flag, bool on);
};

inline const engine::NotifierProvider<PlanTabNotifier> planTabProvider{"planTabProvider",
                                                                       engine::autoDispose};

}  // namespace velmora::billing
