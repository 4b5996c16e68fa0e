// The plan tab's changes of a plan: a plan tile's change sheet and what its result asks for (a switch of
// provider, an offer to set up the new numbers), an interrupted switch taken up again, the overlapping plans
// and the undo of scheduled changes, and the number rental sheet with its recovery mode. The work of each is
// the plan tab notifier's; the page asks, shows the sheets and dialogs and tells the outcome.

#include <glibmm/main.h>

#include "clientcore/core/models/plan_change_api_exception.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/billing/plan_tab_page.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/widgets/number_rental_sheet.h"
#include "clientcore/features/billing/widgets/pending_change_card.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"
#include "clientcore/features/billing/widgets/provider_switch_sheet.h"
#include "engine/async/spawn.h"
#include "engine/http/uri_encoding.h"

namespace velmora::billing {

namespace {

// Closes a sheet once the press that asked for it has ended, then runs `then`.
void closeSoon(engine::DialogHandle handle, std::function<void()> then = {}) {
  // Closing from inside the press would take down the sheet whose button is still handling its
  // click, so the work waits for an idle turn of the main loop. The lambda owns copies of the
  // handle and of `then`. The close comes first, so whatever `then` opens follows it, and an empty
  // `then` is skipped.
  Glib::signal_idle().connect_once([handle, then = std::move(then)] {
    handle.close();
    if (then) then();
  });
}

}  // namespace

// --- Number rental ----------------------------------------------------------------------------------------

void PlanTabPage::showPhoneRentalSheet(bool recovery) {
  // Recovery needs a number to restore. Without a restore target the flag drops to false, and the
  // sheet opens as the plain rental sheet under the plain title.
  recovery = recovery && restoreTarget_.has_value();
  engine::Ref ref = ref_;
  std::shared_ptr<const AppLocalizations> texts = texts_;
  const std::string locale = locale_;
  widgets::ModalContext context = modalContext();
  // The sheet stays open while a purchase runs in the browser; the page closes it for the outcomes that end
  // the rental here.
  auto content = [this, ref, texts, locale, recovery](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<NumberRentalSheet>(
        ref, texts, locale, kCanPurchaseHere,
        NumberRentalSheet::Actions{
            .choose =
                [this, handle, recovery](const std::string& planId) {
                  engine::spawn(chooseRental(handle, planId, recovery), alive_, "rental");
                },
            .decide =
                [this, handle, recovery](const std::string& planId, const PlanTileDecision& decision) {
                  engine::spawn(decideRental(handle, planId, decision, recovery), alive_, "rental tile");
                },
            .undo =
                [this, handle](const std::string& group, const ProfileSubscription& subscription) {
                  engine::spawn(keepRentalPlan(handle, group, subscription), alive_, "rental keep plan");
                },
            .viewPlans = [this, handle] { viewRestorePlans(handle); }},
        recovery);
  };
  // The coroutine lambda captures nothing and takes context, body and title as parameters.
  // Parameters move into the coroutine's frame, while captures would stay in the lambda object, a
  // temporary that is gone once this statement ends and the sheet is still showing.
  engine::spawn(
      [](widgets::ModalContext context, widgets::ModalContent body, std::string title) -> engine::Task<void> {
        widgets::BottomSheetOptions options{.title = std::move(title)};
        auto showing = widgets::showAppBottomSheet<bool>(context, std::move(body), std::move(options));
        co_await std::move(showing);
      }(context, content, recovery ? recoveryTitle() : texts_->profileProfilescreenPhoneNumberRental()),
      alive_, "rental sheet");
}

// Buys a rental from the sheet. In recovery the number is checked first, and a false answer ends
// the press before purchasePhoneRental is reached.
engine::Task<void> PlanTabPage::chooseRental(engine::DialogHandle sheet, std::string planId, bool recovery) {
  if (recovery) {
    engine::Task<bool> checking = recoveryCheck(sheet);
    if (!co_await std::move(checking)) co_return;
  }
  // The sheet closes on the next idle turn, after the progress dialog above it has gone.
  auto close = [sheet] { Glib::signal_idle().connect_once([sheet] { sheet.close(); }); };
  // The closing function is handed over rather than called here, because whether the sheet closes
  // depends on the purchase's outcome. The sheet stays open when rentalChoosable refuses the plan.
  engine::Task<void> buying = purchasePhoneRental(std::move(planId), std::move(close));
  co_await std::move(buying);
}

// Leads from a tile of the rental sheet to the plan change sheet. The recovery flag travels on as
// forRestore, so onPlanTileTap does not run its own restore step after the check made here.
engine::Task<void> PlanTabPage::decideRental(engine::DialogHandle sheet, std::string planId,
                                             PlanTileDecision decision, bool recovery) {
  if (recovery) {
    engine::Task<bool> checking = recoveryCheck(sheet);
    if (!co_await std::move(checking)) co_return;
  }
  // The sheet closes after the press has ended; the change sheet follows it.
  closeSoon(sheet, [this, token = alive_.weak(), planId, decision, recovery] {
    // The idle turn may come after the page is gone, so the weak token is asked before anything of
    // `this` is touched.
    if (token.alive())
      engine::spawn(onPlanTileTap("phone_rental", planId, decision, recovery), alive_, "rental tile");
  });
}

// Keeps the present rental plan by undoing its scheduled change. The last argument is forRestore:
// with it, undoPendingChange also resumes a subscription that is merely cancelled or no longer
// renewing.
engine::Task<void> PlanTabPage::keepRentalPlan(engine::DialogHandle sheet, std::string group,
                                               ProfileSubscription subscription) {
  engine::Task<bool> checking = recoveryCheck(sheet);
  if (!co_await std::move(checking)) co_return;
  closeSoon(sheet, [this, token = alive_.weak(), group, subscription] {
    if (token.alive())
      engine::spawn(undoPendingChange(group, subscription, true), alive_, "rental keep plan");
  });
}

void PlanTabPage::viewRestorePlans(engine::DialogHandle sheet) {
  if (!restoreTarget_) return;
  // The location is fixed before the idle turn, so the callback does not read restoreTarget_
  // again, which is then free to change or empty.
  const std::string location =
      "/profile?" + engine::http::encodeQuery({{"tab", "1"},
                                               {"restore_purchase_id", restoreTarget_->purchaseId},
                                               {"restore_generation", restoreTarget_->generation}});
  // Only the navigation needs the page, through context_; the sheet closes even when the page has
  // gone.
  Glib::signal_idle().connect_once([this, sheet, token = alive_.weak(), location] {
    sheet.close();
    if (token.alive()) context_.router().go(location);
  });
}

std::string PlanTabPage::recoveryTitle() {
  // The number to restore, as the numbers list shows it.
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  // The number becomes the title only once the list is loaded and holds a non-empty number with
  // the target's purchase id. Otherwise the general rental title is used, so the sheet has a title
  // while the list still loads.
  if (const RegisteredNumbersData* loaded = numbers.valueOrNull(); loaded && restoreTarget_) {
    for (const ProfileRegisteredNumber& number : loaded->registeredNumbers) {
      if (number.purchaseId == restoreTarget_->purchaseId && !number.number.empty()) return number.number;
    }
  }
  return texts_->profileProfilescreenPhoneNumberRental();
}

// Answers whether the sheet's action may go on, which it may only while the number still needs a
// slot. The callers stop on false without a message of their own.
engine::Task<bool> PlanTabPage::recoveryCheck(engine::DialogHandle sheet) {
  // With no target, or while the runner is busy with another restore, the answer is false and the
  // sheet stays as it is. The false of a finished check differs: it closes the sheet.
  if (!restoreTarget_ || !restoreRunner_.idle()) co_return false;
  engine::Task<bool> checking =
      restoreRunner_.numberNeedsSlot(restoreTarget_->purchaseId, restoreTarget_->generation);
  const bool needsSlot = co_await std::move(checking);
  // Restored, or refused for a reason already told: the sheet has nothing more to offer.
  if (!needsSlot) closeSoon(sheet);
  co_return needsSlot;
}

// Checks a rental choice before any progress shows: the present plan must be manageable here, no
// restriction may stand against the change, and the count must be on offer. The first check that
// fails tells its reason and ends the test, so the user sees one message at most.
bool PlanTabPage::rentalChoosable(const std::string& planId) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* current = data ? data->entitled(SubscriptionsData::kPhoneRental) : nullptr;
  if (current && !current->manageable) {
    notify(t.billingMobileManageElsewhere());
    return false;
  }
  const std::int64_t target = phoneRentalCountFromPlanId(planId).value_or(0);
  const std::int64_t currentCount = current ? phoneRentalCountFromPlanId(current->planId).value_or(0) : 0;
  // While the subscriptions are not loaded there is no restriction to derive, so this step is
  // passed over and the count check below runs with a present count of 0.
  if (data) {
    const PlanChangeRestriction restriction =
        PlanChangePolicy::restrictionFor(*data, false, SubscriptionsData::kPhoneRental);
    // Restrictions other than these three let the choice through. An active Apple plan still
    // allows going down: from "phone_rental_3" the target "phone_rental_2" passes because 2 < 3,
    // while a target of 3 or 4 numbers is refused.
    const bool refused = restriction == PlanChangeRestriction::walletStripe ||
                         restriction == PlanChangeRestriction::walletStripeLocked ||
                         (restriction == PlanChangeRestriction::appleActive && !(target < currentCount));
    if (refused) {
      notify(PlanChangePolicy::phoneRentalExplanation(restriction, t)
                 .value_or(t.prepaidPhoneRentalChangeUnavailable()));
      return false;
    }
  }
  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  // Numbers that are not loaded go in as null, which leaves the present plan's count as the only
  // limit while provisioning is unavailable.
  if (!phoneRentalCountOffered(services, numbers.valueOrNull(), currentCount, target)) {
    notify(t.prepaidPhoneRentalUnavailable());
    return false;
  }
  return true;
}

// Rents in a fixed order: check, progress dialog, work, dialog away, message, sheet. The progress
// dialog lies above the sheet, so it has to go before the sheet is closed.
engine::Task<void> PlanTabPage::purchasePhoneRental(std::string planId, std::function<void()> closeSheet) {
  if (!rentalChoosable(planId)) co_return;
  showProgress();
  engine::Task<PlanTabOutcome> renting = work().rentNumber(std::move(planId), texts_);
  const PlanTabOutcome outcome = co_await std::move(renting);
  hideProgress();
  tell(outcome, texts_->profilePhoneRentalErrorPrefix());
  // An outcome that does not ask for the close leaves the sheet open, so the user can choose
  // again.
  if (outcome.closesSheet) closeSheet();
}

// --- Scheduled changes and overlapping plans ---------------------------------------------------------------

void PlanTabPage::storeManagementUnavailable(bool google) {
  // Shared by plan tiles, the undo and overlapping plans wherever a store would have to act.
  // Google has its own text and anything else gets the general one. The plan data is reloaded
  // although nothing was changed from here.
  const AppLocalizations& t = *texts_;
  notify(google ? t.planChangeGoogleManageUnavailable() : t.iapManageSubscriptionUnavailable());
  refreshPlanData();
}

void PlanTabPage::manageOverlappingPlan(const OverlappingPlan& plan) {
  // Neither store's subscription management opens on this desktop.
  storeManagementUnavailable(plan.provider == BillingProvider::google);
}

engine::Task<void> PlanTabPage::cancelOverlappingPlan(std::string group, OverlappingPlan plan) {
  // The busy check comes before the question, so no dialog opens while another plan action runs.
  if (workState().planActionBusy) co_return;
  const AppLocalizations& t = *texts_;
  // The question names the renewal date if there is one, else the end date; with neither, the text
  // without a date is used.
  const std::optional<utils::UtcInstant> at = plan.renewsAt ? plan.renewsAt : plan.endsAt;
  const widgets::ModalContext context = modalContext();
  widgets::ConfirmDialog dialog{
      .title = t.billingCancelDialogTitle(),
      .message = at ? t.overlapCancelBody(formatBillingDate(*at, locale_)) : t.overlapCancelBodyNoDate(),
      .confirmLabel = t.billingCancelSubscription(),
      .destructive = true,
      .cancelText = t.billingKeepSubscription()};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  engine::Task<PlanTabOutcome> ending = work().endOverlappingPlan(std::move(group), std::move(plan), texts_);
  const PlanTabOutcome outcome = co_await std::move(ending);
  tell(outcome);
}

// Takes back a scheduled change and passes the outcome through handlePlanChangeResult like that of
// a change sheet, so a provider switch that the undo asks for is handled too.
engine::Task<void> PlanTabPage::undoPendingChange(std::string group, ProfileSubscription subscription,
                                                  bool forRestore) {
  if (workState().planActionBusy) co_return;
  // A subscription with nothing to undo on this platform ends the call without a message. A change
  // that has to be undone in its store only gets the store notice.
  const std::optional<PendingUndo> undo = pendingUndoFor(subscription, kDesktopPlanChangePlatform);
  if (!undo) co_return;
  if (*undo == PendingUndo::storeManage) {
    storeManagementUnavailable(subscription.platform == "google");
    co_return;
  }
  // The name and the resume flag are worked out now because the subscription is moved into
  // undoChange below and must not be read after that.
  const std::string name = planDisplayName(*texts_, std::optional<std::string_view>(subscription.planId));
  // For example, a subscription with autoRenewing false, not cancelled and without a pending
  // cancellation gives false here for an ordinary undo, but true with forRestore.
  const bool resume = isPendingCancellation(subscription) ||
                      (forRestore && (subscription.isCancelled() || subscription.autoRenewing == false));
  engine::Task<std::optional<PlanChangeFlowResult>> undoing =
      work().undoChange(group, std::move(subscription), resume, texts_);
  std::optional<PlanChangeFlowResult> result = co_await std::move(undoing);
  // A finished undo has reloaded what it changed already.
  if (auto* finished = result ? std::get_if<PlanChangeFinished>(&*result) : nullptr)
    finished->refresh = false;
  engine::Task<void> handling = handlePlanChangeResult(group, std::move(result), name);
  co_await std::move(handling);
}

// --- Plan tiles
// ---------------------------------------------------------------------------------------------

engine::Task<void> PlanTabPage::onPlanTileTap(std::string group, std::string planId,
                                              PlanTileDecision decision, bool forRestore) {
  // A tap passes the guards, then the number restore, then the tiles that belong to a store, and
  // last the change sheet with its result. A busy page or a disabled tile ends it silently.
  if (workState().planActionBusy || !decision.enabled()) co_return;
  // A plan chosen to make room for a number: the number is restored again first, and the plan is only
  // changed while it still needs the slot.
  if (!forRestore) {
    engine::Task<bool> restoring = restoreNeedsSlot();
    if (!co_await std::move(restoring)) co_return;
  }
  if (decision.kind == PlanTileKind::cancelInStore || decision.kind == PlanTileKind::manageInStore) {
    // The stores' subscription management does not open on this desktop.
    storeManagementUnavailable(decision.store == BillingProvider::google);
    co_return;
  }
  // Store tiles have had their notice above; any other tile whose decision starts no change stops
  // here without one.
  if (!decision.startsChange()) co_return;
  // The bundle is copied out because `found` points into a value read inside the block below,
  // which ends before the sheet is awaited. Number plans are not looked up among the bundles, so
  // entry stays empty for them, as it does when the catalogue lacks the plan.
  std::optional<Bundle> entry;
  if (group != SubscriptionsData::kPhoneRental) {
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    if (const Bundle* found = catalogueEntry(bundles.valueOrNull(), planId)) entry = *found;
  }
  // Kept as a local through the wait, since its listPrice goes to the result handling after the
  // sheet has closed.
  const PlanChangeSheetInput input = changeInput(group, planId, decision, entry ? &*entry : nullptr);
  const widgets::ModalContext context = modalContext();
  engine::Task<std::optional<PlanChangeFlowResult>> sheet = showPlanChangeSheet(context, container_, input);
  std::optional<PlanChangeFlowResult> result = co_await std::move(sheet);
  // A switch of provider that follows is titled with the plan's own name, or as a plain plan change.
  const std::optional<BillingCadence> targetCadence =
      decision.option ? decision.option->target.cadence : std::optional<BillingCadence>();
  engine::Task<void> handling = handlePlanChangeResult(
      group, std::move(result), changeTargetName(*texts_, planId, entry ? &*entry : nullptr), targetCadence,
      input.listPrice);
  co_await std::move(handling);
}

// Gathers the change sheet's input in two layers: first the subscriptions, the catalogue and the
// plan ids, then the service's change options over them. A source that is not loaded leaves its
// part at the earlier value or the default, so the sheet can open without waiting for it.
PlanChangeSheetInput PlanTabPage::changeInput(const std::string& group, const std::string& planId,
                                              const PlanTileDecision& decision, const Bundle* entry) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* subscription = data ? data->entitled(group) : nullptr;
  const bool numberPlan = group == SubscriptionsData::kPhoneRental;
  const std::optional<BillingCadence> targetCadence =
      decision.option ? decision.option->target.cadence : std::optional<BillingCadence>();
  const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
  PlanChangeSheetInput input{
      .group = group,
      .decision = decision,
      .currentPlanName = planDisplayName(
          t, subscription ? std::optional<std::string_view>(subscription->planId) : std::nullopt),
      .targetPlanName = planDisplayName(t, planId),
      .listPrice = catalogPrice(planId, targetCadence, entry, plans.valueOrNull(), locale_)};
  if (subscription) {
    input.currentPlanId = subscription->planId;
    // Any billing period other than "yearly" counts as monthly.
    input.currentCadence =
        subscription->billingPeriod == "yearly" ? BillingCadence::yearly : BillingCadence::monthly;
    input.currentPeriodEnd = subscription->renewsAt ? subscription->renewsAt : subscription->endsAt;
    // A rental plan's slots come from its id, so "phone_rental_3" gives 3 and an id without a
    // count gives 0. Other plans use the subscription's didLineLimit.
    input.currentNumberSlots = numberPlan ? phoneRentalCountFromPlanId(subscription->planId).value_or(0)
                                          : subscription->didLineLimit;
    if (subscription->manage) input.storeGroupId = subscription->manage->subscriptionGroupId;
    input.currentPlanEnding = subscription->platform == "stripe" && subscription->autoRenewing == false;
  }
  // The target's slots keep their default when the plan is neither a number plan nor found in the
  // catalogue.
  if (numberPlan) {
    input.targetNumberSlots = phoneRentalCountFromPlanId(planId);
  } else if (entry) {
    input.targetNumberSlots = entry->didLineLimit;
  }
  // The service's own view of the current plan, where its change options give one, comes first.
  const engine::AsyncValue<ChangeOptions> optionsValue = ref_.read(changeOptionsProvider(group));
  if (const ChangeOptions* loaded = optionsValue.valueOrNull()) {
    const ChangeOptionsRecord options =
        ChangeOptionsRecord::of(*loaded).forPlatform(kDesktopPlanChangePlatform);
    if (options.current) {
      const ChangeCurrent& now = *options.current;
      // Plan, cadence and period end are replaced one by one, only where the service gives them,
      // so gaps keep the subscription's values. The ending flag differs: it is set whenever a
      // current plan is given, so a true from above can become false here.
      if (now.planId) input.currentPlanId = *now.planId;
      if (now.cadence) input.currentCadence = *now.cadence;
      if (now.periodEnd) input.currentPeriodEnd = *now.periodEnd;
      input.currentPlanEnding = now.provider == BillingProvider::stripe && now.autoRenewing == false;
    }
  }
  return input;
}

// Acts on the result of a change, an undo or a switch. The arguments are taken by value so that
// they live in the coroutine's frame through the waits; name, cadence and price are reused for
// each further switch sheet.
engine::Task<void> PlanTabPage::handlePlanChangeResult(std::string group,
                                                       std::optional<PlanChangeFlowResult> result,
                                                       std::optional<std::string> targetName,
                                                       std::optional<BillingCadence> targetCadence,
                                                       std::optional<std::string> listPrice) {
  // A switch sheet's result is handled the same way, as often as the service asks for another switch.
  while (result) {
    const auto* needs = std::get_if<PlanChangeNeedsSwitch>(&*result);
    if (!needs) break;
    const widgets::ModalContext context = modalContext();
    // `needs` points into result, so what is wanted from it is taken here, before the next sheet's
    // result is assigned over it.
    ProviderSwitchInput input{.subscriptionId = group,
                              .required = ProviderSwitch::of(needs->required),
                              .targetCadence = targetCadence,
                              .listPrice = listPrice,
                              .targetPlanName = targetName};
    engine::Task<std::optional<PlanChangeFlowResult>> switching =
        showProviderSwitchSheet(context, container_, std::move(input));
    result = co_await std::move(switching);
    // Reloaded after each switch sheet, even one that closed without a result, since the plan may
    // have changed while it was open.
    refreshPlanData();
  }
  if (!result) co_return;
  if (const auto* finished = std::get_if<PlanChangeFinished>(&*result)) {
    showOutcome(finished->message);
    if (finished->refresh) refreshPlanData();
    // A finished change that reports 2 slots, say, leads to an offer for 2 numbers; 0 leads to
    // none. The reload has been asked for before the offer's dialog opens.
    if (finished->numberSlots > 0) {
      engine::Task<void> offer = offerNumberProvision(finished->numberSlots);
      co_await std::move(offer);
    }
    co_return;
  }
  // This result is only told in a notice; unlike a finished change it causes no reload.
  if (std::holds_alternative<PlanChangeOwnedElsewhere>(*result)) {
    const AppLocalizations& t = *texts_;
    const widgets::ModalContext context = modalContext();
    std::string title = t.iapSubscriptionOwnedElsewhereTitle();
    std::string message = t.iapSubscriptionOwnedElsewhereBeforePurchase();
    std::string close = t.commonClose();
    auto pending5 =
        widgets::showAppNoticeDialog(context, std::move(title), std::move(message), std::move(close));
    co_await std::move(pending5);
    co_return;
  }
}

// Takes up an unfinished switch by going straight to the switch sheet. What the change sheet would
// have supplied is rebuilt from the subscription's pending change and the catalogue.
engine::Task<void> PlanTabPage::resumeProviderSwitch(ProfileSubscription subscription) {
  if (workState().planActionBusy) co_return;
  const std::optional<ProviderSwitch> required = resumableSwitchOf(subscription);
  if (!required) co_return;
  const AppLocalizations& t = *texts_;
  // Without a pending target the cadence, name and list price stay empty, and the switch sheet
  // opens without them.
  std::optional<std::string> targetId;
  std::optional<BillingCadence> cadence;
  if (subscription.pendingChange && subscription.pendingChange->target) {
    targetId = subscription.pendingChange->target->planId;
    cadence = subscription.pendingChange->target->cadence;
  }
  std::optional<std::string> name;
  std::optional<std::string> listPrice;
  if (targetId) {
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    const Bundle* entry = catalogueEntry(bundles.valueOrNull(), *targetId);
    name = changeTargetName(t, *targetId, entry);
    const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
    listPrice = catalogPrice(*targetId, cadence, entry, plans.valueOrNull(), locale_);
  }
  const widgets::ModalContext context = modalContext();
  // The switch runs under the bundle group whatever subscription was passed in, and its result is
  // handled under the same group.
  ProviderSwitchInput input{.subscriptionId = std::string(SubscriptionsData::kBundle),
                            .required = *required,
                            .targetCadence = cadence,
                            .listPrice = listPrice,
                            .targetPlanName = name};
  engine::Task<std::optional<PlanChangeFlowResult>> switching =
      showProviderSwitchSheet(context, container_, std::move(input));
  std::optional<PlanChangeFlowResult> result = co_await std::move(switching);
  refreshPlanData();
  // A further switch can still be asked for, so without a pending target the subscription's
  // present plan gives the name from here on.
  if (!targetId) name = changeTargetName(t, subscription.planId, nullptr);
  engine::Task<void> handling = handlePlanChangeResult(std::string(SubscriptionsData::kBundle),
                                                       std::move(result), name, cadence, listPrice);
  co_await std::move(handling);
}

// Asks whether to set up the new numbers now. Only a yes goes on to the number selection; a no
// leaves the finished change as it is.
engine::Task<void> PlanTabPage::offerNumberProvision(std::int64_t count) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context = modalContext();
  widgets::ConfirmDialog dialog{.title = t.planChangeProvisionTitle(),
                                .message = t.planChangeProvisionBody(count),
                                .confirmLabel = t.selectNumberGetNumberButton(),
                                .cancelText = t.commonNotNow()};
  auto pending6 = widgets::showAppConfirmDialog(context, std::move(dialog));
  const bool confirmed = co_await std::move(pending6);
  if (confirmed) context_.router().push(routes::profileSelectNumber.str());
}

}  // namespace velmora::billing
