/*
 * Translates the parts of a subscription between JSON and their structs. For most parts, maybe
 * screens out a value that is not a map and hands a map on to fromJson, which reads each member on
 * its own so that one bad member does not spoil the rest. toJson goes the other way under the same
 * member names. Parts nest: an overlapping plan or a pending change reads its inner route through
 * that route's own maybe. No state is shared, and ManageRoute::forPlatform, which alters content,
 * returns a new value.
 */
#include "clientcore/core/models/billing/subscription_parts.h"

#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/jobs/record_members.h"

namespace velmora {
namespace {

using nlohmann::json;
namespace bj = billing_json;

// Writes an enumeration as its wire text and adds no key when the value is empty. A text that was
// not recognised on reading is therefore left out on writing, unless the struct kept the text
// itself, as ChangeRoute does for its replacement mode.
template <typename E>
void putWire(json& out, std::string_view key, const std::optional<E>& value) {
  if (value) out[std::string(key)] = std::string(wire(*value));
}

}  // namespace

// ManageRoute

std::optional<ManageRoute> ManageRoute::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

ManageRoute ManageRoute::fromJson(const json& object) {
  // Values are placed by position, in the order the struct declares its fields. The group id and
  // the url have the same type, so swapping them would still compile and silently exchange the
  // two.
  return {fromWire<BillingProvider>(bj::member(object, "provider")),
          fromWire<ManageMethod>(bj::member(object, "method")),
          bj::string(bj::member(object, "subscription_group_id")), bj::string(bj::member(object, "url"))};
}

json ManageRoute::toJson() const {
  json out = json::object();
  putWire(out, "provider", provider);
  putWire(out, "method", method);
  bj::put(out, "subscription_group_id", subscriptionGroupId);
  bj::put(out, "url", url);
  return out;
}

// Decides in order: a platform that allows Stripe routes gets the route untouched, a Stripe route
// is replaced whole, and any other route loses at most its link. Callers compare the result with
// the input to see whether a rewrite is needed.
ManageRoute ManageRoute::forPlatform(PlanChangePlatform platform) const {
  if (!!allowsStripeRoutes(platform)) return *this;
  // Either field is enough: a route with no provider but the Stripe portal as its method counts as
  // Stripe too, and comes out with the provider filled in.
  if (provider == BillingProvider::stripe || method == ManageMethod::stripePortal) {
    if (method == ManageMethod::managedOnOtherPlatform && !url) return *this;
    return {BillingProvider::stripe, ManageMethod::managedOnOtherPlatform, subscriptionGroupId, std::nullopt};
  }
  // A store's route that carries a Stripe url, for example, keeps its provider, method and group
  // id and loses only the url.
  if (bj::isStripeUrl(url ? std::optional<std::string_view>(*url) : std::nullopt)) {
    ManageRoute copy = *this;
    copy.url.reset();
    return copy;
  }
  return *this;
}

// ChangeRoute

std::optional<ChangeRoute> ChangeRoute::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

ChangeRoute ChangeRoute::fromJson(const json& object) {
  ChangeRoute route;
  route.method = fromWire<RouteMethod>(bj::member(object, "method"));
  route.productId = bj::string(bj::member(object, "product_id"));
  route.appAccountToken = bj::string(bj::member(object, "app_account_token"));
  route.basePlanId = bj::string(bj::member(object, "base_plan_id"));
  route.offerToken = bj::string(bj::member(object, "offer_token"));
  // The mode is kept twice: as an enumeration when it is recognised, and as text for anything but
  // null. A value that is not a string is kept as its JSON text, so the number 7 becomes "7".
  const json& mode = bj::member(object, "replacement_mode");
  route.replacementMode = fromWire<PlayReplacementMode>(mode);
  if (mode.is_string()) {
    route.replacementModeText = mode.get<std::string>();
  } else if (!mode.is_null()) {
    route.replacementModeText = mode.dump();
  }
  route.needsOldToken = bj::boolean(bj::member(object, "needs_old_token"));
  route.obfuscatedAccountId = bj::string(bj::member(object, "obfuscated_account_id"));
  return route;
}

json ChangeRoute::toJson() const {
  json out = json::object();
  putWire(out, "method", method);
  bj::put(out, "product_id", productId);
  bj::put(out, "app_account_token", appAccountToken);
  bj::put(out, "base_plan_id", basePlanId);
  bj::put(out, "offer_token", offerToken);
  // A recognised mode wins. Otherwise the kept text goes out as a string, so a number 7 that was
  // read comes back as "7", and reading that again gives the same text.
  if (replacementMode) {
    out["replacement_mode"] = std::string(wire(*replacementMode));
  } else {
    bj::put(out, "replacement_mode", replacementModeText);
  }
  bj::put(out, "needs_old_token", needsOldToken);
  bj::put(out, "obfuscated_account_id", obfuscatedAccountId);
  return out;
}

// PlanTarget

std::optional<PlanTarget> planTargetMaybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return planTargetFromJson(value);
}

PlanTarget planTargetFromJson(const json& object) {
  return {fromWire<BillingProvider>(bj::member(object, "provider")),
          bj::string(bj::member(object, "plan_id")), fromWire<BillingCadence>(bj::member(object, "cadence")),
          bj::string(bj::member(object, "product_id"))};
}

// CycleSummary

std::optional<CycleSummary> CycleSummary::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

CycleSummary CycleSummary::fromJson(const json& object) {
  // The five credit figures share one type and are filled by position: limit, used, topUp, carry,
  // settle. If the order in the struct changes, it must change here too, or values land in the
  // wrong field without an error.
  return {bj::parseBillingDateTime(bj::member(object, "window_end")),
          bj::integer(bj::member(object, "limit")),
          bj::integer(bj::member(object, "used")),
          bj::integer(bj::member(object, "top_up")),
          bj::integer(bj::member(object, "carry")),
          bj::integer(bj::member(object, "settle"))};
}

json CycleSummary::toJson() const {
  json out = json::object();
  bj::putDate(out, "window_end", windowEnd);
  bj::put(out, "limit", limit);
  bj::put(out, "used", used);
  bj::put(out, "top_up", topUp);
  bj::put(out, "carry", carry);
  bj::put(out, "settle", settle);
  return out;
}

// CreditPace

std::optional<CreditPace> CreditPace::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

CreditPace CreditPace::fromJson(const json& object) {
  // A missing or unreadable flag counts as not paced; the amount and the date stay absent instead,
  // so a figure that was not reported can be told from 0.
  return {bj::boolean(bj::member(object, "paced")).value_or(false),
          bj::integer(bj::member(object, "drawable_now")),
          bj::parseBillingDateTime(bj::member(object, "unlocks_fully_at"))};
}

json CreditPace::toJson() const {
  // The double braces matter: a list holding one key and value pair makes an object, while single
  // braces would make a two-element array. paced has no absent state, so it is written even when
  // false.
  json out = {{"paced", paced}};
  bj::put(out, "drawable_now", drawableNow);
  bj::putDate(out, "unlocks_fully_at", unlocksFullyAt);
  return out;
}

// PaymentIssue

std::optional<PaymentIssue> PaymentIssue::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

PaymentIssue PaymentIssue::fromJson(const json& object) {
  return {fromWire<PaymentIssueKind>(bj::member(object, "kind")),
          bj::string(bj::member(object, "action_url"))};
}

json PaymentIssue::toJson() const {
  json out = json::object();
  putWire(out, "kind", kind);
  bj::put(out, "action_url", actionUrl);
  return out;
}

// OverlappingPlan

OverlappingPlan OverlappingPlan::fromJson(const json& object) {
  OverlappingPlan plan;
  plan.provider = fromWire<BillingProvider>(bj::member(object, "provider"));
  plan.chainId = bj::string(bj::member(object, "chain_id"));
  plan.planId = bj::string(bj::member(object, "plan_id"));
  plan.cadence = fromWire<BillingCadence>(bj::member(object, "cadence"));
  plan.status = bj::string(bj::member(object, "status"));
  plan.autoRenewing = bj::boolean(bj::member(object, "auto_renewing"));
  plan.renewsAt = bj::parseBillingDateTime(bj::member(object, "renews_at"));
  plan.endsAt = bj::parseBillingDateTime(bj::member(object, "ends_at"));
  plan.monthlyCredits = bj::integer(bj::member(object, "monthly_credits"));
  plan.creditsRemaining = bj::integer(bj::member(object, "credits_remaining"));
  plan.action = fromWire<OverlapAction>(bj::member(object, "action"));
  plan.manage = ManageRoute::maybe(bj::member(object, "manage"));
  return plan;
}

std::vector<OverlappingPlan> OverlappingPlan::parseList(const json& value) {
  const std::vector<json> maps = bj::mapList(value);
  std::vector<OverlappingPlan> plans;
  // The test counts what mapList returned, not the raw length of the list. One plan gives an empty
  // result, two give both, in their order and without removing duplicates.
  if (maps.size() < 2) return plans;
  plans.reserve(maps.size());
  for (const json& map : maps) plans.push_back(fromJson(map));
  return plans;
}

json OverlappingPlan::toJson() const {
  json out = json::object();
  putWire(out, "provider", provider);
  bj::put(out, "chain_id", chainId);
  bj::put(out, "plan_id", planId);
  putWire(out, "cadence", cadence);
  bj::put(out, "status", status);
  bj::put(out, "auto_renewing", autoRenewing);
  bj::putDate(out, "renews_at", renewsAt);
  bj::putDate(out, "ends_at", endsAt);
  bj::put(out, "monthly_credits", monthlyCredits);
  bj::put(out, "credits_remaining", creditsRemaining);
  putWire(out, "action", action);
  record_members::putRecord(out, "manage", manage);
  return out;
}

// ContinuingPlan

std::optional<ContinuingPlan> ContinuingPlan::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

ContinuingPlan ContinuingPlan::fromJson(const json& object) {
  return {fromWire<BillingProvider>(bj::member(object, "provider")),
          bj::string(bj::member(object, "plan_id")),
          fromWire<BillingCadence>(bj::member(object, "cadence")),
          bj::parseBillingDateTime(bj::member(object, "ends_at")),
          bj::boolean(bj::member(object, "auto_renewing")),
          bj::integer(bj::member(object, "credits_remaining"))};
}

json ContinuingPlan::toJson() const {
  json out = json::object();
  putWire(out, "provider", provider);
  bj::put(out, "plan_id", planId);
  putWire(out, "cadence", cadence);
  bj::putDate(out, "ends_at", endsAt);
  bj::put(out, "auto_renewing", autoRenewing);
  bj::put(out, "credits_remaining", creditsRemaining);
  return out;
}

// ChangeInProgress

std::optional<ChangeInProgress> ChangeInProgress::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

ChangeInProgress ChangeInProgress::fromJson(const json& object) {
  return {bj::string(bj::member(object, "attempt_id")),
          fromWire<ChangeAttemptState>(bj::member(object, "state")),
          bj::string(bj::member(object, "hosted_invoice_url"))};
}

json ChangeInProgress::toJson() const {
  json out = json::object();
  bj::put(out, "attempt_id", attemptId);
  putWire(out, "state", state);
  bj::put(out, "hosted_invoice_url", hostedInvoiceUrl);
  return out;
}

// PendingChange

std::optional<PendingChange> PendingChange::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

PendingChange PendingChange::fromJson(const json& object) {
  // source and state are neighbouring texts filled by position, so their order must match the
  // struct. target and undo are parts of their own, and one that is not a map is simply absent
  // while the rest of the change survives.
  return {fromWire<ScheduledChangeKind>(bj::member(object, "kind")),
          bj::string(bj::member(object, "source")),
          bj::string(bj::member(object, "state")),
          planTargetMaybe(bj::member(object, "target")),
          bj::parseBillingDateTime(bj::member(object, "effective_at")),
          ChangeRoute::maybe(bj::member(object, "undo"))};
}

json PendingChange::toJson() const {
  json out = json::object();
  putWire(out, "kind", kind);
  bj::put(out, "source", source);
  bj::put(out, "state", state);
  if (target) out["target"] = target->toJson();
  bj::putDate(out, "effective_at", effectiveAt);
  record_members::putRecord(out, "undo", undo);
  return out;
}

// PlanChangeCapabilities

PlanChangeCapabilities PlanChangeCapabilities::read(const json& value) {
  if (!bj::map(value)) return {};
  return {bj::boolean(bj::member(value, "stripe")).value_or(false),
          bj::boolean(bj::member(value, "apple")).value_or(false),
          bj::boolean(bj::member(value, "google")).value_or(false)};
}

json PlanChangeCapabilities::toJson() const {
  // All three flags are written, false ones too, so a provider that takes no changes is stated and
  // not just missing.
  return {{"stripe", stripe}, {"apple", apple}, {"google", google}};
}

}  // namespace velmora
