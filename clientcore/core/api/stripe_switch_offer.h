#pragma once

// The two Stripe campaigns of the service, as the client sees them. The switch offer moves a plan billed by
// an app store to Stripe billing at an introductory price once the store term has ended: the service walks
// it through its stages (renewal off in the store, the paid term running out, the end verified, ready to
// check out), and the user may reserve it before. The first-subscription offer gives introductory Stripe
// prices to a user without a paid plan. Amounts are US cents.
//
//   std::optional<StripeSwitchOffer> offer = StripeSwitchOffer::parse(body);   // nothing unless eligible
//   StripeSwitchApi api(container.read(apiClientProvider));
//   std::string page = co_await api.checkout(PlanChangePlatform::web, *offer);  // checked, then opened
//
// Reading never fails: an ineligible or malformed answer is no offer, a price whose discount is not the
// campaign's is no price, and a first-offer list naming one plan and cadence twice is no list at all.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/task.h"

namespace velmora::billing {

// An introductory Stripe price: the discount is 12 % of a monthly price, 3 % of a yearly one, to the nearest
// cent with halves up.
struct StripeIntroPrice {
  std::string targetPlanId;
  BillingCadence targetCadence = BillingCadence::monthly;
  std::int64_t listAmountMinor = 0;
  std::int64_t offerAmountMinor = 0;

  // An object with "currency" exactly "usd", a plan id other than "free", a known cadence and amounts that
  // keep the campaign's discount; nothing otherwise.
  static std::optional<StripeIntroPrice> parse(const nlohmann::json& value);

  bool operator==(const StripeIntroPrice&) const = default;
};

enum class StripeSwitchStage { turnOffRenewal, waitingForExpiry, verifyingExpiry, ready };

struct StripeSwitchOffer {
  BillingProvider sourceProvider = BillingProvider::apple;  // apple or google
  StripeSwitchStage stage = StripeSwitchStage::turnOffRenewal;
  std::string targetPlanId;
  BillingCadence targetCadence = BillingCadence::monthly;
  std::int64_t listAmountMinor = 0;
  std::int64_t offerAmountMinor = 0;
  utils::UtcInstant paidThrough{};
  bool reserved = false;

  // An object whose "eligible" is the boolean true, from an app store, with its intro price, "paid_through"
  // and a known "state"; nothing otherwise.
  static std::optional<StripeSwitchOffer> parse(const nlohmann::json& value);
  StripeIntroPrice price() const;

  bool operator==(const StripeSwitchOffer&) const = default;
};

// The prices of a first-offer answer, in the order they first appear: empty unless it is eligible with a
// list of "offers"; unreadable entries are skipped; one plan and cadence twice empties the whole list.
std::vector<StripeIntroPrice> stripeFirstPricesOf(const nlohmann::json& body);

// The offer endpoints, on the API client's HTTP client (its address, authorisation and error handling). Each
// call fails with the client's error on a refused answer.
class StripeSwitchApi {
 public:
  explicit StripeSwitchApi(std::shared_ptr<ApiClient> api,
                           StripeLinkSettings settings = stripeLinkSettings());

  engine::Task<std::optional<StripeSwitchOffer>> offer(PlanChangePlatform platform);
  engine::Task<std::optional<StripeSwitchOffer>> reserve(PlanChangePlatform platform);
  engine::Task<std::vector<StripeIntroPrice>> firstPrices(PlanChangePlatform platform);
  // Whether the service granted this user's impression of the switch offer (`first`: of the first offer).
  engine::Task<bool> claimImpression(PlanChangePlatform platform, bool first = false);
  // The checked Stripe checkout page of a ready offer; std::logic_error "Store term is pending" otherwise.
  engine::Task<std::string> checkout(PlanChangePlatform platform, StripeSwitchOffer offer);
  // The checked checkout page of a first-offer price.
  engine::Task<std::string> firstCheckout(PlanChangePlatform platform, StripeIntroPrice price);

 private:
  engine::Task<std::string> checkoutAt(PlanChangePlatform platform, StripeIntroPrice price,
                                       nlohmann::json extra);

  std::shared_ptr<ApiClient> api_;
  StripeLinkSettings settings_;
};

}  // namespace velmora::billing
