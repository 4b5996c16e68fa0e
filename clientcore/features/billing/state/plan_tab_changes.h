#pragma once

// PlanTabChanges: the plan tab's changes of a plan, apart from the widgets that show them. It decides what
// the choice of a catalogue plan, a plan tile's press, an undo of a scheduled change, the resumption of an
// interrupted switch of provider, the end of an overlapping plan and the number rental sheet's choices lead
// to, asks the plan tab notifier (planTabProvider) for the work, and follows the outcomes of the sheets and
// dialogs in their order: a plan change that needs a switch of provider opens the switch sheet (as often as
// the service asks for another), a finished one tells its message, reloads the plans and offers to set up the
// numbers it brought, and one owned by another account says so. What is shown (the sheets, the dialogs, the
// notices, the progress dialog) are the page's steps (PlanTabChangeSteps), each a function the page gives.
//
// The page owns it; what it started ends with it (its AliveToken), while the notifier's own work still lands.
//
//   PlanTabChanges changes(ref, texts, steps);
//   engine::spawn(changes.tapPlanTile("bundle", planId, decision), alive_, "plan tile");

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/features/billing/records/catalog_plan.h"
#include "clientcore/features/billing/state/plan_change_inputs.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/plan_tab_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/job_outcome.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::billing {

// Where the number a visit makes room for stands: none to restore, a restore already running, restored (or
// refused for a reason already told), or still in need of a free slot.
enum class RestoreSlot { noTarget, busy, notNeeded, needed };

struct PlanTabChangeSteps {
  // The plan change sheet and the provider switch sheet; their result, none when the user closed them.
  std::function<engine::Task<std::optional<PlanChangeFlowResult>>(PlanChangeSheetInput)> changeSheet;
  std::function<engine::Task<std::optional<PlanChangeFlowResult>>(ProviderSwitchInput)> switchSheet;
  // The confirmation of the end of an overlapping plan of the group; true when confirmed.
  std::function<engine::Task<bool>(OverlappingPlan)> confirmEndOverlapping;
  // The offer to set up the numbers a change brought (it leads to the number selection when taken).
  std::function<engine::Task<void>(std::int64_t count)> offerNumbers;
  // The notice that the subscription belongs to another account.
  std::function<engine::Task<void>()> ownedElsewhere;
  // The confirmation of the cancellation of the Stripe plan (it stays until `date`, where known).
  std::function<engine::Task<bool>(std::optional<std::string> date)> confirmCancelPlan;
  // Tells a refusal, as an error.
  std::function<void(const std::string&)> notify;
  // Tells how a piece of work ended: its failure as the service's error after `prefix`, else its message.
  std::function<void(const engine::JobOutcome<PlanTabOutcome>&, std::optional<std::string> prefix)> tell;
  // The modal progress dialog while a number plan's checkout starts.
  std::function<void()> showProgress;
  std::function<void()> hideProgress;
  // Restores the visit's number again, where it has one, and says where it stands.
  std::function<engine::Task<RestoreSlot>()> restoreSlot;
};

// Closes the rental sheet once the press that asked for it has ended, then runs the function it is given.
using RentalSheetCloser = std::function<void(std::function<void()> then)>;

// Why the number plan `planId` may not be rented now, or nothing when it may: a plan managed elsewhere, a
// change the current provider does not allow, or a number count the service does not offer.
std::optional<std::string> rentalRefusal(const std::string& planId, const SubscriptionsData* data,
                                         const ServiceAvailability& services,
                                         const RegisteredNumbersData* numbers, const AppLocalizations& texts);

// What the plan change sheet of a tile of `group` starts from: the current plan from the subscriptions, the
// service's own view of it from the group's change options where they give one, the target from the tile
// and the catalogue.
struct PlanChangeSources {
  const SubscriptionsData* data = nullptr;
  const Bundle* entry = nullptr;
  const std::vector<CatalogPlan>* plans = nullptr;
  const ChangeOptions* options = nullptr;
};
PlanChangeSheetInput planChangeSheetInput(const AppLocalizations& texts, std::string_view locale,
                                          const std::string& group, const std::string& planId,
                                          const PlanTileDecision& decision, const PlanChangeSources& sources);

// The switch sheet that takes up the interrupted move of `subscription` to Stripe, titled with the target
// plan where the pending change names one; nothing when there is no switch to resume.
std::optional<ProviderSwitchInput> resumedSwitchInput(const AppLocalizations& texts, std::string_view locale,
                                                      const ProfileSubscription& subscription,
                                                      const std::vector<Bundle>* bundles,
                                                      const std::vector<CatalogPlan>* plans);

class PlanTabChanges {
 public:
  PlanTabChanges(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, PlanTabChangeSteps steps);

  // A plan of the catalogue chosen at `cadence` ("monthly", "yearly"): its checkout, or the introductory
  // price's, once the plan may be chosen (a free plan cancels the paid one after a confirmation). With a
  // number to restore, a plan is bought only to make room for it.
  engine::Task<void> selectBundle(Bundle plan, std::optional<StripeIntroPrice> introPrice,
                                  std::string cadence);
  // A plan tile of `group` pressed: a store's plan is managed in that store, a change opens its sheet and
  // its result is followed. With a number to restore the number goes first, unless `forRestore`.
  engine::Task<void> tapPlanTile(std::string group, std::string planId, PlanTileDecision decision,
                                 bool forRestore = false);
  // Undoes the scheduled change of `group`, or resumes its cancelled plan (also one that does not renew, for
  // a restore).
  engine::Task<void> undoPendingChange(std::string group, ProfileSubscription subscription,
                                       bool forRestore = false);
  engine::Task<void> resumeProviderSwitch(ProfileSubscription subscription);
  // Ends the overlapping Stripe plan of `group` once the user confirmed.
  engine::Task<void> endOverlappingPlan(std::string group, OverlappingPlan plan);
  // A plan billed by a store is managed in that store: its subscriptions page opens in the browser (the
  // subscription's own link when it names that page). A page that does not open is said; the plans reload.
  engine::Task<void> manageInStore(std::string group, std::optional<ProfileSubscription> subscription,
                                   bool google);
  // The same for an overlapping plan, by the route its store manages it with.
  engine::Task<void> manageOverlappingPlan(OverlappingPlan plan);

  // The number rental sheet's choices; `recovery` in the sheet of a restore, which first restores the
  // number again and closes when it no longer needs a slot.
  engine::Task<void> chooseRental(std::string planId, bool recovery, RentalSheetCloser close);
  engine::Task<void> decideRental(std::string planId, PlanTileDecision decision, bool recovery,
                                  RentalSheetCloser close);
  engine::Task<void> keepRentalPlan(std::string group, ProfileSubscription subscription,
                                    RentalSheetCloser close);

  // Follows the result of a plan change sheet: the switch sheets it asks for, then the finished change's
  // message, reload and number offer, or the notice of a plan owned elsewhere.
  engine::Task<void> followResult(std::string group, std::optional<PlanChangeFlowResult> result,
                                  std::optional<std::string> targetName,
                                  std::optional<BillingCadence> targetCadence = std::nullopt,
                                  std::optional<std::string> listPrice = std::nullopt);

 private:
  PlanTabNotifier& work();
  engine::Task<bool> restoreNeedsSlot();
  // Whether the plan may be chosen now; says why not where it may not.
  engine::Task<bool> bundleChoosable(Bundle plan, std::string cadence);
  engine::Task<bool> recoveryCheck(RentalSheetCloser close);
  engine::Task<void> rentNumber(std::string planId, RentalSheetCloser close);

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::string locale_;
  PlanTabChangeSteps steps_;
  engine::AliveToken alive_;
};

}  // namespace velmora::billing
