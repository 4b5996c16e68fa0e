/*
 * Reads the subscriptions answer into records, answers questions about them, and rewrites the raw
 * answer for platforms that do not allow Stripe routes. SubscriptionsData::fromJson files each
 * subscription under its group name; entitled, currentPlanId and hasEntitledPaidPlan then all come
 * down to ProfileSubscription::isEntitledAt, and each has a twin that reads the clock. The two
 * jsonForPlatform functions work on JSON and not on the records, so subscription members that the
 * records do not hold pass through. They edit a copy and leave their input alone.
 */
#include "clientcore/core/models/billing/subscriptions_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "clientcore/core/models/account/profile_json.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/jobs/record_members.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora {

namespace {

using nlohmann::json;
namespace bj = billing_json;

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: tolower is undefined for most negative values, and a
  // plain char holding a byte above 127 can be negative.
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

bool isStoreRoutePlatform(PlanChangePlatform platform) { return !allowsStripeRoutes(platform); }

std::optional<std::int64_t> digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text has to be consumed: "12" gives 12, while "12a" stops early and gives nothing.
  // Empty text and a number beyond the 64-bit range report an error and give nothing as well.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The number count of an overlapping plan: 0 for a plan that is no rental plan, 1 for "phone_rental" (or
// digits that do not parse), else its digits.
std::int64_t numberCountOf(const OverlappingPlan& plan) {
  const std::string id = lower(plan.planId.value_or(""));
  static constexpr std::string_view kRental = "phone_rental";
  if (id.rfind(kRental, 0) != 0) return 0;
  if (id.size() == kRental.size()) return 1;
  // Reading the character at this index is valid because an id of exactly that length has returned
  // above. "phone_rentals" and "phone_rental_" both give 0 here, while "phone_rental_3" goes on
  // with "3".
  if (id[kRental.size()] != '_' || id.size() == kRental.size() + 1) return 0;
  const std::string_view digits = std::string_view(id).substr(kRental.size() + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  // The digits are known to be non-empty and all decimal, so the parse can only fail on overflow,
  // and then the plan counts as one number.
  return digitsValue(digits).value_or(1);
}

json overlappingPlanForPlatform(const json& plan, PlanChangePlatform platform) {
  const json* manage = bj::map(bj::member(plan, "manage"));
  if (!manage) return plan;
  const ManageRoute route = ManageRoute::fromJson(*manage);
  const ManageRoute next = route.forPlatform(platform);
  json copy = plan;
  // A Stripe plan in the overlap list loses its manage route altogether, whereas the main
  // subscription keeps one marked as managed on another platform. The plan's own provider and that
  // of the rewritten route are both checked, since either may be missing.
  if (bj::member(plan, "provider") == "stripe" || next.provider == BillingProvider::stripe) {
    copy.erase("manage");
    return copy;
  }
  // An unchanged route returns the plan as received; going through toJson would drop route members
  // that ManageRoute does not hold.
  if (next == route) return plan;
  copy["manage"] = next.toJson();
  return copy;
}

}  // namespace

// ProfileSubscription

ProfileSubscription ProfileSubscription::fromJson(const json& object) {
  ProfileSubscription s;
  s.planId = textField(object, "plan_id");
  s.planName = textField(object, "plan_name");
  s.renewalDate = textField(object, "renewal_date");
  // A missing status reads as "active", and isEntitledAt takes that as entitled at any instant, so
  // changing this fallback changes who has a plan.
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
  if (std::optional<std::string> date = profile_json::optionalStringField(object, "pending_effective_date"))
    s.pendingEffectiveDate = bj::normalizeBillingDateString(*date);
  s.platform = textField(object, "platform");
  // Kept as text and parsed only when isEntitledAt needs it, so a date that cannot be parsed is
  // still available for writing back.
  s.expiresAt = profile_json::optionalStringField(object, "expires_at");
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
  record_members::putRecord(out, "pending_change", pendingChange);
  record_members::putRecord(out, "change_in_progress", changeInProgress);
  record_members::putRecord(out, "continuing", continuing);
  if (!overlappingPlans.empty()) {
    json plans = json::array();
    for (const OverlappingPlan& plan : overlappingPlans) plans.push_back(plan.toJson());
    out["overlapping_plans"] = std::move(plans);
  }
  record_members::putRecord(out, "cycle", cycle);
  record_members::putRecord(out, "credit_pace", creditPace);
  record_members::putRecord(out, "payment_issue", paymentIssue);
  record_members::putRecord(out, "manage", manage);
  bj::put(out, "manageable_here", manageableHere);
  return out;
}

json ProfileSubscription::jsonForPlatform(const json& subscription, PlanChangePlatform platform) {
  if (!isStoreRoutePlatform(platform) || !subscription.is_object()) return subscription;
  // Every decision below reads the untouched subscription and every edit goes to the copy. The
  // pointers into the original therefore stay valid, and no earlier removal can influence a later
  // test.
  json copy = subscription;
  const bool stripePlan = bj::member(subscription, "platform") == "stripe";
  // Applies to every plan, not only Stripe ones. Indexing the copy here cannot add a member, since
  // the original was just seen to hold it as a map.
  if (const json* change = bj::map(bj::member(subscription, "change_in_progress"));
      change && change->contains("hosted_invoice_url")) {
    copy["change_in_progress"].erase("hosted_invoice_url");
  }
  if (const json* manage = bj::map(bj::member(subscription, "manage"))) {
    const ManageRoute route = ManageRoute::fromJson(*manage);
    // For a Stripe plan the route is forced into this form whatever provider it named, keeping
    // only the subscription group id. Other plans go through forPlatform, which may leave the
    // route alone.
    const ManageRoute next = stripePlan
                                 ? ManageRoute{BillingProvider::stripe, ManageMethod::managedOnOtherPlatform,
                                               route.subscriptionGroupId, std::nullopt}
                                 : route.forPlatform(platform);
    if (next != route) copy["manage"] = next.toJson();
  }
  if (const json* issue = bj::map(bj::member(subscription, "payment_issue"));
      issue && issue->contains("action_url")) {
    const std::optional<std::string> link = bj::string(bj::member(*issue, "action_url"));
    if (stripePlan || bj::isStripeUrl(link ? std::optional<std::string_view>(*link) : std::nullopt))
      copy["payment_issue"].erase("action_url");
  }
  if (const json* pending = bj::map(bj::member(subscription, "pending_change"));
      pending && pending->contains("undo")) {
    // An undo through the service is removed; one through a store's purchase flow stays unless the
    // plan is Stripe's. The scheduled change itself remains in the answer.
    if (stripePlan || bj::member(bj::member(*pending, "undo"), "method") == "api")
      copy["pending_change"].erase("undo");
  }
  if (stripePlan && bj::boolean(bj::member(subscription, "manageable_here")) == true)
    copy["manageable_here"] = false;
  if (const json& overlapping = bj::member(subscription, "overlapping_plans"); overlapping.is_array()) {
    json plans = json::array();
    for (const json& plan : overlapping)
      plans.push_back(plan.is_object() ? overlappingPlanForPlatform(plan, platform) : plan);
    copy["overlapping_plans"] = std::move(plans);
  }
  return copy;
}

// Active and grace-period plans are entitled whatever the date. A cancelled one runs until its
// expiry, and stays entitled if the expiry is missing or cannot be parsed. The expiry instant
// itself is already outside: with an expiry of 10:00, 09:59 gives true and 10:00 gives false.
bool ProfileSubscription::isEntitledAt(utils::UtcInstant now) const {
  if (status == "active" || status == "grace_period") return true;
  if (!isCancelled()) return false;
  if (!expiresAt) return true;
  const std::optional<utils::UtcInstant> expiry = utils::parseDateTime(*expiresAt);
  return !expiry || *expiry > now;
}

// An empty plan id counts as free. Trimming and lower-casing come first, so " Free " matches,
// unlike in isFreeTarget, which compares exactly.
bool ProfileSubscription::isFreePlan() const {
  const std::string id = lower(utils::trimWhiteSpace(planId));
  return id.empty() || id == "free" || id == "ai_talk_free";
}

// Prefers the subscription's own pending date and falls back to the scheduled change when that
// date is missing or cannot be parsed. The text is wrapped in json because the shared parser is
// given a JSON value.
std::optional<utils::UtcInstant> ProfileSubscription::pendingEffectiveAt() const {
  if (pendingEffectiveDate) {
    if (std::optional<utils::UtcInstant> at = bj::parseBillingDateTime(json(*pendingEffectiveDate)))
      return at;
  }
  return pendingChange ? pendingChange->effectiveAt : std::nullopt;
}

// Credits decide first and the phone number count only breaks a tie: 500 beats 300 whatever the
// plan ids. With both credits missing, "phone_rental_3" beats "phone_rental" as 3 against 1. Two
// equal plans give false in both directions.
bool ProfileSubscription::coversMore(const OverlappingPlan& candidate, const OverlappingPlan& choice) {
  const std::int64_t credits = candidate.monthlyCredits.value_or(0);
  const std::int64_t chosen = choice.monthlyCredits.value_or(0);
  if (credits != chosen) return credits > chosen;
  return numberCountOf(candidate) > numberCountOf(choice);
}

std::optional<std::int64_t> phoneRentalCountFromPlanId(std::string_view planId) {
  const std::string id = lower(planId);
  static constexpr std::string_view kPrefix = "phone_rental_";
  if (id == "phone_rental") return 1;
  if (id.rfind(kPrefix, 0) != 0 || id.size() == kPrefix.size()) return std::nullopt;
  const std::string_view digits = std::string_view(id).substr(kPrefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // "phone_rental_5" gives 5. A count too large for 64 bits gives nothing here, while
  // numberCountOf falls back to 1.
  return digitsValue(digits);
}

// SubscriptionsData

SubscriptionsData SubscriptionsData::fromJson(const json& answer) {
  SubscriptionsData data;
  for (const json& element : profileJsonMapList(bj::member(answer, "subscriptions"))) {
    const std::string group = profile_json::stringField(element, "group");
    if (group.empty()) continue;
    ProfileSubscription subscription = ProfileSubscription::fromJson(element);
    const auto same = std::find_if(data.subscriptions.begin(), data.subscriptions.end(),
                                   [&](const auto& entry) { return entry.first == group; });
    // A repeated group replaces the earlier entry but keeps its place: groups a, b, a leave a, b
    // in that order, with a holding the third element. Names stay unique this way, so group can
    // stop at the first match.
    if (same != data.subscriptions.end()) {
      same->second = std::move(subscription);
    } else {
      data.subscriptions.emplace_back(group, std::move(subscription));
    }
  }
  data.name = textField(answer, "name");
  data.model = textField(answer, "model", "none");
  data.topupCreditsBalance = intField(answer, "topup_credits_balance");
  if (const json& wallet = bj::member(answer, "billing_wallet"); !wallet.is_null())
    data.billingWallet = BillingWallet::fromJson(wallet);
  data.planChangeApi = bj::integer(bj::member(answer, "plan_change_api")).value_or(0);
  data.accountReviewRequired = bj::boolean(bj::member(answer, "account_review_required")).value_or(false);
  data.planChangeCapabilities = PlanChangeCapabilities::read(bj::member(answer, "plan_change_capabilities"));
  return data;
}

json SubscriptionsData::jsonForPlatform(const json& answer, PlanChangePlatform platform) {
  if (!isStoreRoutePlatform(platform)) return answer;
  const json& subscriptions = bj::member(answer, "subscriptions");
  // The subscriptions may come as a list or as a map by key, and the rewritten value keeps the
  // form it came in, along with elements that are not objects. Any other form returns the answer
  // unchanged.
  json rewritten;
  if (subscriptions.is_array()) {
    rewritten = json::array();
    for (const json& element : subscriptions)
      rewritten.push_back(element.is_object() ? ProfileSubscription::jsonForPlatform(element, platform)
                                              : element);
  } else if (subscriptions.is_object()) {
    rewritten = json::object();
    for (const auto& [key, value] : subscriptions.items())
      rewritten[key] = value.is_object() ? ProfileSubscription::jsonForPlatform(value, platform) : value;
  } else {
    return answer;
  }
  json copy = answer;
  copy["subscriptions"] = std::move(rewritten);
  return copy;
}

// The pointer refers into the subscriptions list, so it is valid only while this object lives and
// the list is not changed. Names are compared exactly.
const ProfileSubscription* SubscriptionsData::group(std::string_view name) const {
  for (const auto& [group, subscription] : subscriptions) {
    if (group == name) return &subscription;
  }
  return nullptr;
}

const ProfileSubscription* SubscriptionsData::entitled(std::string_view groupName,
                                                       utils::UtcInstant now) const {
  const ProfileSubscription* subscription = group(groupName);
  // nullptr stands both for an unknown group and for one that is not entitled, so a caller that
  // must tell them apart has to ask group as well.
  return subscription && subscription->isEntitledAt(now) ? subscription : nullptr;
}

namespace {
utils::UtcInstant clockNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
}  // namespace

const ProfileSubscription* SubscriptionsData::entitled(std::string_view groupName) const {
  return entitled(groupName, clockNow());
}

std::string SubscriptionsData::currentPlanId(utils::UtcInstant now) const {
  // Only the kBundle group counts here; with no entitled plan in it the result is "free", even if
  // another group has one.
  const ProfileSubscription* bundle = entitled(kBundle, now);
  return bundle ? lower(bundle->planId) : "free";
}

std::string SubscriptionsData::currentPlanId() const { return currentPlanId(clockNow()); }

bool SubscriptionsData::hasEntitledPaidPlan(utils::UtcInstant now) const {
  // Looks across the groups, unlike currentPlanId, and judges them all at the same instant.
  return std::any_of(subscriptions.begin(), subscriptions.end(), [&](const auto& entry) {
    return entry.second.isEntitledAt(now) && !entry.second.isFreePlan();
  });
}

bool SubscriptionsData::hasEntitledPaidPlan() const { return hasEntitledPaidPlan(clockNow()); }

}  // namespace velmora
