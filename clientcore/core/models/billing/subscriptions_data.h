#pragma once

// SubscriptionsData: the account's paid side as the subscriptions answer reports it: one ProfileSubscription
// per subscription group ("bundle" for the AI plan, "phone_rental" for rented numbers), the purchased
// credits, the verified prepaid wallet and which providers take plan changes through the service. Each
// subscription carries its renewal and grace dates, a scheduled change and how to undo it, a change still
// being paid for, a plan that continues after a provider switch, plans billed twice, this cycle's credits,
// credit pacing, a payment problem and how it is managed.
//
//   SubscriptionsData data = SubscriptionsData::fromJson(SubscriptionsData::jsonForPlatform(body, platform));
//   if (const ProfileSubscription* plan = data.entitled("bundle")) show(plan->planName);
//
// Reading degrades quietly: a member of the wrong kind is its default or absent, an unknown enumeration
// text is absent. Only a present "billing_wallet" that is no valid snapshot fails the whole answer
// (FormatError "Invalid authoritative wallet snapshot", or JsonTypeError for one that is no object). Values
// are immutable; a reload replaces the whole record.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/billing/billing_wallet.h"
#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscription_parts.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

struct ProfileSubscription {
  std::string planId;
  std::string planName;
  std::string renewalDate;
  std::string status = "active";
  std::int64_t aiMinutesLimit = 0;
  std::int64_t aiMinutesUsed = 0;
  std::int64_t recordingMinutesLimit = 0;
  std::int64_t recordingMinutesUsed = 0;
  std::int64_t monthlyCreditsLimit = 0;
  std::int64_t monthlyCreditsUsed = 0;
  std::int64_t topupCreditsBalance = 0;
  std::int64_t didLineLimit = 0;
  bool aiChatEnabled = false;
  std::string billingPeriod = "monthly";
  std::optional<std::string> pendingPlanId;
  // A date of the older form ("5 Mar 2025") is kept as "2025-03-05".
  std::optional<std::string> pendingEffectiveDate;
  // The provider that bills the plan: "stripe", "apple", "google".
  std::string platform;
  std::optional<std::string> expiresAt;
  bool manageable = true;
  std::string managementMessage;
  std::optional<bool> autoRenewing;
  std::optional<utils::UtcInstant> currentPeriodStart;
  std::optional<utils::UtcInstant> renewsAt;
  std::optional<utils::UtcInstant> endsAt;
  std::optional<utils::UtcInstant> graceUntil;
  std::optional<PendingChange> pendingChange;
  std::optional<ChangeInProgress> changeInProgress;
  std::optional<ContinuingPlan> continuing;
  std::vector<OverlappingPlan> overlappingPlans;
  std::optional<CycleSummary> cycle;
  std::optional<CreditPace> creditPace;
  std::optional<PaymentIssue> paymentIssue;
  std::optional<ManageRoute> manage;
  std::optional<bool> manageableHere;

  static ProfileSubscription fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  // The subscription object with what only the Stripe web flow may offer taken out on ios and android; any
  // other platform gets it unchanged.
  static nlohmann::json jsonForPlatform(const nlohmann::json& subscription, PlanChangePlatform platform);

  // "active" and "grace_period" are entitled; "cancelled" and "canceled" until "expires_at" (an unreadable
  // or missing one: still entitled); anything else not.
  bool isEntitledAt(utils::UtcInstant now) const;
  bool isCancelled() const { return status == "cancelled" || status == "canceled"; }
  // The trimmed, lower-cased plan id is empty, "free" or "ai_talk_free".
  bool isFreePlan() const;
  bool hasPendingChange() const { return pendingPlanId && !pendingPlanId->empty(); }
  // "pending_effective_date", else the pending change's moment.
  std::optional<utils::UtcInstant> pendingEffectiveAt() const;
  // Among two overlapping plans or more, those the test accepts: the one with the most monthly credits; of
  // equal credits a later one only when it covers more numbers. Null with fewer than two plans.
  template <typename Test>
  const OverlappingPlan* highestCoveringPlan(Test accepts) const {
    if (overlappingPlans.size() < 2) return nullptr;
    const OverlappingPlan* choice = nullptr;
    for (const OverlappingPlan& plan : overlappingPlans) {
      if (!accepts(plan)) continue;
      if (!choice || coversMore(plan, *choice)) choice = &plan;
    }
    return choice;
  }

  bool operator==(const ProfileSubscription&) const = default;

 private:
  static bool coversMore(const OverlappingPlan& candidate, const OverlappingPlan& choice);
};

// The number of numbers a rental plan id covers: "phone_rental" 1, "phone_rental_<n>" n (lower-cased first);
// nothing for any other id or digits past the integer range.
std::optional<std::int64_t> phoneRentalCountFromPlanId(std::string_view planId);

class SubscriptionsData {
 public:
  static constexpr const char* kBundle = "bundle";
  static constexpr const char* kPhoneRental = "phone_rental";

  std::string name;
  // In the answer's order; a later element of a group replaces the earlier one in place.
  std::vector<std::pair<std::string, ProfileSubscription>> subscriptions;
  std::string model = "none";
  std::int64_t topupCreditsBalance = 0;
  std::optional<BillingWallet> billingWallet;
  std::int64_t planChangeApi = 0;
  bool accountReviewRequired = false;
  PlanChangeCapabilities planChangeCapabilities;

  // Throws only for an invalid "billing_wallet" (see above).
  static SubscriptionsData fromJson(const nlohmann::json& answer);
  // The answer to read on the platform: on ios and android each subscription rewritten by
  // ProfileSubscription::jsonForPlatform; elsewhere, this desktop's web included, the answer unchanged.
  static nlohmann::json jsonForPlatform(const nlohmann::json& answer, PlanChangePlatform platform);

  const ProfileSubscription* group(std::string_view name) const;
  // The group's subscription when it is entitled at `now`.
  const ProfileSubscription* entitled(std::string_view group, utils::UtcInstant now) const;
  const ProfileSubscription* entitled(std::string_view group) const;
  // The lower-cased plan id of the entitled bundle; "free" without one.
  std::string currentPlanId(utils::UtcInstant now) const;
  std::string currentPlanId() const;
  // Some group is entitled now and on a plan that is not free.
  bool hasEntitledPaidPlan(utils::UtcInstant now) const;
  bool hasEntitledPaidPlan() const;

  bool operator==(const SubscriptionsData&) const = default;
};

}  // namespace velmora
