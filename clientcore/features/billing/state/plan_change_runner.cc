/*
 * Turns the service's answer to a plan change into a finished result or a hand-over to the
 * provider switch, opening the billing page the answer names on the way. follow sorts the answer
 * by kind and sends store pages to openManage, store purchases to purchase and Stripe pages to the
 * launcher. When it returns nothing the attempt is still open, and waitForAttempt polls it, with
 * wake cutting a delay short. Failures in preview, keepNumbers, attempt and continueSwitch reach
 * the caller, while undo and the poll loop absorb failed requests.
 */
#include "clientcore/features/billing/state/plan_change_runner.h"

#include <exception>
#include <type_traits>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/plan_change_messages.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"

namespace velmora::billing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBilling = "Billing";

OutcomeMessage info(std::string text) { return {.text = std::move(text), .tone = OutcomeTone::info}; }
OutcomeMessage error(std::string text) { return {.text = std::move(text), .tone = OutcomeTone::error}; }

}  // namespace

// The returned closure owns the launcher, and the coroutine reads it through that closure, so the
// function must outlive each task it starts. The runner meets this by keeping the function in
// services_ while it awaits.
const engine::Provider<PlanChangeUrlLauncher> planChangeUrlLauncherProvider{
    "planChangeUrlLauncherProvider", [](engine::Ref& ref) -> PlanChangeUrlLauncher {
      std::shared_ptr<engine::platform::UrlLauncher> launcher = ref.watch(urlLauncherProvider);
      return [launcher](std::string uri) -> engine::Task<bool> {
        // Without a launcher the answer is false, the same as a page that did not open, so callers
        // need only one failure path.
        if (!launcher) {
          devWarn("No URL launcher to open a hosted billing page", kBilling);
          co_return false;
        }
        engine::Task<bool> opening = launchHostedBillingLink(*launcher, std::move(uri));
        const bool opened = co_await std::move(opening);
        co_return opened;
      };
    }};

const engine::FutureProviderFamily<ChangeOptions, std::string> changeOptionsProvider{
    "changeOptionsProvider",
    [](engine::Ref& ref, const std::string& group) -> engine::Task<ChangeOptions> {
      // Watching the client makes the options depend on it, so a replaced client leads to a new
      // fetch.
      const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      // Waiting for the subscriptions ties these options to their computation: fetched again with them.
      engine::Task<SubscriptionsData> subscriptions = ref.watchFuture(subscriptionsProvider);
      (void)co_await std::move(subscriptions);
      // Reached only after the subscriptions have loaded; if they fail, the co_await above throws
      // and the options end in that error without a request of their own.
      engine::Task<ChangeOptions> loading = getChangeOptions(api, group);
      co_return co_await std::move(loading);
    },
    engine::autoDispose};

// Works out the flags from value, error and loading together. A reload that fails over earlier
// options keeps showing them: hasValue is true, so failed and pending are both false while error
// is still set. A first load that failed and is being retried counts as pending, not failed.
ChangeOptionsState changeOptionsState(const engine::AsyncValue<ChangeOptions>* value,
                                      PlanChangePlatform platform) {
  ChangeOptionsState state;
  if (!value) return state;
  if (const ChangeOptions* loaded = value->valueOrNull())
    state.options = ChangeOptionsRecord::of(*loaded).forPlatform(platform);
  state.failed = value->hasError() && !value->hasValue() && !value->isLoading();
  state.pending = !value->hasValue() && !state.failed;
  state.error = value->error();
  return state;
}

// The delays add up to 120 seconds, which bounds the time waitForAttempt spends sleeping; the
// requests come on top. The length of this list is also the number of polls.
std::vector<engine::Clock::Duration> planChangePollDelays() { return {1s, 2s, 4s, 8s, 15s, 30s, 30s, 30s}; }

// Reads each provider once, so the services are a snapshot that does not follow later provider
// changes. links is not named here and keeps its default from stripeLinkSettings().
PlanChangeServices PlanChangeServices::from(engine::ProviderContainer& container) {
  return {.api = container.read(apiClientProvider),
          .launch = container.read(planChangeUrlLauncherProvider),
          .platform = container.read(planChangePlatformProvider),
          .apple = container.read(appleIapServiceProvider),
          .appleManager = container.read(appleSubscriptionManagerProvider),
          .googleManager = container.read(googleSubscriptionManagerProvider)};
}

engine::Task<ChangePreview> PlanChangeRunner::preview(std::string group, ChangePreviewRequest request) {
  engine::Task<ChangePreview> asking =
      previewSubscriptionChange(services_.api, std::move(group), std::move(request));
  co_return co_await std::move(asking);
}

// Settling the request turns a failure into a value, so the caller gets an empty list both when
// the load failed and when no number qualifies, and cannot tell the two apart.
engine::Task<std::vector<NumberKeepCandidate>> PlanChangeRunner::keepCandidates() {
  engine::Task<nlohmann::json> fetching = services_.api->getRegisteredNumbers();
  engine::JobOutcome<nlohmann::json> loaded = co_await engine::settle(std::move(fetching));
  if (loaded.failed()) {
    devInfo("The numbers to keep could not be loaded: " + engine::describeException(loaded.error()),
            kBilling);
    co_return std::vector<NumberKeepCandidate>{};
  }
  co_return NumberKeepCandidate::fromNumbersJson(loaded.value());
}

engine::Task<NumberKeepResult> PlanChangeRunner::keepNumbers(std::vector<std::string> assignmentIds,
                                                             std::string group) {
  // The namespace qualifier is needed: inside the class the plain name finds this member function
  // and hides the free function that sends the request.
  engine::Task<NumberKeepResult> keeping =
      billing::keepNumbers(services_.api, std::move(assignmentIds), std::move(group));
  co_return co_await std::move(keeping);
}

// Asks once and returns whatever state the attempt has; waitForAttempt is the method that repeats
// the question.
engine::Task<ChangeAttemptStatus> PlanChangeRunner::attempt(std::string group, std::string attemptId) {
  engine::Task<ChangeAttemptStatus> asking =
      getSubscriptionChangeAttempt(services_.api, std::move(group), std::move(attemptId));
  co_return co_await std::move(asking);
}

engine::Task<ChangeResult> PlanChangeRunner::continueSwitch(std::string group, std::string attemptId) {
  engine::Task<ChangeResult> continuing =
      continueSubscriptionChange(services_.api, std::move(group), std::move(attemptId));
  co_return co_await std::move(continuing);
}

PlanChangeRunner::PlanChangeRunner(PlanChangeServices services,
                                   std::shared_ptr<const AppLocalizations> catalog, std::string localeTag,
                                   std::optional<std::string> storeGroupId)
    : services_(std::move(services)),
      catalog_(std::move(catalog)),
      localeTag_(std::move(localeTag)),
      storeGroupId_(std::move(storeGroupId)) {
  // Missing store adapters are filled in here because openManage and purchase dereference them
  // without a check. api and launch get no such fallback, so the caller must supply both.
  if (!services_.apple) services_.apple = std::make_shared<AppleIapService>();
  if (!services_.appleManager) services_.appleManager = std::make_shared<AppleSubscriptionManager>();
  if (!services_.googleManager) services_.googleManager = std::make_shared<GoogleSubscriptionManager>();
}

// The general failure result. refresh stays false, so the plan data already loaded is left alone.
PlanChangeFinished PlanChangeRunner::failed() const {
  return {
      .message = error(catalog_->planChangeFailed()), .refresh = false, .numberSlots = 0, .applied = false};
}

engine::Task<std::optional<PlanChangeFlowResult>> PlanChangeRunner::follow(ChangeResult result,
                                                                           PlanChangeNames names) {
  // A reference into result, which lives in this coroutine's frame because it is taken by value;
  // it stays valid across the awaits below.
  const ChangeResult::Kind& kind = result.kind();
  if (std::holds_alternative<ChangePendingConfirmation>(kind) ||
      std::holds_alternative<ChangePaymentActionRequired>(kind)) {
    co_return std::nullopt;
  }
  // numberSlots stays 0 here: an applied change offers new numbers only through waitForAttempt,
  // which gets the count from AttemptFollow.
  if (std::holds_alternative<ChangeApplied>(kind)) {
    co_return PlanChangeFinished{
        .message = changeResultMessage(result, *catalog_, localeTag_), .refresh = true, .applied = true};
  }
  // An unrecognized answer is handled like a settled one: it gets a message and a refresh, so the
  // tab reloads the state the service now holds.
  if (std::holds_alternative<ChangeScheduled>(kind) || std::holds_alternative<ChangeReleased>(kind) ||
      std::holds_alternative<ChangeResumed>(kind) || std::holds_alternative<ChangeUnrecognized>(kind)) {
    co_return PlanChangeFinished{
        .message = changeResultMessage(result, *catalog_, localeTag_, names.cadence, names.planName),
        .refresh = true};
  }
  if (const auto* manage = result.as<ChangeStoreManage>()) {
    engine::Task<std::optional<OutcomeMessage>> opening = openManage(storeManageRouteOf(*manage, platform()));
    std::optional<OutcomeMessage> message = co_await std::move(opening);
    co_return PlanChangeFinished{.message = std::move(message), .refresh = true};
  }
  if (const auto* checkout = result.as<ChangeCheckout>()) {
    // Only a link that stripeUrlFor accepts is launched. Any other link ends the flow with the
    // general failure and no refresh, before a page is opened.
    const std::optional<std::string> link = stripeUrlFor(checkout->url, platform(), services_.links);
    if (!link) {
      devWarn("A plan change checkout page is no Stripe page - not opened", kBilling);
      co_return failed();
    }
    engine::Task<bool> opening = services_.launch(*link);
    const bool opened = co_await std::move(opening);
    // The refresh happens whether or not the page opened; only the text and tone of the message
    // differ.
    co_return PlanChangeFinished{.message = opened ? info(catalog_->planChangeSwitchCheckoutBody())
                                                   : error(catalog_->profileOpenLinkFailed()),
                                 .refresh = true};
  }
  if (const auto* required = result.as<ChangePreconditionRequired>()) {
    // The provider switch is handed the precondition only where Stripe routes are allowed.
    // Elsewhere the flow ends with the auto-renew notice.
    if (allowsStripeRoutes(platform())) co_return PlanChangeNeedsSwitch{.required = *required};
    co_return PlanChangeFinished{.message = info(catalog_->planChangeReasonStoreAutoRenewOn()),
                                 .refresh = true};
  }
  // Every kind not handled above ends up here. If it is not a store purchase, an empty route is
  // passed on, so the flow still finishes with a store adapter's answer.
  const auto* store = result.as<ChangeStorePurchaseRequired>();
  engine::Task<PlanChangeFlowResult> buying =
      purchase(store ? storePurchaseRouteOf(*store) : ChangeRoute{}, names);
  PlanChangeFlowResult bought = co_await std::move(buying);
  co_return bought;
}

engine::Task<std::optional<OutcomeMessage>> PlanChangeRunner::openManage(ManageRoute route) {
  // The checks below must use the adapted route, not the original, because forPlatform may turn it
  // into managedOnOtherPlatform, which ends quietly with nothing to open.
  const ManageRoute shown = route.forPlatform(platform());
  if (shown.method == ManageMethod::managedOnOtherPlatform) co_return std::nullopt;
  // A store's route opens that store's subscriptions page in the browser.
  if (shown.provider == BillingProvider::google || shown.method == ManageMethod::playDeepLink) {
    engine::Task<GoogleManageResult> managing = services_.googleManager->manageRoute(shown, std::nullopt);
    if (co_await std::move(managing) == GoogleManageResult::opened) co_return std::nullopt;
    co_return error(catalog_->planChangeGoogleManageUnavailable());
  }
  // Provider or method alone is enough to pick a store. Google is tested first, so a route that
  // matches both conditions goes to the Google manager.
  if (shown.provider == BillingProvider::apple || shown.method == ManageMethod::storekitManageSheet) {
    engine::Task<AppleManageResult> managing = services_.appleManager->manageRoute(shown);
    const AppleManageResult managed = co_await std::move(managing);
    if (managed == AppleManageResult::sheet || managed == AppleManageResult::url) co_return std::nullopt;
    co_return error(catalog_->iapManageSubscriptionUnavailable());
  }
  // What remains is a Stripe page. A missing or rejected link counts as nothing to open and gives
  // no message, unlike a launch that was tried and failed.
  const std::optional<std::string> link = stripeUrlFor(shown.url, platform(), services_.links);
  if (!link) co_return std::nullopt;
  engine::Task<bool> opening = services_.launch(*link);
  const bool opened = co_await std::move(opening);
  if (opened) co_return std::nullopt;
  co_return error(catalog_->profileOpenLinkFailed());
}

engine::Task<PlanChangeFlowResult> PlanChangeRunner::purchase(ChangeRoute route, PlanChangeNames) {
  // Store purchases need the App Store or Google Play, neither of which this desktop announces; a store
  // route the service sends anyway ends in its adapter's answer.
  if (route.method == RouteMethod::playBillingFlow) {
    devInfo("A plan change asked for a Google Play purchase, which this desktop does not offer", kBilling);
    GooglePlayBillingService play;
    engine::Task<GooglePlayOutcome> buying = play.purchaseChangeRoute(std::move(route));
    const GooglePlayOutcome outcome = co_await std::move(buying);
    co_return PlanChangeFinished{.message = googlePlayOutcomeMessage(outcome, *catalog_), .refresh = false};
  }
  if (route.method == RouteMethod::storekitPurchase) {
    devInfo("A plan change asked for an App Store purchase, which this desktop does not offer", kBilling);
  }
  engine::Task<AppleChangeOutcome> buying =
      services_.apple->purchaseChangeRoute(std::move(route), storeGroupId_);
  const AppleChangeOutcome outcome = co_await std::move(buying);
  co_return PlanChangeFinished{.message = appleChangeOutcomeMessage(outcome, *catalog_), .refresh = false};
}

engine::Task<PlanChangeFlowResult> PlanChangeRunner::undo(std::string group,
                                                          std::optional<std::string> planName, bool resume) {
  // Both outcomes are collected in optionals and returned after the try block: refused is set only
  // by a handler, and followed is always set when no handler ran.
  std::optional<PlanChangeFlowResult> followed;
  std::optional<PlanChangeFinished> refused;
  try {
    engine::Task<ChangeResult> asking =
        resume ? resumeSubscription(services_.api, group) : undoSubscriptionChange(services_.api, group);
    ChangeResult answer = co_await std::move(asking);
    PlanChangeNames names{.planName = std::move(planName), .keepCurrent = !resume};
    engine::Task<std::optional<PlanChangeFlowResult>> following = follow(std::move(answer), std::move(names));
    followed = co_await std::move(following);
    // follow leaves open attempts to its caller, but undo has no attempt id to poll with, so it
    // ends with the processing message and a refresh.
    if (!followed) {
      followed = PlanChangeFinished{.message = info(catalog_->planChangeProcessing()), .refresh = true};
    }
  } catch (const engine::CancelledError&) {
    throw;
  } catch (const PlanChangeApiException& refusal) {
    // A refusal by the service refreshes the plan data, since the tab may be showing a change that
    // no longer stands; other failures go through failed() and do not refresh.
    refused = PlanChangeFinished{.message = planChangeErrorMessage(refusal, *catalog_), .refresh = true};
  } catch (const std::exception& failure) {
    devWarn(std::string("Could not undo the plan change: ") + failure.what(), kBilling);
    refused = failed();
  }
  if (refused) co_return *refused;
  co_return std::move(*followed);
}

// The dated text needs a moment to format, so a cancellation without one uses a separate text.
// Both carry the success tone.
OutcomeMessage PlanChangeRunner::cancelledMessage(std::optional<utils::UtcInstant> at) const {
  if (at) {
    return {.text = catalog_->billingCancelledBannerBody(formatBillingDate(*at, localeTag_)),
            .tone = OutcomeTone::success};
  }
  return {.text = catalog_->billingCancelledBannerBodyNoDate(), .tone = OutcomeTone::success};
}

engine::Task<bool> PlanChangeRunner::openInvoice(std::optional<std::string> link,
                                                 const AttemptFollow& follow) {
  const std::optional<std::string> page = stripeUrlFor(link, platform(), services_.links);
  // The flag is set only once a usable link arrives. A poll without a link therefore does not use
  // up the single opening, and a later poll that brings one can still open the page.
  if (!page || invoiceOpened_) co_return false;
  // Marked before opening, so that a failed opening is not tried again by later polls.
  invoiceOpened_ = true;
  engine::Task<bool> opening = services_.launch(*page);
  const bool opened = co_await std::move(opening);
  if (!opened && follow.notice) follow.notice(error(catalog_->profileOpenLinkFailed()));
  co_return opened;
}

// Acts only while a delay is running. During a poll request pollWake_ is empty, so the call does
// nothing and is not remembered for the next delay.
void PlanChangeRunner::wake() {
  if (pollWake_) pollWake_->cancel();
}

engine::Task<PlanChangeFinished> PlanChangeRunner::waitForAttempt(std::string group,
                                                                  std::optional<std::string> attemptId,
                                                                  AttemptFollow follow) {
  // Shared by two endings: no attempt id to ask about, and all delays used up without an end
  // state.
  const PlanChangeFinished processing{.message = info(catalog_->planChangeProcessing()), .refresh = true};
  if (!attemptId) co_return processing;
  if (follow.invoiceUrl) {
    engine::Task<bool> opening = openInvoice(follow.invoiceUrl, follow);
    co_await std::move(opening);
  }
  // Each delay is followed by one poll, and a wake uses its delay up. Woken 5 seconds into the
  // 15-second delay, the loop polls at once and then waits the full 30 seconds, not the 10 that
  // were left.
  for (const engine::Clock::Duration delay : delays_) {
    engine::CancelToken wake;
    // The member holds a copy that shares its cancelled state with the local token: wake() cancels
    // the copy, and the handler below checks the local one.
    pollWake_ = wake;
    try {
      engine::Task<void> waiting = engine::sleepFor(delay, wake);
      co_await std::move(waiting);
    } catch (const engine::CancelledError&) {
      // Only a wake ends the delay early; the owner's own cancellation goes on up.
      if (!wake.isCancelled()) throw;
    }
    // Cleared before the request, so that waiting() is true only during a delay.
    pollWake_.reset();

    engine::Task<ChangeAttemptStatus> polling =
        getSubscriptionChangeAttempt(services_.api, group, *attemptId);
    const engine::JobOutcome<ChangeAttemptStatus> polled = co_await engine::settle(std::move(polling));
    if (polled.failed()) {
      // A failed poll says nothing about the attempt; the next delay follows.
      devInfo("A plan change poll failed: " + engine::describeException(polled.error()), kBilling);
      continue;
    }
    const ChangeAttemptStatus& status = polled.value();
    if (!status.state) continue;
    const ChangeAttemptState state = *status.state;
    // A pending payment does not end the wait. The invoice is opened if none was opened before,
    // and polling goes on to see whether the payment settles.
    if (state == ChangeAttemptState::pendingPayment) {
      engine::Task<bool> opening = openInvoice(status.hostedInvoiceUrl, follow);
      co_await std::move(opening);
      continue;
    }
    if (state == ChangeAttemptState::awaitingPrecondition) {
      co_return PlanChangeFinished{.message = info(catalog_->planChangeReasonStoreAutoRenewOn()),
                                   .refresh = true};
    }
    std::optional<OutcomeMessage> message;
    // For a cancellation, scheduled means the plan will end, so the cancelled text replaces the
    // usual message for a scheduled change.
    if (state == ChangeAttemptState::scheduled && follow.cancellation) {
      message = cancelledMessage(follow.effectiveAt);
    } else {
      message = attemptStateMessage(state, *catalog_, localeTag_, follow.cadence, follow.effectiveAt,
                                    follow.planName);
    }
    // attemptStateMessage decides which states end the wait: a state without a message is treated
    // as still in progress. Giving a state a message there also makes it final here.
    if (!message) continue;
    const bool applied = state == ChangeAttemptState::applied;
    co_return PlanChangeFinished{.message = message,
                                 .refresh = true,
                                 .numberSlots = applied ? follow.numberSlots : 0,
                                 .applied = applied};
  }
  co_return processing;
}

}  // namespace velmora::billing
