/*
 * Reads the service's two intro-price campaigns, the switch from a store plan and the first Stripe
 * plan, and starts a checkout for either. The parsers turn JSON into offers and drop what does not
 * add up, so an unusable answer looks the same to callers as no offer. Both checkouts meet in
 * checkoutAt, which posts the plan and return address and hands the answer to
 * checkedIntroCheckoutUrl together with the price the caller passed in. Failures of the request
 * itself are not caught here and reach the caller.
 */
#include "clientcore/core/api/stripe_switch_offer.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "clientcore/core/api/stripe_checkout_platform_query.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/billing/billing_wire.h"

namespace velmora::billing {
namespace {

namespace http = engine::http;

// Also the base of the "/reserve" and "/impression" paths, as kFirstOffer is for its own
// "/impression".
constexpr std::string_view kSwitchOffer = "/me/subscriptions/stripe-switch-offer";
constexpr std::string_view kFirstOffer = "/me/subscriptions/stripe-first-offer";
// Where both offers return to: the plan tab.
constexpr std::string_view kPlanTab = "/profile?tab=1";

// The campaign's discount of a list price: 12 % of a month, 3 % of a year, rounded half up.
std::int64_t discountOf(std::int64_t listAmount, BillingCadence cadence) {
  const std::int64_t percent = cadence == BillingCadence::yearly ? 3 : 12;
  // Adding 50 before the integer division rounds half up, which holds for amounts that are not
  // negative. A month at 1999 gives (23988 + 50) / 100 = 240; a year at 19900 gives (59700 + 50) /
  // 100 = 597.
  return (percent * listAmount + 50) / 100;
}

std::optional<StripeSwitchStage> stageOf(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text == "turn_off_renewal") return StripeSwitchStage::turnOffRenewal;
  if (text == "waiting_for_expiry") return StripeSwitchStage::waitingForExpiry;
  if (text == "verifying_expiry") return StripeSwitchStage::verifyingExpiry;
  if (text == "ready") return StripeSwitchStage::ready;
  // A stage this client does not know gives nothing, and StripeSwitchOffer::parse then drops the
  // whole offer.
  return std::nullopt;
}

bool eligible(const nlohmann::json& object) {
  const nlohmann::json& value = billing_json::member(object, "eligible");
  // Only the JSON value true counts; a missing member, 1 or "true" means not eligible.
  return value.is_boolean() && value.get<bool>();
}

http::HttpOptions platformOptions(PlanChangePlatform platform) {
  http::HttpOptions options;
  options.query = stripeCheckoutPlatformQuery(wire(platform));
  return options;
}

std::optional<nlohmann::json> bodyOf(const http::HttpResponse& response) {
  // An answer that is not JSON gives nothing, while JSON of any type is passed on, so the callers
  // still have to test for an object.
  if (!response.isJson()) return std::nullopt;
  return response.json();
}

}  // namespace

std::optional<StripeIntroPrice> StripeIntroPrice::parse(const nlohmann::json& value) {
  const nlohmann::json* object = billing_json::map(value);
  if (!object) return std::nullopt;
  const nlohmann::json& currency = billing_json::member(*object, "currency");
  if (!currency.is_string() || currency.get_ref<const std::string&>() != "usd") return std::nullopt;
  const std::optional<std::string> plan =
      billing_json::string(billing_json::member(*object, "target_plan_id"));
  const std::optional<BillingCadence> cadence =
      fromWire<BillingCadence>(billing_json::member(*object, "target_cadence"));
  const std::optional<std::int64_t> list =
      billing_json::integer(billing_json::member(*object, "list_amount_minor"));
  const std::optional<std::int64_t> offer =
      billing_json::integer(billing_json::member(*object, "offer_amount_minor"));
  if (!plan || *plan == "free" || !cadence || !list || !offer) return std::nullopt;
  // The signs and the order of the amounts are settled first, so the discount below is computed
  // from a positive list price.
  if (*list <= 0 || *offer <= 0 || *offer >= *list) return std::nullopt;
  // The service's two amounts must differ by exactly the campaign's discount. A month listed at
  // 1999 is accepted only with an offer of 1759; 1760 drops the price. A change of the campaign's
  // percentages therefore needs discountOf changed too, or its offers disappear.
  if (*list - *offer != discountOf(*list, *cadence)) return std::nullopt;
  return StripeIntroPrice{*plan, *cadence, *list, *offer};
}

std::optional<StripeSwitchOffer> StripeSwitchOffer::parse(const nlohmann::json& value) {
  const nlohmann::json* object = billing_json::map(value);
  if (!object || !eligible(*object)) return std::nullopt;
  // The price members sit in the offer object itself, so the same object is parsed a second time
  // as a price.
  const std::optional<StripeIntroPrice> price = StripeIntroPrice::parse(*object);
  const std::optional<BillingProvider> provider =
      fromWire<BillingProvider>(billing_json::member(*object, "source_provider"));
  const std::optional<utils::UtcInstant> paidThrough =
      billing_json::parseBillingDateTime(billing_json::member(*object, "paid_through"));
  const std::optional<StripeSwitchStage> stage = stageOf(billing_json::member(*object, "state"));
  // The switch is away from a store plan, so an offer naming stripe as its source is dropped, as
  // is one lacking any of these values.
  if (!price || !provider || *provider == BillingProvider::stripe || !paidThrough || !stage)
    return std::nullopt;
  // Unlike the members above, a missing or mistyped "reserved" does not drop the offer; it reads
  // as false.
  const nlohmann::json& reserved = billing_json::member(*object, "reserved");
  return StripeSwitchOffer{.sourceProvider = *provider,
                           .stage = *stage,
                           .targetPlanId = price->targetPlanId,
                           .targetCadence = price->targetCadence,
                           .listAmountMinor = price->listAmountMinor,
                           .offerAmountMinor = price->offerAmountMinor,
                           .paidThrough = *paidThrough,
                           .reserved = reserved.is_boolean() && reserved.get<bool>()};
}

StripeIntroPrice StripeSwitchOffer::price() const {
  return StripeIntroPrice{targetPlanId, targetCadence, listAmountMinor, offerAmountMinor};
}

std::vector<StripeIntroPrice> stripeFirstPricesOf(const nlohmann::json& body) {
  const nlohmann::json* object = billing_json::map(body);
  if (!object || !eligible(*object)) return {};
  const nlohmann::json& offers = billing_json::member(*object, "offers");
  if (!offers.is_array()) return {};
  std::vector<StripeIntroPrice> prices;
  std::set<std::pair<std::string, BillingCadence>> seen;
  for (const nlohmann::json& entry : offers) {
    std::optional<StripeIntroPrice> price = StripeIntroPrice::parse(entry);
    // An entry that fails to parse is skipped alone and never enters `seen`, so it cannot clash
    // with a valid price for the same plan and cadence. A monthly and a yearly price of one plan
    // are different keys and both stay.
    if (!price) continue;
    // Two prices for one plan and cadence: the answer cannot be trusted at all.
    if (!seen.emplace(price->targetPlanId, price->targetCadence).second) return {};
    prices.push_back(std::move(*price));
  }
  return prices;
}

StripeSwitchApi::StripeSwitchApi(std::shared_ptr<ApiClient> api, StripeLinkSettings settings)
    : api_(std::move(api)), settings_(std::move(settings)) {}

engine::Task<std::optional<StripeSwitchOffer>> StripeSwitchApi::offer(PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> request =
      api_->httpClient().get(std::string(kSwitchOffer), platformOptions(platform));
  const http::HttpResponse response = co_await std::move(request);
  const std::optional<nlohmann::json> body = bodyOf(response);
  co_return body ? StripeSwitchOffer::parse(*body) : std::nullopt;
}

engine::Task<std::optional<StripeSwitchOffer>> StripeSwitchApi::reserve(PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> request =
      api_->httpClient().post(std::string(kSwitchOffer) + "/reserve", {}, platformOptions(platform));
  const http::HttpResponse response = co_await std::move(request);
  const std::optional<nlohmann::json> body = bodyOf(response);
  // Whether the offer is now reserved is told by the answer's own "reserved" member; a successful
  // status alone does not set it.
  co_return body ? StripeSwitchOffer::parse(*body) : std::nullopt;
}

engine::Task<std::vector<StripeIntroPrice>> StripeSwitchApi::firstPrices(PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> request =
      api_->httpClient().get(std::string(kFirstOffer), platformOptions(platform));
  const http::HttpResponse response = co_await std::move(request);
  const std::optional<nlohmann::json> body = bodyOf(response);
  co_return body ? stripeFirstPricesOf(*body) : std::vector<StripeIntroPrice>{};
}

engine::Task<bool> StripeSwitchApi::claimImpression(PlanChangePlatform platform, bool first) {
  const std::string path = std::string(first ? kFirstOffer : kSwitchOffer) + "/impression";
  engine::Task<http::HttpResponse> request = api_->httpClient().post(path, {}, platformOptions(platform));
  const http::HttpResponse response = co_await std::move(request);
  const std::optional<nlohmann::json> body = bodyOf(response);
  // The object test comes before the member lookup, and an unusable body counts as not claimed.
  if (!body || !body->is_object()) co_return false;
  const nlohmann::json& claimed = billing_json::member(*body, "claimed");
  co_return claimed.is_boolean() && claimed.get<bool>();
}

engine::Task<std::string> StripeSwitchApi::checkout(PlanChangePlatform platform, StripeSwitchOffer offer) {
  // An offer in any of the three earlier stages is refused before a request is made, so callers
  // must check the stage first.
  if (offer.stage != StripeSwitchStage::ready) throw std::logic_error("Store term is pending");
  engine::Task<std::string> starting = checkoutAt(platform, offer.price(), {{"switch_offer", true}});
  co_return co_await std::move(starting);
}

engine::Task<std::string> StripeSwitchApi::firstCheckout(PlanChangePlatform platform,
                                                         StripeIntroPrice price) {
  // The amount is copied into the body before price is moved into checkoutAt below; the two steps
  // must keep this order.
  nlohmann::json extra = {{"require_first_offer", true},
                          {"expected_offer_amount_minor", price.offerAmountMinor}};
  engine::Task<std::string> starting = checkoutAt(platform, std::move(price), std::move(extra));
  co_return co_await std::move(starting);
}

engine::Task<std::string> StripeSwitchApi::checkoutAt(PlanChangePlatform platform, StripeIntroPrice price,
                                                      nlohmann::json extra) {
  // Success and cancel share one return address, so coming back to the plan tab does not tell
  // whether the user paid.
  const std::string back = stripeReturnUrl(kPlanTab, settings_);
  // The campaign's own members go in first; the fixed ones are assigned after them and would win
  // over an equal name.
  nlohmann::json body = std::move(extra);
  body["product_id"] = price.targetPlanId;
  body["billing_period"] = std::string(wire(price.targetCadence));
  body["success_url"] = back;
  body["cancel_url"] = back;
  engine::Task<http::HttpResponse> request =
      api_->httpClient().post("/me/purchases/stripe/checkout", std::move(body), platformOptions(platform));
  const http::HttpResponse response = co_await std::move(request);
  // A body that is not JSON becomes null, which ends in the FormatError about a changed price and
  // never in an empty link.
  const nlohmann::json answer = bodyOf(response).value_or(nullptr);
  // The amounts come from the price the caller passed, not from the answer. settings_ is read
  // after the await, so this object must outlive the task.
  co_return checkedIntroCheckoutUrl(answer, IntroCheckoutPrice{price.listAmountMinor, price.offerAmountMinor},
                                    settings_);
}

}  // namespace velmora::billing
