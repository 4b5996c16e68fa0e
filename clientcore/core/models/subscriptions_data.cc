/*
 * Reads the account's subscriptions from JSON, writes them back and tells which plan is in force.
 * SubscriptionsData::fromJson builds one ProfileSubscription per group, which in turn reads its
 * nested records, mostly through maybe(), where a value that is no object gives nothing. The
 * jsonForPlatform functions work on the raw JSON instead and take Stripe links and routes out of
 * it for store platforms. The plan queries rest on isEntitledAt, and their overloads without a
 * time take it from the system clock.
 */
#include "clientcore/core/models/subscriptions_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "clientcore/core/models/billing_json.h"
#include "clientcore/core/models/profile_json.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora {

namespace {

using nlohmann::json;
namespace bj = billing_json;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding a non-ASCII byte can have.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The record family's integer field: a number cut toward zero, a string holding an integer literal.
std::int64_t intField(const json& object, std::string_view key, std::int64_t fallback = 0) {
  return bj::truncatedInteger(bj::member(object, key)).value_or(fallback);
}

std::string textField(const json& object, std::string_view key, std::string fallback = "") {
  return profile_json::stringField(object, key, std::nullopt, std::move(fallback));
}

bool flagField(const json& object, std::string_view key, bool fallback = false) {
  return profile_json::boolField(object, key, std::nullopt, fallback);
}

// Leaves the key out when there is no value, so an absent member is not written as null. The
// overload of wire() is picked by the enum type.
template <typename E>
void putWire(json& out, std::string_view key, const std::optional<E>& value) {
  if (value) out[std::string(key)] = std::string(wire(*value));
}

template <typename R>
void putRecord(json& out, std::string_view key, const std::optional<R>& value) {
  if (value) out[std::string(key)] = value->toJson();
}

// The platform rewrites below start from this test: a platform that allows Stripe routes gets its
// input back unchanged.
bool isStoreRoutePlatform(PlanChangePlatform platform) { return !allowsStripeRoutes(platform); }

// Gives nothing for an empty text, for a number beyond 64 bits and, through the test of the end
// position, for trailing characters: "12" gives 12, "12a" gives nothing.
std::optional<std::int64_t> digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The number count of an overlapping plan: 0 for a plan that is no rental plan, 1 for "phone_rental" (or
// digits that do not parse), else its digits.
std::int64_t numberCountOf(const OverlappingPlan& plan) {
  // Upper and lower case count alike, so "Phone_Rental_3" gives 3. A plan without an id becomes an
  // empty text and gives 0.
  const std::string id = lower(plan.planId.value_or(""));
  static constexpr std::string_view kRental = "phone_rental";
  if (id.rfind(kRental, 0) != 0) return 0;
  if (id.size() == kRental.size()) return 1;
  // Turns away ids that merely begin alike, such as "phone_rentals", and the bare "phone_rental_".
  // The second has to be caught here, because all_of below is true for an empty range.
  if (id[kRental.size()] != '_' || id.size() == kRental.size() + 1) return 0;
  const std::string_view digits = std::string_view(id).substr(kRental.size() + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  // With nothing but digits left, the parse can fail only by overflow; such an id still counts as
  // a rental of one number.
  return digitsValue(digits).value_or(1);
}

// Fits the manage route of one overlapping plan to the platform and leaves the plan's other
// members as they are. A plan without a manage object comes back unchanged.
json overlappingPlanForPlatform(const json& plan, PlanChangePlatform platform) {
  const json* manage = bj::map(bj::member(plan, "manage"));
  if (!manage) return plan;
  const ManageRoute route = ManageRoute::fromJson(*manage);
  const ManageRoute next = route.forPlatform(platform);
  json copy = plan;
  // A Stripe plan loses the whole route here, not just its link. Testing the rewritten route as
  // well catches one whose method is the Stripe portal under another provider, since forPlatform
  // sets the provider to Stripe in that case.
  if (bj::member(plan, "provider") == "stripe" || next.provider == BillingProvider::stripe) {
    copy.erase("manage");
    return copy;
  }
  // Returning the original keeps members of "manage" that ManageRoute does not read; toJson would
  // write back its four known ones alone.
  if (next == route) return plan;
  copy["manage"] = next.toJson();
  return copy;
}

}  // namespace

// ManageRoute

std::optional<ManageRoute> ManageRoute::maybe(const json& value) {
  if (!bj::map(value)) return std::nullopt;
  return fromJson(value);
}

ManageRoute ManageRoute::fromJson(const json& object) {
  // The values are given by position, so their order has to follow that of ManageRoute's fields.
  // The same holds for the other records below that are built from a braced list.
  return {fromWire<BillingProvider>(bj::member(object, "provider")),
          fromWire<ManageMethod>(bj::member(object, "method")),
          bj::string(bj::member(object, "subscription_group_id")), bj::string(bj::member(object, "url"))};
}

json ManageRoute::toJson() const {
  // Starting from an object rather than a default json, which is null, makes a record without any
  // values serialise as {}.
  json out = json::object();
  putWire(out, "provider", provider);
  putWire(out, "method", method);
  bj::put(out, "subscription_group_id", subscriptionGroupId);
  bj::put(out, "url", url);
  return out;
}

// On a store platform a Stripe route becomes one that is managed elsewhere: it keeps its
// subscription group and loses its link. Another provider's route loses a Stripe link but keeps
// its provider and method.
ManageRoute ManageRoute::forPlatform(PlanChangePlatform platform) const {
  if (!isStoreRoutePlatform(platform)) return *this;
  if (provider == BillingProvider::stripe || method == ManageMethod::stripePortal) {
    // The method is not the Stripe portal here, so the provider must be Stripe, and the route
    // already equals what the next line would build.
    if (method == ManageMethod::managedOnOtherPlatform && !url) return *this;
    return {BillingProvider::stripe, ManageMethod::managedOnOtherPlatform, subscriptionGroupId, std::nullopt};
  }
  // The view points into this route's own url, which outlives the call.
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
  const json& mode = bj::member(object, "replacement_mode");
  // The mode is kept twice, as the known enumerator and as text, so that a mode this client does
  // not know is not lost. A string is taken as it is, because dump() would put quotes around it; a
  // number such as 5 becomes "5".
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
  // The known mode wins, and the kept text is used only without one. An unknown mode that arrived
  // as the number 5 is therefore written as the string "5".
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

// A missing or unreadable "paced" becomes false and is written back as false, while the other two
// members stay absent when they are absent.
CreditPace CreditPace::fromJson(const json& object) {
  return {bj::boolean(bj::member(object, "paced")).value_or(false),
          bj::integer(bj::member(object, "drawable_now")),
          bj::parseBillingDateTime(bj::member(object, "unlocks_fully_at"))};
}

json CreditPace::toJson() const {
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

// An overlap needs at least two plans, so a list with a single one gives an empty result. No
// failure is reported, and the caller sees the same as for an account without overlaps.
std::vector<OverlappingPlan> OverlappingPlan::parseList(const json& value) {
  const std::vector<json> maps = bj::mapList(value);
  std::vector<OverlappingPlan> plans;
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
  putRecord(out, "manage", manage);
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

// The target and the undo route are records of their own: when either is no object it is left
// empty and the rest of the change is still read.
PendingChange PendingChange::fromJson(const json& object) {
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
  putRecord(out, "undo", undo);
  return out;
}

// PlanChangeCapabilities

PlanChangeCapabilities PlanChangeCapabilities::read(const json& value) {
  // A value that is no object gives the default capabilities. Inside an object each provider is
  // judged alone, and a flag that is missing or no boolean counts as false.
  if (!bj::map(value)) return {};
  return {bj::boolean(bj::member(value, "stripe")).value_or(false),
          bj::boolean(bj::member(value, "apple")).value_or(false),
          bj::boolean(bj::member(value, "google")).value_or(false)};
}

json PlanChangeCapabilities::toJson() const {
  return {{"stripe", stripe}, {"apple", apple}, {"google", google}};
}

// ProfileSubscription

ProfileSubscription ProfileSubscription::fromJson(const json& object) {
  // Two kinds of reading meet here. The plain fields fall back to a fixed value, so they always
  // hold something, while the optional ones stay empty and let callers tell "not sent" from a real
  // value.
  ProfileSubscription s;
  s.planId = textField(object, "plan_id");
  s.planName = textField(object, "plan_name");
  s.renewalDate = textField(object, "renewal_date");
  // The fallback matters beyond display, because isEntitledAt counts "active" as entitled.
  s.status = textField(object, "status", "active");
  s.aiMinutesLimit = intField(object, "ai_minutes_limit");
  s.aiMinutesUsed = intField(object, "ai_minutes_used");
  s.recordingMinutesLimit = intField(object, "recording_minutes_limit");
  s.recordingMinutesUsed = intField(object, "recording_minutes_used");
  s.monthlyCreditsLimit = intField(object, "monthly_credits_limit");
  s.monthlyCreditsUsed = intField(object, "monthly_credits_used");
  s.topupCreditsBalance = intField(object, "topup_credits_balance");
  s.didLineLimit = intField(object, "did_line_limit");
  s.aiChatEnabled = flagField(object, "ai_chat_enabled");
  s.billingPeriod = textField(object, "billing_period", "monthly");
  s.pendingPlanId = profile_json::optionalStringField(object, "pending_plan_id");
  // The date is normalised but kept as text; pendingEffectiveAt parses it when it is asked for.
  // "expires_at" below is likewise kept as text until isEntitledAt needs it.
  if (std::optional<std::string> date = profile_json::optionalStringField(object, "pending_effective_date"))
    s.pendingEffectiveDate = bj::normalizeBillingDateString(*date);
  s.platform = textField(object, "platform");
  s.expiresAt = profile_json::optionalStringField(object, "expires_at");
  // Unlike the other flags of this record, this one falls back to true.
  s.manageable = flagField(object, "manageable", true);
  s.managementMessage = textField(object, "management_message");
  s.autoRenewing = bj::boolean(bj::member(object, "auto_renewing"));
  s.currentPeriodStart = bj::parseBillingDateTime(bj::member(object, "current_period_start"));
  s.renewsAt = bj::parseBillingDateTime(bj::member(object, "renews_at"));
  s.endsAt = bj::parseBillingDateTime(bj::member(object, "ends_at"));
  s.graceUntil = bj::parseBillingDateTime(bj::member(object, "grace_until"));
  s.pendingChange = PendingChange::maybe(bj::member(object, "pending_change"));
  s.changeInProgress = ChangeInProgress::maybe(bj::member(object, "change_in_progress"));
  s.continuing = ContinuingPlan::maybe(bj::member(object, "continuing"));
  s.overlappingPlans = OverlappingPlan::parseList(bj::member(object, "overlapping_plans"));
  s.cycle = CycleSummary::maybe(bj::member(object, "cycle"));
  s.creditPace = CreditPace::maybe(bj::member(object, "credit_pace"));
  s.paymentIssue = PaymentIssue::maybe(bj::member(object, "payment_issue"));
  s.manage = ManageRoute::maybe(bj::member(object, "manage"));
  s.manageableHere = bj::boolean(bj::member(object, "manageable_here"));
  return s;
}

json ProfileSubscription::toJson() const {
  // The plain fields are written even when they hold just their fallback, so a record read from an
  // empty object gains these keys when it is written. The optional members below are left out
  // instead.
  json out = {{"plan_id", planId},
              {"plan_name", planName},
              {"renewal_date", renewalDate},
              {"status", status},
              {"ai_minutes_limit", aiMinutesLimit},
              {"ai_minutes_used", aiMinutesUsed},
              {"recording_minutes_limit", recordingMinutesLimit},
              {"recording_minutes_used", recordingMinutesUsed},
              {"monthly_credits_limit", monthlyCreditsLimit},
              {"monthly_credits_used", monthlyCreditsUsed},
              {"topup_credits_balance", topupCreditsBalance},
              {"did_line_limit", didLineLimit},
              {"ai_chat_enabled", aiChatEnabled},
              {"billing_period", billingPeriod},
              {"platform", platform},
              {"manageable", manageable},
              {"management_message", managementMessage}};
  bj::put(out, "pending_plan_id", pendingPlanId);
  bj::put(out, "pending_effective_date", pendingEffectiveDate);
  bj::put(out, "expires_at", expiresAt);
  bj::put(out, "auto_renewing", autoRenewing);
  bj::putDate(out, "current_period_start", currentPeriodStart);
  bj::putDate(out, "renews_at", renewsAt);
  bj::putDate(out, "ends_at", endsAt);
  bj::putDate(out, "grace_until", graceUntil);
  putRecord(out, "pending_change", pendingChange);
  putRecord(out, "change_in_progress", changeInProgress);
  putRecord(out, "continuing", continuing);
  // parseList gives either no plan or at least two, so a list that was read from JSON is left out
  // or written with two or more.
  if (!overlappingPlans.empty()) {
    json plans = json::array();
    for (const OverlappingPlan& plan : overlappingPlans) plans.push_back(plan.toJson());
    out["overlapping_plans"] = std::move(plans);
  }
  putRecord(out, "cycle", cycle);
  putRecord(out, "credit_pace", creditPace);
  putRecord(out, "payment_issue", paymentIssue);
  putRecord(out, "manage", manage);
  bj::put(out, "manageable_here", manageableHere);
  return out;
}

// Works on the raw JSON rather than on a parsed record, so members that ProfileSubscription does
// not know survive. Apart from the manage routes, which are rebuilt when they change, it removes
// or replaces single members.
json ProfileSubscription::jsonForPlatform(const json& subscription, PlanChangePlatform platform) {
  if (!isStoreRoutePlatform(platform) || !subscription.is_object()) return subscription;
  // The pointers and references below look into the untouched input while the edits go to this
  // copy, so an erase cannot invalidate them.
  json copy = subscription;
  const bool stripePlan = bj::member(subscription, "platform") == "stripe";
  // The invoice link goes for every plan on a store platform, whether or not the plan itself is
  // billed by Stripe.
  if (const json* change = bj::map(bj::member(subscription, "change_in_progress"));
      change && change->contains("hosted_invoice_url")) {
    copy["change_in_progress"].erase("hosted_invoice_url");
  }
  if (const json* manage = bj::map(bj::member(subscription, "manage"))) {
    const ManageRoute route = ManageRoute::fromJson(*manage);
    // For a Stripe plan the route is replaced whatever provider it names, and just the
    // subscription group is carried over. Other plans leave the decision to forPlatform.
    const ManageRoute next = stripePlan
                                 ? ManageRoute{BillingProvider::stripe, ManageMethod::managedOnOtherPlatform,
                                               route.subscriptionGroupId, std::nullopt}
                                 : route.forPlatform(platform);
    // An unchanged route is not written back, since toJson would drop members that ManageRoute
    // does not read.
    if (next != route) copy["manage"] = next.toJson();
  }
  if (const json* issue = bj::map(bj::member(subscription, "payment_issue"));
      issue && issue->contains("action_url")) {
    const std::optional<std::string> link = bj::string(bj::member(*issue, "action_url"));
    // Another provider's plan keeps a link that does not lead to Stripe. Only the link is removed,
    // so the kind of the payment issue can still be shown.
    if (stripePlan || bj::isStripeUrl(link ? std::optional<std::string_view>(*link) : std::nullopt))
      copy["payment_issue"].erase("action_url");
  }
  if (const json* pending = bj::map(bj::member(subscription, "pending_change"));
      pending && pending->contains("undo")) {
    // Besides each undo of a Stripe plan, an undo by the "api" method is removed from other plans
    // too. The pending change itself stays.
    if (stripePlan || bj::member(bj::member(*pending, "undo"), "method") == "api")
      copy["pending_change"].erase("undo");
  }
  // Only a present true is turned into false; an absent member stays absent.
  if (stripePlan && bj::boolean(bj::member(subscription, "manageable_here")) == true)
    copy["manageable_here"] = false;
  if (const json& overlapping = bj::member(subscription, "overlapping_plans"); overlapping.is_array()) {
    json plans = json::array();
    // Elements that are no objects are copied as they are, so the list keeps its length and order.
    for (const json& plan : overlapping)
      plans.push_back(plan.is_object() ? overlappingPlanForPlatform(plan, platform) : plan);
    copy["overlapping_plans"] = std::move(plans);
  }
  return copy;
}

// An active plan and one in its grace period count without a look at any date. A cancelled plan
// counts until its expiry, and any other status does not count.
bool ProfileSubscription::isEntitledAt(utils::UtcInstant now) const {
  if (status == "active" || status == "grace_period") return true;
  if (!isCancelled()) return false;
  if (!expiresAt) return true;
  const std::optional<utils::UtcInstant> expiry = utils::parseDateTime(*expiresAt);
  // An expiry that cannot be parsed is treated like a missing one, and the plan still counts. The
  // comparison is strict: at the very instant of the expiry the plan no longer counts.
  return !expiry || *expiry > now;
}

bool ProfileSubscription::isFreePlan() const {
  // Spaces around the id and its case are ignored, so " Free " is the free plan, and so is a blank
  // id.
  const std::string id = lower(utils::trimWhiteSpace(planId));
  return id.empty() || id == "free" || id == "ai_talk_free";
}

std::optional<utils::UtcInstant> ProfileSubscription::pendingEffectiveAt() const {
  // The plan's own date goes first. When it is missing or does not parse, the effective time of
  // the pending change is used, if there is one. The text is wrapped in a json because
  // parseBillingDateTime reads a JSON value.
  if (pendingEffectiveDate) {
    if (std::optional<utils::UtcInstant> at = bj::parseBillingDateTime(json(*pendingEffectiveDate)))
      return at;
  }
  return pendingChange ? pendingChange->effectiveAt : std::nullopt;
}

// Monthly credits decide, a missing count being 0, and equal credits are settled by the number of
// rented lines: at 300 credits each, "phone_rental_3" covers more than "phone_rental", as 3 is
// above 1. Both comparisons are strict, so with a full tie neither plan covers more than the other
// and an earlier choice is kept.
bool ProfileSubscription::coversMore(const OverlappingPlan& candidate, const OverlappingPlan& choice) {
  const std::int64_t credits = candidate.monthlyCredits.value_or(0);
  const std::int64_t chosen = choice.monthlyCredits.value_or(0);
  if (credits != chosen) return credits > chosen;
  return numberCountOf(candidate) > numberCountOf(choice);
}

// Unlike numberCountOf it gives nothing, not 0 or 1, for an id that is no rental plan or whose
// digits overflow. "Phone_Rental_2" gives 2 and "phone_rental" gives 1, while "phone_rental_" and
// "phone_rental_x" give nothing.
std::optional<std::int64_t> phoneRentalCountFromPlanId(std::string_view planId) {
  const std::string id = lower(planId);
  static constexpr std::string_view kPrefix = "phone_rental_";
  if (id == "phone_rental") return 1;
  if (id.rfind(kPrefix, 0) != 0 || id.size() == kPrefix.size()) return std::nullopt;
  const std::string_view digits = std::string_view(id).substr(kPrefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return digitsValue(digits);
}

// SubscriptionsData

SubscriptionsData SubscriptionsData::fromJson(const json& answer) {
  SubscriptionsData data;
  for (const json& element : profileJsonMapList(bj::member(answer, "subscriptions"))) {
    const std::string group = profile_json::stringField(element, "group");
    // A subscription is looked up by its group later, so one without a group is skipped.
    if (group.empty()) continue;
    ProfileSubscription subscription = ProfileSubscription::fromJson(element);
    const auto same = std::find_if(data.subscriptions.begin(), data.subscriptions.end(),
                                   [&](const auto& entry) { return entry.first == group; });
    // A repeated group keeps the place of its first entry and takes the data of its last: "a",
    // "b", "a" gives two entries, with "a" first and holding what the third one said. This keeps
    // the groups unique, which group() relies on when it stops at its first match.
    if (same != data.subscriptions.end()) {
      same->second = std::move(subscription);
    } else {
      data.subscriptions.emplace_back(group, std::move(subscription));
    }
  }
  data.name = textField(answer, "name");
  data.model = textField(answer, "model", "none");
  data.topupCreditsBalance = intField(answer, "topup_credits_balance");
  // A null wallet is not parsed, and billingWallet keeps its initial value.
  if (const json& wallet = bj::member(answer, "billing_wallet"); !wallet.is_null())
    data.billingWallet = BillingWallet::fromJson(wallet);
  // Zero stands for an answer that names no plan change version.
  data.planChangeApi = bj::integer(bj::member(answer, "plan_change_api")).value_or(0);
  data.accountReviewRequired = bj::boolean(bj::member(answer, "account_review_required")).value_or(false);
  data.planChangeCapabilities = PlanChangeCapabilities::read(bj::member(answer, "plan_change_capabilities"));
  return data;
}

// Applies the rewriting to each subscription and keeps the rest of the answer. The list may be an
// array or an object with keys, and it keeps its shape; when "subscriptions" is neither, the
// answer comes back unchanged.
json SubscriptionsData::jsonForPlatform(const json& answer, PlanChangePlatform platform) {
  if (!isStoreRoutePlatform(platform)) return answer;
  const json& subscriptions = bj::member(answer, "subscriptions");
  json rewritten;
  if (subscriptions.is_array()) {
    rewritten = json::array();
    for (const json& element : subscriptions)
      rewritten.push_back(element.is_object() ? ProfileSubscription::jsonForPlatform(element, platform)
                                              : element);
  } else if (subscriptions.is_object()) {
    rewritten = json::object();
    // The elements that are no objects are carried over, here as in the array case, so that
    // judging them is left to the reader of the result.
    for (const auto& [key, value] : subscriptions.items())
      rewritten[key] = value.is_object() ? ProfileSubscription::jsonForPlatform(value, platform) : value;
  } else {
    return answer;
  }
  json copy = answer;
  copy["subscriptions"] = std::move(rewritten);
  return copy;
}

// The pointer leads into the subscriptions of this object, so it must not be used after they
// change or the object is gone. The name has to match exactly, including its case.
const ProfileSubscription* SubscriptionsData::group(std::string_view name) const {
  for (const auto& [group, subscription] : subscriptions) {
    if (group == name) return &subscription;
  }
  return nullptr;
}

const ProfileSubscription* SubscriptionsData::entitled(std::string_view groupName,
                                                       utils::UtcInstant now) const {
  const ProfileSubscription* subscription = group(groupName);
  // Null means either that the group is missing or that it is not entitled; group() tells the two
  // apart.
  return subscription && subscription->isEntitledAt(now) ? subscription : nullptr;
}

namespace {
utils::UtcInstant clockNow() {
  // The system clock may tick finer than a microsecond, and chrono does not convert to a coarser
  // time point by itself, so the cast cuts the rest off.
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
}  // namespace

const ProfileSubscription* SubscriptionsData::entitled(std::string_view groupName) const {
  return entitled(groupName, clockNow());
}

std::string SubscriptionsData::currentPlanId(utils::UtcInstant now) const {
  const ProfileSubscription* bundle = entitled(kBundle, now);
  // The id is lower-cased but not trimmed, so callers can compare it with lower-case ids. Without
  // an entitled bundle the answer is "free".
  return bundle ? lower(bundle->planId) : "free";
}

std::string SubscriptionsData::currentPlanId() const { return currentPlanId(clockNow()); }

bool SubscriptionsData::hasEntitledPaidPlan(utils::UtcInstant now) const {
  // Looks at all groups, not just the bundle, so an entitled phone rental is enough. One instant
  // is used for all of them, which keeps the answer consistent when a plan expires during the
  // check.
  return std::any_of(subscriptions.begin(), subscriptions.end(), [&](const auto& entry) {
    return entry.second.isEntitledAt(now) && !entry.second.isFreePlan();
  });
}

bool SubscriptionsData::hasEntitledPaidPlan() const { return hasEntitledPaidPlan(clockNow()); }

}  // namespace velmora
