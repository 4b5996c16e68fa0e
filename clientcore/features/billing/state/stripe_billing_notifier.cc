/*
 * Loads the Stripe cards and invoices and carries out the card actions: make default, remove and
 * add. Each action marks itself busy in the notifier's state, does its work, clears the mark
 * whether or not the work failed, and only then passes the failure on. Card changes are tracked
 * per card id, while adding a card has a single flag. The card list is refreshed by invalidating
 * its provider, so a new action that alters cards has to do the same.
 */
#include "clientcore/features/billing/state/stripe_billing_notifier.h"

#include <utility>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "engine/async/settle.h"

namespace velmora::billing {

namespace {

engine::Task<std::vector<StripePaymentMethod>> loadPaymentMethods(engine::Ref& ref) {
  // The coroutine keeps its own shared pointer, so the client stays alive until the awaited
  // request ends.
  std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<StripePaymentMethod>> loading = listStripePaymentMethods(api);
  co_return co_await std::move(loading);
}

engine::Task<std::vector<StripeInvoice>> loadInvoices(engine::Ref& ref) {
  std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<StripeInvoice>> loading = listStripeInvoices(api);
  co_return co_await std::move(loading);
}

}  // namespace

const engine::FutureProvider<std::vector<StripePaymentMethod>> stripePaymentMethodsProvider{
    "stripePaymentMethodsProvider", loadPaymentMethods, engine::autoDispose};
const engine::FutureProvider<std::vector<StripeInvoice>> stripeInvoicesProvider{
    "stripeInvoicesProvider", loadInvoices, engine::autoDispose};

// The parameter hides the ref() accessor and has been moved from by the time api_ is set, so
// this->ref() is required. The client is read once and kept for the notifier's lifetime.
StripeBillingNotifier::StripeBillingNotifier(engine::Ref ref)
    : Notifier(std::move(ref), StripeBillingState{}), api_(this->ref().read(apiClientProvider)) {}

void StripeBillingNotifier::reloadAll() {
  ref().invalidate(stripePaymentMethodsProvider);
  ref().invalidate(stripeInvoicesProvider);
}

engine::Task<bool> StripeBillingNotifier::makeDefault(std::string paymentMethodId) {
  // The id is used for the request before the next line moves it away; swapping the two would send
  // a moved-from string.
  engine::Task<void> change = setDefaultStripePaymentMethod(api_, paymentMethodId);
  return changeCard(std::move(paymentMethodId), std::move(change), "default card");
}

engine::Task<bool> StripeBillingNotifier::removeCard(std::string paymentMethodId) {
  engine::Task<void> change = detachStripePaymentMethod(api_, paymentMethodId);
  return changeCard(std::move(paymentMethodId), std::move(change), "remove card");
}

engine::Task<bool> StripeBillingNotifier::changeCard(std::string paymentMethodId, engine::Task<void> change,
                                                     std::string_view label) {
  // A second change to the same card returns false, while other cards can change meanwhile.
  // Nothing is awaited between this check and setState, so no other call can interleave on the
  // same thread.
  if (state().busyCards.contains(paymentMethodId)) co_return false;
  StripeBillingState busy = state();
  busy.busyCards.insert(paymentMethodId);
  setState(std::move(busy));
  engine::Task<void> running = runOwnWork(whileBusy(std::move(paymentMethodId), std::move(change)), label);
  co_await std::move(running);
  co_return true;
}

engine::Task<void> StripeBillingNotifier::whileBusy(std::string paymentMethodId, engine::Task<void> change) {
  // Settling holds a failure as a value, so the busy mark below is cleared in either case.
  const engine::JobOutcome<void> done = co_await engine::settle(std::move(change));
  if (!done.failed()) {
    // The card stays busy until the list shows the change.
    ref().invalidate(stripePaymentMethodsProvider);
    // The outcome of the reload is dropped: if the list fails to load, the change itself still
    // counts as done.
    engine::Task<std::vector<StripePaymentMethod>> reloading = ref().readFuture(stripePaymentMethodsProvider);
    (void)co_await engine::settle(std::move(reloading));
  }
  // The state is read again after the awaits, because other cards may have become busy or free;
  // writing back an older copy would undo that.
  StripeBillingState next = state();
  next.busyCards.erase(paymentMethodId);
  setState(std::move(next));
  // Rethrown last, once the card is free again, so that runOwnWork receives the failure.
  if (done.failed()) std::rethrow_exception(done.error());
}

// Gives no value when another add is already running, false when the page was not opened, and true
// when it was. Failures are thrown after the flag is reset.
engine::Task<std::optional<bool>> StripeBillingNotifier::addCard(std::string returnRoute) {
  if (state().addingCard) co_return std::nullopt;
  StripeBillingState busy = state();
  busy.addingCard = true;
  setState(std::move(busy));
  engine::Task<bool> opening = setUpCard(std::move(returnRoute));
  const engine::JobOutcome<bool> opened = co_await engine::settle(std::move(opening));
  StripeBillingState next = state();
  next.addingCard = false;
  setState(std::move(next));
  if (opened.failed()) std::rethrow_exception(opened.error());
  co_return opened.value();
}

engine::Task<bool> StripeBillingNotifier::setUpCard(std::string returnRoute) {
  const std::string back = stripeReturnUrl(returnRoute);
  // The same return URL fills both URL arguments, so the user comes back to one route however the
  // page ends.
  engine::Task<std::string> asking = createStripeSetupSession(api_, back, back);
  std::string page = co_await std::move(asking);
  engine::Task<bool> opening = openPage(std::move(page));
  const bool opened = co_await std::move(opening);
  // Runs even if the page was not opened, but not if creating the session or opening the page
  // throws.
  ref().invalidate(stripePaymentMethodsProvider);
  co_return opened;
}

// Only the URL that stripeUrlFor returns is launched, never the raw link. A refused link is logged
// without its text and reported as false, not thrown.
engine::Task<bool> StripeBillingNotifier::openPage(std::string link) {
  const std::optional<std::string> checked =
      stripeUrlFor(link, ref().read(planChangePlatformProvider), stripeLinkSettings());
  if (!checked) {
    devWarn("A billing page link is no Stripe page - not opened", kLogName);
    co_return false;
  }
  // Held while the page opens: the launcher's task lives in it.
  const PlanChangeUrlLauncher launch = ref().read(planChangeUrlLauncherProvider);
  engine::Task<bool> opening = launch(*checked);
  co_return co_await std::move(opening);
}

}  // namespace velmora::billing
