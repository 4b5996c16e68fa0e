/*
 * Turns a choice made on the plan tab into checks, sheets, store pages or notifier work, and tells
 * how each ended. The free functions above the class compute refusals and sheet inputs from the
 * data they are handed; the coroutines read that data from the providers, call them and show the
 * outcome through `steps_`. Tile presses, undos and resumed switches end in followResult, which
 * goes on opening switch sheets until the result asks for none. The number to restore comes before
 * a purchase, because restoring it may make the purchase needless. Arguments are taken by value
 * since these coroutines suspend while sheets and requests are open.
 */
#include "clientcore/features/billing/state/plan_tab_changes.h"

#include <utility>
#include <variant>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"
#include "clientcore/features/billing/state/apple_subscription_manager.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/google_subscription_manager.h"
#include "clientcore/features/billing/state/overlap_rules.h"
#include "clientcore/features/billing/state/pending_undo_rules.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/state/provider_switch_rules.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::billing {

// The checks run from the most specific reason to the most general, and the first that applies
// gives the text. Without subscriptions (`data` null) the first two are skipped and just the
// offered count can refuse.
std::optional<std::string> rentalRefusal(const std::string& planId, const SubscriptionsData* data,
                                         const ServiceAvailability& services,
                                         const RegisteredNumbersData* numbers, const AppLocalizations& t) {
  const ProfileSubscription* current = data ? data->entitled(SubscriptionsData::kPhoneRental) : nullptr;
  if (current && !current->manageable) return t.billingMobileManageElsewhere();
  // An id that holds no count is taken as 0, and so is having no rental at all; the comparisons
  // below then need no separate case for either.
  const std::int64_t target = phoneRentalCountFromPlanId(planId).value_or(0);
  const std::int64_t currentCount = current ? phoneRentalCountFromPlanId(current->planId).value_or(0) : 0;
  if (data) {
    const PlanChangeRestriction restriction =
        PlanChangePolicy::restrictionFor(*data, false, SubscriptionsData::kPhoneRental);
    // An active Apple rental blocks everything but a move to fewer numbers: from 3 to 2 passes
    // this check, while 2 to 2 and 2 to 3 are refused. The two wallet restrictions refuse whatever
    // the count.
    const bool refused = restriction == PlanChangeRestriction::walletStripe ||
                         restriction == PlanChangeRestriction::walletStripeLocked ||
                         (restriction == PlanChangeRestriction::appleActive && !(target < currentCount));
    if (refused) {
      // The policy may have no text for a restriction; the general sentence then keeps the refusal
      // from being lost, since an empty optional would mean that renting is allowed.
      return PlanChangePolicy::phoneRentalExplanation(restriction, t)
          .value_or(t.prepaidPhoneRentalChangeUnavailable());
    }
  }
  if (!phoneRentalCountOffered(services, numbers, currentCount, target))
    return t.prepaidPhoneRentalUnavailable();
  return std::nullopt;
}

// Fills the input in layers: names and price first, then the subscription's fields, then the
// target's slots, and last the service's view, which overwrites what the subscription gave. The
// order matters, as the later layer is meant to win. Each source may be null and then leaves its
// fields as they were.
PlanChangeSheetInput planChangeSheetInput(const AppLocalizations& t, std::string_view locale,
                                          const std::string& group, const std::string& planId,
                                          const PlanTileDecision& decision,
                                          const PlanChangeSources& sources) {
  const ProfileSubscription* subscription = sources.data ? sources.data->entitled(group) : nullptr;
  const bool numberPlan = group == SubscriptionsData::kPhoneRental;
  // A tile without an option has no cadence of its own, so the price lookup below gets none
  // either.
  const std::optional<BillingCadence> targetCadence =
      decision.option ? decision.option->target.cadence : std::optional<BillingCadence>();
  PlanChangeSheetInput input{
      .group = group,
      .decision = decision,
      .currentPlanName = planDisplayName(
          t, subscription ? std::optional<std::string_view>(subscription->planId) : std::nullopt),
      .targetPlanName = planDisplayName(t, planId),
      .listPrice = catalogPrice(planId, targetCadence, sources.entry, sources.plans, locale)};
  if (subscription) {
    input.currentPlanId = subscription->planId;
    // Whatever is not exactly "yearly" counts as monthly here, an empty period included.
    input.currentCadence =
        subscription->billingPeriod == "yearly" ? BillingCadence::yearly : BillingCadence::monthly;
    // The renewal date wins; the end date stands in for a plan that has no renewal ahead.
    input.currentPeriodEnd = subscription->renewsAt ? subscription->renewsAt : subscription->endsAt;
    // A rental carries its number count in the plan id, other plans in their line limit. An id
    // without a count gives 0.
    input.currentNumberSlots = numberPlan ? phoneRentalCountFromPlanId(subscription->planId).value_or(0)
                                          : subscription->didLineLimit;
    if (subscription->manage) input.storeGroupId = subscription->manage->subscriptionGroupId;
    input.currentPlanEnding = subscription->platform == "stripe" && subscription->autoRenewing == false;
  }
  // The target's slots follow the same split. A bundle missing from the catalogue leaves them
  // unset instead of claiming 0.
  if (numberPlan) {
    input.targetNumberSlots = phoneRentalCountFromPlanId(planId);
  } else if (sources.entry) {
    input.targetNumberSlots = sources.entry->didLineLimit;
  }
  // The service's own view of the current plan, where its change options give one, comes first.
  if (sources.options) {
    // The options are narrowed to this desktop's platform first, so that `current` is read from
    // the record that applies here.
    const ChangeOptionsRecord options =
        ChangeOptionsRecord::of(*sources.options).forPlatform(kDesktopPlanChangePlatform);
    if (options.current) {
      // Fields are replaced one by one: when the service gives a cadence but no plan id, the id
      // from the subscription stays beside the new cadence. The ending flag is the exception and
      // is recomputed whenever `current` exists, so a true set above turns false if the service
      // names a provider other than Stripe.
      const ChangeCurrent& now = *options.current;
      if (now.planId) input.currentPlanId = *now.planId;
      if (now.cadence) input.currentCadence = *now.cadence;
      if (now.periodEnd) input.currentPeriodEnd = *now.periodEnd;
      input.currentPlanEnding = now.provider == BillingProvider::stripe && now.autoRenewing == false;
    }
  }
  return input;
}

// An empty result means there is nothing to resume. Otherwise the input may still lack name, price
// and cadence, as these come from the pending change's target, which can be missing in whole or in
// part; resumeProviderSwitch fills in a name for what follows.
std::optional<ProviderSwitchInput> resumedSwitchInput(const AppLocalizations& t, std::string_view locale,
                                                      const ProfileSubscription& subscription,
                                                      const std::vector<Bundle>* bundles,
                                                      const std::vector<CatalogPlan>* plans) {
  const std::optional<ProviderSwitch> required = resumableSwitchOf(subscription);
  if (!required) return std::nullopt;
  // The switch is filed under the bundle group, and resumeProviderSwitch passes the same group to
  // followResult; the two must stay in step.
  ProviderSwitchInput input{.subscriptionId = std::string(SubscriptionsData::kBundle), .required = *required};
  if (subscription.pendingChange && subscription.pendingChange->target) {
    const std::optional<std::string>& targetId = subscription.pendingChange->target->planId;
    input.targetCadence = subscription.pendingChange->target->cadence;
    if (targetId) {
      const Bundle* entry = catalogueEntry(bundles, *targetId);
      input.targetPlanName = changeTargetName(t, *targetId, entry);
      input.listPrice = catalogPrice(*targetId, input.targetCadence, entry, plans, locale);
    }
  }
  return input;
}

// `locale_` is read from the member `texts_`, not from the parameter, which has been moved from by
// then. This relies on `texts_` being declared before `locale_`, and on the texts not being null.
PlanTabChanges::PlanTabChanges(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                               PlanTabChangeSteps steps)
    : ref_(std::move(ref)),
      texts_(std::move(texts)),
      locale_(texts_->localeName()),
      steps_(std::move(steps)) {}

// The notifier is looked up at each use, so no reference to it is held across a suspension.
PlanTabNotifier& PlanTabChanges::work() { return ref_.read(planTabProvider.notifier()); }

// Reloads the plans at the end whether or not a page opened.
engine::Task<void> PlanTabChanges::manageInStore(std::string group,
                                                 std::optional<ProfileSubscription> subscription,
                                                 bool google) {
  bool opened = false;
  if (google) {
    // `data` and `manager` are locals of the coroutine, so the pointer handed to manageGroup and
    // the manager itself stay valid while the call is awaited.
    const engine::AsyncValue<SubscriptionsData> data = ref_.read(subscriptionsProvider);
    const std::shared_ptr<GoogleSubscriptionManager> manager = ref_.read(googleSubscriptionManagerProvider);
    engine::Task<GoogleManageResult> managing = manager->manageGroup(data.valueOrNull(), group);
    GoogleManageResult managed = co_await std::move(managing);
    // Just this result leads to the second attempt; another failure goes straight to the notice
    // below.
    if (managed == GoogleManageResult::notGoogle) {
      // The data moved on meanwhile: Google Play's own page still lists the subscription.
      engine::Task<GoogleManageResult> fallback = manager->manage(std::nullopt, std::nullopt);
      managed = co_await std::move(fallback);
    }
    opened = managed == GoogleManageResult::opened;
  } else {
    // The App Store's native sheet is not on this desktop: its subscriptions page is, with the service's link
    // when it sent one.
    ManageRoute route{.provider = BillingProvider::apple, .method = ManageMethod::storeManageUrl};
    // The link is optional: with no subscription, or one without manage details, the route goes
    // out without a url.
    if (subscription && subscription->manage) route.url = subscription->manage->url;
    engine::Task<AppleManageResult> managing =
        ref_.read(appleSubscriptionManagerProvider)->manageRoute(route);
    opened = co_await std::move(managing) == AppleManageResult::url;
  }
  if (!opened) {
    const AppLocalizations& t = *texts_;
    steps_.notify(google ? t.planChangeGoogleManageUnavailable() : t.iapManageSubscriptionUnavailable());
  }
  work().refresh();
}

// Unlike manageInStore this takes its route from the plan itself, has no second attempt for Google
// and does not reload the plans. A provider other than Google goes to the Apple manager.
engine::Task<void> PlanTabChanges::manageOverlappingPlan(OverlappingPlan plan) {
  const ManageRoute route = overlapManageRoute(plan, kDesktopPlanChangePlatform);
  const bool google = plan.provider == BillingProvider::google;
  bool opened = false;
  if (google) {
    engine::Task<GoogleManageResult> managing =
        ref_.read(googleSubscriptionManagerProvider)->manageRoute(route, std::nullopt);
    opened = co_await std::move(managing) == GoogleManageResult::opened;
  } else {
    engine::Task<AppleManageResult> managing =
        ref_.read(appleSubscriptionManagerProvider)->manageRoute(route);
    const AppleManageResult managed = co_await std::move(managing);
    // The route can lead to a native sheet as well as to a page, and both count as opened.
    opened = managed == AppleManageResult::url || managed == AppleManageResult::sheet;
  }
  if (!opened) {
    const AppLocalizations& t = *texts_;
    steps_.notify(google ? t.planChangeGoogleManageUnavailable() : t.iapManageSubscriptionUnavailable());
  }
}

// True means the caller may go on with the purchase: either there is no number to restore, or it
// still lacks a slot. A restore that is running or no longer needed gives false, and the caller
// stops without a word of its own.
engine::Task<bool> PlanTabChanges::restoreNeedsSlot() {
  engine::Task<RestoreSlot> checking = steps_.restoreSlot();
  const RestoreSlot slot = co_await std::move(checking);
  co_return slot == RestoreSlot::noTarget || slot == RestoreSlot::needed;
}

// Stricter than restoreNeedsSlot: noTarget gives false here, since a recovery sheet has no purpose
// without a number. The sheet is closed for notNeeded alone; with noTarget or busy it stays open.
engine::Task<bool> PlanTabChanges::recoveryCheck(RentalSheetCloser close) {
  engine::Task<RestoreSlot> checking = steps_.restoreSlot();
  const RestoreSlot slot = co_await std::move(checking);
  // Restored, or refused for a reason already told: the sheet has nothing more to offer.
  if (slot == RestoreSlot::notNeeded) close({});
  co_return slot == RestoreSlot::needed;
}

// Answers whether selectBundle may go on to the checkout, and shows the refusal, store page or
// confirmation itself. The checks need this order: the policy can refuse a free plan before a
// store page or a cancellation is offered. Without a current subscription it answers true.
engine::Task<bool> PlanTabChanges::bundleChoosable(Bundle plan, std::string cadence) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* subscription = data ? data->entitled(SubscriptionsData::kBundle) : nullptr;
  // A monthly price of 0 marks the free plan, and choosing that means cancelling the current one.
  const bool paid = plan.monthlyPrice != 0;
  if (paid && subscription && !subscription->manageable) {
    steps_.notify(t.billingMobileManageElsewhere());
    co_return false;
  }
  if (data && subscription) {
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    const Bundle* current = catalogueEntry(bundles.valueOrNull(), subscription->planId);
    // A current plan that is not in the loaded catalogue is ranked with sort order 0.
    if (!PlanChangePolicy::allows(PlanChangePolicy::restrictionFor(*data, false), subscription->billingPeriod,
                                  current ? current->sortOrder : 0, plan, cadence)) {
      steps_.notify(t.prepaidPlanNotAvailable());
      co_return false;
    }
  }
  if (!paid && subscription && subscription->platform != "stripe") {
    // A plan billed by a store is cancelled in that store.
    engine::Task<void> managing = manageInStore(std::string(SubscriptionsData::kBundle), *subscription,
                                                subscription->platform == "google");
    co_await std::move(managing);
    // False even when the store's page opened: the cancellation happens there, so no checkout may
    // follow.
    co_return false;
  }
  if (!paid && subscription && subscription->platform == "stripe") {
    // The expiry date is preferred and the renewal date is the fallback. If neither can be
    // formatted, the confirmation is asked without a date.
    std::optional<std::string> date = formatExpiresDate(subscription->expiresAt, locale_);
    if (!date) date = formatExpiresDate(subscription->renewalDate, locale_);
    engine::Task<bool> asking = steps_.confirmCancelPlan(std::move(date));
    // A confirmed cancellation returns true, and selectBundle then carries it out by subscribing
    // to the free plan.
    co_return co_await std::move(asking);
  }
  co_return true;
}

engine::Task<void> PlanTabChanges::selectBundle(Bundle plan, std::optional<StripeIntroPrice> introPrice,
                                                std::string cadence) {
  engine::Task<bool> restoring = restoreNeedsSlot();
  if (!co_await std::move(restoring)) co_return;
  engine::Task<bool> choosable = bundleChoosable(plan, cadence);
  if (!co_await std::move(choosable)) co_return;
  // Shown after the restore and the confirmation are over, so the modal dialog does not cover
  // their questions.
  steps_.showProgress();
  // The texts go along as a shared pointer, which keeps them alive for the notifier's work even if
  // this object ends first.
  engine::Task<PlanTabOutcome> buying = introPrice ? work().firstCheckout(*introPrice, texts_)
                                                   : work().subscribe(plan.bundleId, cadence, texts_);
  // The failure is settled into an outcome instead of being thrown here; otherwise hideProgress
  // would be skipped and the dialog would stay up.
  const engine::JobOutcome<PlanTabOutcome> outcome = co_await engine::settle(std::move(buying));
  steps_.hideProgress();
  steps_.tell(outcome, texts_->profileScreenBundleChangeErrorPrefix());
}

// Sorts a press into three ends: nothing, the store's page, or the change sheet with its
// follow-up. The subscriptions are read after the restore has been awaited, so the decision works
// on what is current by then.
engine::Task<void> PlanTabChanges::tapPlanTile(std::string group, std::string planId,
                                               PlanTileDecision decision, bool forRestore) {
  if (work().state().planActionBusy || !decision.enabled()) co_return;
  // A plan chosen to make room for a number: the number is restored again first, and the plan is only
  // changed while it still needs the slot.
  if (!forRestore) {
    engine::Task<bool> restoring = restoreNeedsSlot();
    if (!co_await std::move(restoring)) co_return;
  }
  if (decision.kind == PlanTileKind::cancelInStore || decision.kind == PlanTileKind::manageInStore) {
    // A plan billed by a store is managed in that store's subscriptions page.
    const engine::AsyncValue<SubscriptionsData> data = ref_.read(subscriptionsProvider);
    const ProfileSubscription* current = data.valueOrNull() ? data.valueOrNull()->entitled(group) : nullptr;
    engine::Task<void> managing = manageInStore(group, current ? std::optional(*current) : std::nullopt,
                                                decision.store == BillingProvider::google);
    co_await std::move(managing);
    co_return;
  }
  if (!decision.startsChange()) co_return;
  // The entry is copied because `bundles` ends with the block below, while the sheet input and the
  // title still need it. Rentals are not looked up among the bundles and keep it empty.
  std::optional<Bundle> entry;
  if (group != SubscriptionsData::kPhoneRental) {
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    if (const Bundle* found = catalogueEntry(bundles.valueOrNull(), planId)) entry = *found;
  }
  // These values are held in locals because the sources passed below are plain pointers into them.
  const engine::AsyncValue<SubscriptionsData> data = ref_.read(subscriptionsProvider);
  const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
  const engine::AsyncValue<ChangeOptions> options = ref_.read(changeOptionsProvider(group));
  const PlanChangeSheetInput input = planChangeSheetInput(
      *texts_, locale_, group, planId, decision,
      {data.valueOrNull(), entry ? &*entry : nullptr, plans.valueOrNull(), options.valueOrNull()});
  // The input is copied into the sheet, not moved, as its list price is used again for a switch
  // that may follow.
  engine::Task<std::optional<PlanChangeFlowResult>> sheet = steps_.changeSheet(input);
  std::optional<PlanChangeFlowResult> result = co_await std::move(sheet);
  // A switch of provider that follows is titled with the plan's own name, or as a plain plan change.
  const std::optional<BillingCadence> targetCadence =
      decision.option ? decision.option->target.cadence : std::optional<BillingCadence>();
  engine::Task<void> following =
      followResult(group, std::move(result), changeTargetName(*texts_, planId, entry ? &*entry : nullptr),
                   targetCadence, input.listPrice);
  co_await std::move(following);
}

// An empty result, from a sheet the user closed, ends the flow silently at whatever round it
// comes.
engine::Task<void> PlanTabChanges::followResult(std::string group, std::optional<PlanChangeFlowResult> result,
                                                std::optional<std::string> targetName,
                                                std::optional<BillingCadence> targetCadence,
                                                std::optional<std::string> listPrice) {
  // A switch sheet's result is handled the same way, as often as the service asks for another switch.
  while (result) {
    const auto* needs = std::get_if<PlanChangeNeedsSwitch>(&*result);
    if (!needs) break;
    // Name, cadence and price are copied in each round, since a second switch request needs them
    // again. `needs` points into `result`, so the input has to be built before `result` is
    // replaced.
    ProviderSwitchInput input{.subscriptionId = group,
                              .required = ProviderSwitch::of(needs->required),
                              .targetCadence = targetCadence,
                              .listPrice = listPrice,
                              .targetPlanName = targetName};
    engine::Task<std::optional<PlanChangeFlowResult>> switching = steps_.switchSheet(std::move(input));
    result = co_await std::move(switching);
    // Runs before the loop looks at the new result, so the plans are reloaded even when the switch
    // sheet was just closed.
    work().refresh();
  }
  if (!result) co_return;
  if (const auto* finished = std::get_if<PlanChangeFinished>(&*result)) {
    // `tell` takes a job's outcome, so the message is wrapped as a success; there is no failure to
    // prefix.
    engine::JobOutcome<PlanTabOutcome> told;
    told.succeed(PlanTabOutcome{.message = finished->message});
    steps_.tell(told, std::nullopt);
    // The reload is started before the number offer, which waits for the user and would otherwise
    // hold it back.
    if (finished->refresh) work().refresh();
    if (finished->numberSlots > 0) {
      engine::Task<void> offering = steps_.offerNumbers(finished->numberSlots);
      co_await std::move(offering);
    }
    co_return;
  }
  if (std::holds_alternative<PlanChangeOwnedElsewhere>(*result)) {
    engine::Task<void> telling = steps_.ownedElsewhere();
    co_await std::move(telling);
  }
}

engine::Task<void> PlanTabChanges::undoPendingChange(std::string group, ProfileSubscription subscription,
                                                     bool forRestore) {
  if (work().state().planActionBusy) co_return;
  const std::optional<PendingUndo> undo = pendingUndoFor(subscription, kDesktopPlanChangePlatform);
  if (!undo) co_return;
  if (*undo == PendingUndo::storeManage) {
    // Read before the subscription is moved into the call: the order in which arguments are
    // evaluated is not fixed. The name and `resume` below are taken before their move for the same
    // reason.
    const bool google = subscription.platform == "google";
    engine::Task<void> managing = manageInStore(group, std::move(subscription), google);
    co_await std::move(managing);
    co_return;
  }
  const std::string name = planDisplayName(*texts_, std::optional<std::string_view>(subscription.planId));
  // Chooses between resuming the plan and dropping a scheduled change. A plan that merely does not
  // renew is resumed for a restore, but outside one it is treated as a change to undo unless a
  // cancellation is pending.
  const bool resume = isPendingCancellation(subscription) ||
                      (forRestore && (subscription.isCancelled() || subscription.autoRenewing == false));
  engine::Task<std::optional<PlanChangeFlowResult>> undoing =
      work().undoChange(group, std::move(subscription), resume, texts_);
  std::optional<PlanChangeFlowResult> result = co_await std::move(undoing);
  // A finished undo has reloaded what it changed already.
  if (auto* finished = result ? std::get_if<PlanChangeFinished>(&*result) : nullptr)
    finished->refresh = false;
  engine::Task<void> following = followResult(group, std::move(result), name);
  co_await std::move(following);
}

// Opens the switch sheet directly, without a change sheet before it, and hands its result to
// followResult for any further switches.
engine::Task<void> PlanTabChanges::resumeProviderSwitch(ProfileSubscription subscription) {
  if (work().state().planActionBusy) co_return;
  const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
  const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
  std::optional<ProviderSwitchInput> input =
      resumedSwitchInput(*texts_, locale_, subscription, bundles.valueOrNull(), plans.valueOrNull());
  if (!input) co_return;
  // Cadence, price and name are saved first because the input is moved into the sheet.
  const std::optional<BillingCadence> cadence = input->targetCadence;
  const std::optional<std::string> listPrice = input->listPrice;
  std::optional<std::string> name = input->targetPlanName;
  const bool namesTarget = subscription.pendingChange && subscription.pendingChange->target &&
                           subscription.pendingChange->target->planId;
  engine::Task<std::optional<PlanChangeFlowResult>> switching = steps_.switchSheet(std::move(*input));
  std::optional<PlanChangeFlowResult> result = co_await std::move(switching);
  // followResult reloads just after the sheets it opens itself, so the first one needs its own
  // reload.
  work().refresh();
  // With no target id in the pending change, later sheets are titled from the plan the user has
  // now.
  if (!namesTarget) name = changeTargetName(*texts_, subscription.planId, nullptr);
  engine::Task<void> following =
      followResult(std::string(SubscriptionsData::kBundle), std::move(result), name, cadence, listPrice);
  co_await std::move(following);
}

engine::Task<void> PlanTabChanges::endOverlappingPlan(std::string group, OverlappingPlan plan) {
  if (work().state().planActionBusy) co_return;
  // The plan is copied for the question, as it is still needed for the work once confirmed.
  engine::Task<bool> asking = steps_.confirmEndOverlapping(plan);
  if (!co_await std::move(asking)) co_return;
  engine::Task<PlanTabOutcome> ending = work().endOverlappingPlan(std::move(group), std::move(plan), texts_);
  steps_.tell(co_await engine::settle(std::move(ending)), std::nullopt);
}

// Rents straight from the sheet, which stays open until rentNumber succeeds. A recovery that
// closes the sheet also returns false, so `close` is not called twice.
engine::Task<void> PlanTabChanges::chooseRental(std::string planId, bool recovery, RentalSheetCloser close) {
  if (recovery) {
    engine::Task<bool> checking = recoveryCheck(close);
    if (!co_await std::move(checking)) co_return;
  }
  engine::Task<void> renting = rentNumber(std::move(planId), std::move(close));
  co_await std::move(renting);
}

engine::Task<void> PlanTabChanges::decideRental(std::string planId, PlanTileDecision decision, bool recovery,
                                                RentalSheetCloser close) {
  if (recovery) {
    engine::Task<bool> checking = recoveryCheck(close);
    if (!co_await std::move(checking)) co_return;
  }
  // The sheet closes after the press has ended; the change sheet follows it.
  close([this, token = alive_.weak(), planId, decision, recovery] {
    if (token.alive())
      engine::spawn(tapPlanTile(std::string(SubscriptionsData::kPhoneRental), planId, decision, recovery),
                    alive_, "rental tile");
  });
}

// Has no recovery flag: the check runs on each call, and the undo follows when the number still
// needs a slot.
engine::Task<void> PlanTabChanges::keepRentalPlan(std::string group, ProfileSubscription subscription,
                                                  RentalSheetCloser close) {
  engine::Task<bool> checking = recoveryCheck(close);
  if (!co_await std::move(checking)) co_return;
  close([this, token = alive_.weak(), group, subscription] {
    if (token.alive())
      engine::spawn(undoPendingChange(group, subscription, true), alive_, "rental keep plan");
  });
}

// Checks for a refusal before the progress dialog appears. After a refusal or a failed attempt the
// sheet stays open, so another count can be chosen.
engine::Task<void> PlanTabChanges::rentNumber(std::string planId, RentalSheetCloser close) {
  const engine::AsyncValue<SubscriptionsData> data = ref_.read(subscriptionsProvider);
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  if (const std::optional<std::string> refusal =
          rentalRefusal(planId, data.valueOrNull(), ref_.read(serviceAvailabilityProvider),
                        numbers.valueOrNull(), *texts_)) {
    steps_.notify(*refusal);
    co_return;
  }
  steps_.showProgress();
  engine::Task<PlanTabOutcome> renting = work().rentNumber(std::move(planId), texts_);
  const engine::JobOutcome<PlanTabOutcome> outcome = co_await engine::settle(std::move(renting));
  steps_.hideProgress();
  steps_.tell(outcome, texts_->profilePhoneRentalErrorPrefix());
  // The sheet closes on the next idle turn, after the progress dialog above it has gone.
  if (!outcome.failed() && outcome.value().closesSheet) close({});
}

}  // namespace velmora::billing
