/*
 * Runs the plan tab's billing work as coroutines and turns each answer into an outcome the page
 * can show. A public entry point wraps a private coroutine in runOwnWork; that coroutine settles
 * its request, so a failure becomes a value it can inspect, and then chooses between a message, a
 * reload and a rethrow. Plan and introductory checkouts open their hosted page through
 * openStripeLink, while a credit pack goes through a store of saved checkouts. The two busy flags
 * are set before their work starts and cleared once its request has settled, ahead of any rethrow.
 */
#include "clientcore/features/billing/state/plan_tab_notifier.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/stripe_switch_providers.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"
#include "clientcore/features/billing/state/credit_pack_rules.h"
#include "clientcore/features/billing/state/overlap_rules.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "engine/async/failure_is.h"
#include "engine/async/settle.h"

namespace velmora::billing {

namespace {

OutcomeMessage errorMessage(std::string text) { return OutcomeMessage{std::move(text), OutcomeTone::error}; }

OutcomeMessage successMessage(std::string text) {
  return OutcomeMessage{std::move(text), OutcomeTone::success};
}

// A saved checkout that can never be continued stopped the purchase.
bool blocksPackCheckout(const std::exception_ptr& error) {
  // Both kinds make buying return stuckCheckoutUser, so the page can ask about the saved checkout,
  // instead of a refusal message or a rethrow.
  return isUnreadableJournalFailure(error) || engine::failureIs<PendingStripeCreditPackCheckoutExists>(error);
}

// The answer of work that does not start.
template <typename T>
engine::Task<T> answered(T value) {
  // Lets a plain function such as changeStripePlan return a Task when its guard stops it, without
  // going through runOwnWork.
  co_return value;
}

}  // namespace

PlanTabNotifier::PlanTabNotifier(engine::Ref ref) : Notifier(std::move(ref), PlanTabState{}) {}

// The flag comes as a pointer to member, so one helper serves every boolean of the state. The
// state is copied, changed and set as a whole, which leaves the other flags as they were.
void PlanTabNotifier::mark(bool PlanTabState::*flag, bool on) {
  PlanTabState next = state();
  next.*flag = on;
  setState(std::move(next));
}

// Returns without waiting for new data. With `numbers` false the registered numbers stay as they
// are and the other four providers are still dropped.
void PlanTabNotifier::refresh(bool numbers) {
  if (numbers) ref().invalidate(registeredNumbersProvider);
  ref().invalidate(subscriptionsProvider);
  ref().invalidate(bundlesProvider);
  ref().invalidate(creditRatesProvider);
  ref().invalidate(creditPacksProvider);
}

engine::Task<bool> PlanTabNotifier::openStripeLink(std::optional<std::string> link) {
  // Only the checked form of the link is launched below, not the text that came in.
  std::optional<std::string> checked = stripeUrlFor(link, kDesktopPlanChangePlatform);
  if (!checked) {
    // An absent link fails quietly. The warning is for a link that was given and refused, and it
    // leaves the link itself out of the log.
    if (link) devWarn("Refused a hosted billing link outside Stripe's pages", kLogName);
    co_return false;
  }
  PlanChangeUrlLauncher launch = ref().read(planChangeUrlLauncherProvider);
  engine::Task<bool> opening = launch(*checked);
  // Settling makes a launcher that throws look the same as one that answers false, so callers have
  // a single failure case. The value may be read only after failed() has been ruled out.
  engine::JobOutcome<bool> opened = co_await engine::settle(std::move(opening));
  co_return !opened.failed() && opened.value();
}

// The texts are held by reference across a suspension, so the caller has to keep them alive until
// this task ends. checkingOut does so by awaiting it while its own shared pointer is still in its
// frame.
engine::Task<PlanTabOutcome> PlanTabNotifier::opened(std::optional<std::string> link,
                                                     const AppLocalizations& texts) {
  engine::Task<bool> opening = openStripeLink(std::move(link));
  const bool done = co_await std::move(opening);
  if (!done) co_return PlanTabOutcome{.message = errorMessage(texts.profileOpenLinkFailed())};
  co_return PlanTabOutcome{};
}

// --- Checkouts
// ----------------------------------------------------------------------------------------------

engine::Task<PlanTabOutcome> PlanTabNotifier::subscribe(std::string planId, std::string cadence,
                                                        std::shared_ptr<const AppLocalizations> texts) {
  // With `numberPlan` false, the outcome cannot ask for the rental sheet to close.
  return runOwnWork(checkingOut(std::move(planId), std::move(cadence), false, std::move(texts)),
                    "plan checkout");
}

engine::Task<PlanTabOutcome> PlanTabNotifier::rentNumber(std::string planId,
                                                         std::shared_ptr<const AppLocalizations> texts) {
  return runOwnWork(checkingOut(std::move(planId), "monthly", true, std::move(texts)),
                    "number plan checkout");
}

// A plan's checkout, or a number plan's (monthly, from the rental sheet, which it closes once it is settled).
engine::Task<PlanTabOutcome> PlanTabNotifier::checkingOut(std::string planId, std::string cadence,
                                                          bool numberPlan,
                                                          std::shared_ptr<const AppLocalizations> texts) {
  // The reference stays valid after each co_await because the shared pointer it comes from is a
  // parameter kept in this coroutine's frame.
  const AppLocalizations& t = *texts;
  // One return address is passed for both of the request's last arguments, so either way back from
  // the hosted page leads to the plan tab.
  const std::string back = stripeReturnUrl(kPlanTabLocation);
  engine::Task<CheckoutAnswer> request = purchaseStripeSubscription(
      ref().read(apiClientProvider), std::move(planId), std::move(cadence), back, back);
  engine::JobOutcome<CheckoutAnswer> answer = co_await engine::settle(std::move(request));
  if (answer.failed()) {
    // Tested before the general refusals, so that a number plan gets its own message, sets the
    // state flag and closes its sheet. An ordinary plan with the same error falls through to the
    // checks below.
    if (numberPlan && isPhoneRentalUnavailable(answer.error())) {
      mark(&PlanTabState::phoneRentalUnavailable, true);
      ref().invalidate(walletServiceAvailabilityProvider);
      ref().invalidate(registeredNumbersProvider);
      co_return PlanTabOutcome{.message = errorMessage(t.prepaidPhoneRentalUnavailable()),
                               .closesSheet = true};
    }
    // A refusal that has a text is an outcome, not an exception. If it says the plan is already
    // paid, the plans on screen are out of date, so they reload and a number plan's sheet closes.
    // After another refusal the sheet stays open.
    if (std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(answer.error(), t)) {
      const bool paid = isCheckoutAlreadyPaid(answer.error());
      if (paid) refresh();
      co_return PlanTabOutcome{.message = std::move(refusal), .closesSheet = numberPlan && paid};
    }
    std::rethrow_exception(answer.error());
  }
  const CheckoutAnswer& read = answer.value();
  // A link means the user still has to complete a hosted page. Nothing has changed yet, so there
  // is no reload and no success message, and the sheet is left open.
  if (read.link) {
    engine::Task<PlanTabOutcome> opening = opened(read.link, t);
    co_return co_await std::move(opening);
  }
  // Without a link there is no page to wait for, so the plans reload now. The message follows the
  // status: "scheduled" gives the scheduled text, while a missing or unknown status gives the
  // fallback, which depends on the kind of plan.
  refresh();
  const std::string updated = numberPlan ? t.profilePhoneRentalUpdatedToast() : t.profilePlanUpdatedToast();
  co_return PlanTabOutcome{.message = successMessage(planChangeOutcomeText(t, read.status, updated)),
                           .closesSheet = numberPlan};
}

engine::Task<PlanTabOutcome> PlanTabNotifier::firstCheckout(StripeIntroPrice price,
                                                            std::shared_ptr<const AppLocalizations> texts) {
  return runOwnWork(introducing(std::move(price), std::move(texts)), "introductory checkout");
}

// Gives no result on success and throws for each way of not reaching the hosted page, so
// introducing can handle them all in one place.
engine::Task<void> PlanTabNotifier::openFirstCheckout(StripeIntroPrice price) {
  // Read at the moment of the call, because the surface may have gone since the offer was shown.
  // Without one, no request is sent.
  const std::optional<PlanChangePlatform> surface = ref().read(stripeSwitchSurfaceProvider);
  if (!surface) throw std::logic_error("Stripe Checkout surface changed");
  // The API object is a local of this frame, and the request is awaited here, so the object
  // outlives the call made on it.
  StripeSwitchApi offers(ref().read(apiClientProvider));
  engine::Task<std::string> starting = offers.firstCheckout(*surface, std::move(price));
  std::string link = co_await std::move(starting);
  engine::Task<bool> opening = openStripeLink(std::move(link));
  const bool done = co_await std::move(opening);
  if (!done) throw std::logic_error("Checkout did not open");
}

engine::Task<PlanTabOutcome> PlanTabNotifier::introducing(StripeIntroPrice price,
                                                          std::shared_ptr<const AppLocalizations> texts) {
  engine::Task<void> checkout = openFirstCheckout(std::move(price));
  engine::JobOutcome<void> done = co_await engine::settle(std::move(checkout));
  if (!done.failed()) co_return PlanTabOutcome{};
  // The introductory prices are kept per user id, so they can be dropped only if a profile with a
  // non-empty id is at hand. Otherwise that reload is skipped and the message is still returned.
  const engine::AsyncValue<BasicProfile> profile = ref().read(profileProvider);
  if (const BasicProfile* known = profile.valueOrNull(); known && !known->userId.empty())
    ref().invalidate(stripeFirstPricesProvider(known->userId));
  if (isCheckoutAlreadyPaid(done.error())) refresh();
  // A settled failure is not rethrown here, unlike in checkingOut: one without a refusal text gets
  // the general switch message.
  co_return PlanTabOutcome{
      .message =
          checkoutRefusalMessage(done.error(), *texts).value_or(errorMessage(texts->stripeSwitchFailed()))};
}

engine::Task<PlanTabOutcome> PlanTabNotifier::buyPack(std::string packId,
                                                      std::shared_ptr<const AppLocalizations> texts) {
  return runOwnWork(buying(std::move(packId), std::move(texts)), "credit pack checkout");
}

// Settles twice, first the user id and then the checkout, so that a failure to learn who is signed
// in is told differently from a refused purchase.
engine::Task<PlanTabOutcome> PlanTabNotifier::buying(std::string packId,
                                                     std::shared_ptr<const AppLocalizations> texts) {
  const AppLocalizations& t = *texts;
  std::shared_ptr<AuthTokens> tokens = ref().read(authTokensProvider);
  engine::Task<std::optional<std::string>> reading = tokens->getUserId();
  engine::JobOutcome<std::optional<std::string>> user = co_await engine::settle(std::move(reading));
  // The checkout is started for a particular user, so a failed read, a missing id and an empty id
  // all stop here before anything begins. The order of the tests matters: each one makes the next
  // safe to evaluate.
  if (user.failed() || !user.value() || user.value()->empty())
    co_return PlanTabOutcome{.message = errorMessage(t.profilePurchaseStartFailed())};
  // Kept as a separate copy because the failure path below still needs the id after runPack has
  // been given its own.
  const std::string userId = *user.value();
  engine::Task<bool> checkout = runPack(userId, std::move(packId));
  engine::JobOutcome<bool> opening = co_await engine::settle(std::move(checkout));
  if (opening.failed()) {
    // Comes before the refusal text, since the page needs the user id here to offer discarding the
    // saved checkout.
    if (blocksPackCheckout(opening.error())) co_return PlanTabOutcome{.stuckCheckoutUser = userId};
    if (std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(opening.error(), t))
      co_return PlanTabOutcome{.message = std::move(refusal)};
    std::rethrow_exception(opening.error());
  }
  // The checkout ended without an error but answered false, which is told as a page that did not
  // open.
  if (!opening.value()) co_return PlanTabOutcome{.message = errorMessage(t.profileOpenLinkFailed())};
  co_return PlanTabOutcome{};
}

// Collects the pieces from the providers before the first suspension and passes the purchase call
// and the browser launch to runPackCheckout as functions.
engine::Task<bool> PlanTabNotifier::runPack(std::string userId, std::string packId) {
  std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  PlanChangeUrlLauncher launch = ref().read(planChangeUrlLauncherProvider);
  // Built from the storage and the service's base address. discarding uses the same two, so both
  // work on the same saved checkouts.
  StripeCreditPackCheckoutStore store(ref().read(packCheckoutStorageProvider), api->baseUrl());
  std::string back = stripeReturnUrl(kProfileLocation);
  // Each function captures its own copy of what it calls, so it does not depend on this frame's
  // locals.
  PackCheckoutSteps steps{
      .purchase =
          [api](std::string pack, std::string success, std::string cancel, std::string key) {
            return purchaseStripeCreditPack(api, std::move(pack), std::move(success), std::move(cancel),
                                            std::move(key));
          },
      .open = [launch](std::string url) { return launch(std::move(url)); }};
  // The store lives in this frame while the checkout runs.
  engine::Task<bool> running =
      runPackCheckout(store, std::move(userId), std::move(packId), std::move(back), std::move(steps));
  // Awaited here instead of handing the task back, because returning it would end the frame and
  // destroy the store while the checkout still uses it.
  const bool done = co_await std::move(running);
  co_return done;
}

engine::Task<bool> PlanTabNotifier::discardPackCheckout(std::string userId, std::string packId) {
  return runOwnWork(discarding(std::move(userId), std::move(packId)), "discard credit pack checkout");
}

// A failed discard is logged and answered with false instead of an exception, and it skips the
// reload.
engine::Task<bool> PlanTabNotifier::discarding(std::string userId, std::string packId) {
  std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  StripeCreditPackCheckoutStore store(ref().read(packCheckoutStorageProvider), api->baseUrl());
  engine::Task<void> discard = store.discard(std::move(userId), std::move(packId));
  engine::JobOutcome<void> discarded = co_await engine::settle(std::move(discard));
  if (discarded.failed()) {
    devWarn("Could not discard a saved credit pack checkout", kLogName, nullptr,
            engine::describeException(discarded.error()));
    co_return false;
  }
  refresh();
  co_return true;
}

// --- Changes of the plan
// --------------------------------------------------------------------------------------

engine::Task<PlanTabOutcome> PlanTabNotifier::changeStripePlan(
    bool resume, std::shared_ptr<const AppLocalizations> texts) {
  // The test and the mark both run before the coroutine is created, so a second press finds the
  // flag already set. A call that is turned away gets an empty outcome, which shows no message.
  if (state().stripeActionBusy) return answered(PlanTabOutcome{});
  mark(&PlanTabState::stripeActionBusy, true);
  return runOwnWork(changingStripePlan(resume, std::move(texts)), "stripe plan change");
}

engine::Task<PlanTabOutcome> PlanTabNotifier::changingStripePlan(
    bool resume, std::shared_ptr<const AppLocalizations> texts) {
  std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> request = resume ? resumeStripeSubscription(api) : cancelStripeDowngrade(api);
  engine::JobOutcome<void> done = co_await engine::settle(std::move(request));
  // Cleared before the failure is rethrown; otherwise a refused request would leave the banner's
  // button waiting.
  mark(&PlanTabState::stripeActionBusy, false);
  if (done.failed()) std::rethrow_exception(done.error());
  refresh();
  co_return PlanTabOutcome{.message = successMessage(resume ? texts->billingResumedToast()
                                                            : texts->billingScheduledChangeCancelled())};
}

engine::Task<PlanTabOutcome> PlanTabNotifier::endOverlappingPlan(
    std::string group, OverlappingPlan plan, std::shared_ptr<const AppLocalizations> texts) {
  // undoChange uses the same flag, so ending a plan and undoing a change exclude each other. The
  // Stripe banner has its own flag and does not block this.
  if (state().planActionBusy) return answered(PlanTabOutcome{});
  mark(&PlanTabState::planActionBusy, true);
  return runOwnWork(ending(std::move(group), std::move(plan), std::move(texts)), "end overlapping plan");
}

engine::Task<PlanTabOutcome> PlanTabNotifier::ending(std::string group, OverlappingPlan plan,
                                                     std::shared_ptr<const AppLocalizations> texts) {
  const AppLocalizations& t = *texts;
  engine::Task<bool> request =
      cancelOverlappingStripePlan(ref().read(apiClientProvider), group, plan.chainId);
  engine::JobOutcome<bool> ended = co_await engine::settle(std::move(request));
  mark(&PlanTabState::planActionBusy, false);
  // Stands ahead of the answer's handling because the failure path below can leave by an
  // exception, which would skip the reload.
  refresh();
  if (!ended.failed())
    co_return PlanTabOutcome{
        .message = successMessage(ended.value() ? t.billingPlanEndedNow() : t.billingCancelledToast())};
  // Rethrown only to sort the failure by type. A PlanChangeApiException becomes a message; another
  // type matches no handler and goes on to the caller.
  try {
    std::rethrow_exception(ended.error());
  } catch (const PlanChangeApiException& refusal) {
    co_return PlanTabOutcome{.message = overlapCancelErrorMessage(refusal, t)};
  }
}

engine::Task<std::optional<PlanChangeFlowResult>> PlanTabNotifier::undoChange(
    std::string group, ProfileSubscription subscription, bool resume,
    std::shared_ptr<const AppLocalizations> texts) {
  // The empty optional tells the caller that nothing ran, as distinct from the result of a flow
  // that did.
  if (state().planActionBusy) return answered(std::optional<PlanChangeFlowResult>());
  mark(&PlanTabState::planActionBusy, true);
  return runOwnWork(undoing(std::move(group), std::move(subscription), resume, std::move(texts)),
                    "undo plan change");
}

engine::Task<std::optional<PlanChangeFlowResult>> PlanTabNotifier::undoing(
    std::string group, ProfileSubscription subscription, bool resume,
    std::shared_ptr<const AppLocalizations> texts) {
  // Stays empty when the subscription has no manage details, and the runner is then built without
  // a store group.
  std::optional<std::string> storeGroup;
  if (subscription.manage) storeGroup = subscription.manage->subscriptionGroupId;
  const std::string locale = texts->localeName();
  // The runner is a local of this frame, and its task is awaited below, so it lives until the undo
  // has ended.
  PlanChangeRunner runner(PlanChangeServices::from(ref().container()), texts, locale, storeGroup);
  const std::string name = planDisplayName(*texts, std::optional<std::string_view>(subscription.planId));
  engine::Task<PlanChangeFlowResult> running = runner.undo(group, name, resume);
  engine::JobOutcome<PlanChangeFlowResult> result = co_await engine::settle(std::move(running));
  mark(&PlanTabState::planActionBusy, false);
  if (result.failed()) std::rethrow_exception(result.error());
  // get_if gives null for the other kinds of result, so only a finished change can ask for the
  // reload. This look at the result has to come before take() hands it out.
  if (const auto* finished = std::get_if<PlanChangeFinished>(&result.value()); finished && finished->refresh)
    refresh();
  co_return result.take();
}

}  // namespace velmora::billing
