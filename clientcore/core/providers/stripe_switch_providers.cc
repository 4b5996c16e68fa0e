/*
 * Loads the Stripe offers, first prices and impression claims per user id, each starting from
 * stripeSwitchSurfaceProvider and answering empty without a request when there is no surface or no
 * user. The id is not passed to the offers API; it only separates the cached members. Offers and
 * prices wait for the subscription data first, and a waiting offer arms a timer that invalidates
 * its own member.
 */
#include "clientcore/core/providers/stripe_switch_providers.h"

#include <algorithm>
#include <memory>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/async/timer.h"

namespace velmora::billing {
namespace {

// A plan the user pays for: an entitled bundle whose plan is not one of the free ones.
bool paysForAPlan(const SubscriptionsData& data) {
  // No entitled bundle, a blank plan id and the two free ids all count as not paying. The id is
  // trimmed and lower-cased first, so " FREE " matches "free".
  const ProfileSubscription* bundle = data.entitled("bundle");
  if (!bundle) return false;
  std::string plan = utils::trimmedCopy(bundle->planId);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(plan.begin(), plan.end(), plan.begin(), [](unsigned char c) { return std::tolower(c); });
  return !plan.empty() && plan != "free" && plan != "ai_talk_free";
}

engine::Task<std::optional<StripeSwitchOffer>> loadOffer(engine::Ref& ref, const std::string& userId) {
  const std::optional<PlanChangePlatform> platform = ref.watch(stripeSwitchSurfaceProvider);
  if (!platform || userId.empty()) co_return std::nullopt;
  // The reload timer and the flag end with this computation: an invalidation or the member's disposal
  // cancels a pending reload, and a load that lands after it schedules nothing.
  struct Reload {
    engine::Timer timer;
    bool disposed = false;
  };
  // Shared with the dispose callback, which keeps the timer alive after this coroutine has
  // returned; as a plain local it would end at co_return, before it could fire.
  auto reload = std::make_shared<Reload>();
  ref.onDispose([reload] {
    reload->disposed = true;
    reload->timer.cancel();
  });
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  // Read, not watched: a different clock is no reason to load the offer again.
  const WallClock clock = ref.read(wallClockProvider);
  engine::Task<SubscriptionsData> subscriptions = ref.watchFuture(subscriptionsProvider);
  (void)co_await std::move(subscriptions);
  // Disposal can happen during either wait, so the flag is checked here, before the offer is
  // requested, and again before the timer starts.
  if (reload->disposed) co_return std::nullopt;
  StripeSwitchApi offers(api);
  engine::Task<std::optional<StripeSwitchOffer>> loading = offers.offer(*platform);
  std::optional<StripeSwitchOffer> offer = co_await std::move(loading);
  if (!reload->disposed && offer && offer->stage == StripeSwitchStage::waitingForExpiry) {
    // When the term has already ended there is no delay and no timer, so a service that still
    // answers "waiting" is not asked in a tight loop.
    if (const auto delay = stripeOfferReloadDelay(offer->paidThrough, clock())) {
      // The callback owns a copy of ref, because the reference parameter may be gone when the
      // timer fires.
      reload->timer.start(*delay, [self = ref]() mutable { self.invalidateSelf(); });
    }
  }
  co_return offer;
}

engine::Task<std::vector<StripeIntroPrice>> loadFirstPrices(engine::Ref& ref, const std::string& userId) {
  const std::optional<PlanChangePlatform> platform = ref.watch(stripeSwitchSurfaceProvider);
  if (!platform || userId.empty()) co_return std::vector<StripeIntroPrice>{};
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<SubscriptionsData> subscriptions = ref.watchFuture(subscriptionsProvider);
  const SubscriptionsData data = co_await std::move(subscriptions);
  // Unlike in loadOffer, the subscription data itself decides here: a paying user gets no first
  // prices and no request is sent.
  if (paysForAPlan(data)) co_return std::vector<StripeIntroPrice>{};
  StripeSwitchApi offers(api);
  engine::Task<std::vector<StripeIntroPrice>> loading = offers.firstPrices(*platform);
  co_return co_await std::move(loading);
}

engine::Task<bool> claim(engine::Ref& ref, const std::string& userId, bool first) {
  const std::optional<PlanChangePlatform> platform = ref.watch(stripeSwitchSurfaceProvider);
  if (!platform || userId.empty()) co_return false;
  StripeSwitchApi offers(ref.watch(apiClientProvider));
  engine::Task<bool> claiming = offers.claimImpression(*platform, first);
  co_return co_await std::move(claiming);
}

}  // namespace

const engine::Provider<std::optional<PlanChangePlatform>> stripeSwitchSurfaceProvider{
    "stripeSwitchSurfaceProvider", [](engine::Ref& ref) -> std::optional<PlanChangePlatform> {
      const PlanChangePlatform platform = ref.watch(planChangePlatformProvider);
      if (platform != PlanChangePlatform::web) return std::nullopt;
      return platform;
    }};

const engine::FutureProviderFamily<std::optional<StripeSwitchOffer>, std::string> stripeSwitchOfferProvider{
    "stripeSwitchOfferProvider", loadOffer, engine::autoDispose};

const engine::FutureProviderFamily<std::vector<StripeIntroPrice>, std::string> stripeFirstPricesProvider{
    "stripeFirstPricesProvider", loadFirstPrices, engine::autoDispose};

const engine::FutureProviderFamily<bool, std::string> stripeSwitchImpressionProvider{
    "stripeSwitchImpressionProvider",
    [](engine::Ref& ref, const std::string& userId) { return claim(ref, userId, false); },
    engine::autoDispose};

const engine::FutureProviderFamily<bool, std::string> stripeFirstImpressionProvider{
    "stripeFirstImpressionProvider",
    [](engine::Ref& ref, const std::string& userId) { return claim(ref, userId, true); },
    engine::autoDispose};

// With 400 microseconds left the cast gives 0 ms, raised to 1. With 30 days left, 2,592,000,000 ms
// is cut to the maximum; if the reload still finds the offer waiting, the remaining 444,516,353 ms
// or so are timed next.
std::optional<std::chrono::milliseconds> stripeOfferReloadDelay(utils::UtcInstant paidThrough,
                                                                utils::UtcInstant now) {
  if (paidThrough <= now) return std::nullopt;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(paidThrough - now);
  return std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(2'147'483'647));
}

}  // namespace velmora::billing
