/*
 * Builds the account's billing answers as fixed JSON and registers a GET handler for each. The
 * builders run once, at registration, and the handlers hold copies, so these answers stay the same
 * from request to request. Several figures are written by hand in more than one builder: the
 * balance, the plan id and the plan's limits have to agree between the subscriptions, the wallet,
 * the bundles and the update event.
 */
#include "tests/support/dev_service/dev_billing.h"

#include <utility>

#include "tests/support/dev_service/dev_plan_change.h"

namespace velmora::testing::dev_billing {

// The credit figures add up: 1500 a month less 410 used leaves 1090, and the 250 top-up credits
// bring that to the 1340 available. "billing_wallet" repeats the values of wallet(), revision
// included, so change both together.
nlohmann::json subscriptions(const dev_seed::Identity& who) {
  return {{"user_id", who.userId},
          {"email", who.email},
          {"name", who.name},
          {"model", "prepaid"},
          {"topup_credits_balance", 250},
          {"plan_change_api", 2},
          {"plan_change_capabilities", {{"stripe", true}, {"apple", false}, {"google", false}}},
          {"billing_wallet", {{"available_credits", 1340}, {"reserved_credits", 40}, {"revision", 7}}},
          {"subscriptions",
           nlohmann::json::array({{{"group", "bundle"},
                                   {"plan_id", "pro"},
                                   {"plan_name", "Pro"},
                                   {"status", "active"},
                                   {"platform", "stripe"},
                                   {"billing_period", "monthly"},
                                   {"ai_minutes_limit", 150},
                                   {"ai_minutes_used", 42},
                                   {"recording_minutes_limit", 300},
                                   {"recording_minutes_used", 18},
                                   {"monthly_credits_limit", 1500},
                                   {"monthly_credits_used", 410},
                                   {"did_line_limit", 1},
                                   {"ai_chat_enabled", true},
                                   {"auto_renewing", true},
                                   {"current_period_start", who.createdAt},
                                   {"manage", {{"provider", "stripe"}, {"method", "stripe_portal"}}},
                                   {"credit_pace", {{"paced", false}}}},
                                  {{"group", "phone_rental"},
                                   {"plan_id", "phone_rental"},
                                   {"plan_name", "1 Velmora number"},
                                   {"status", "active"},
                                   {"platform", "stripe"},
                                   {"did_line_limit", 1}}})}};
}

// Availability comes in two shapes: a plain true, or for recording an object with "available" and
// "reason". A reader has to accept both.
nlohmann::json wallet() {
  return {{"available_credits", 1340},
          {"reserved_credits", 40},
          {"revision", 7},
          {"service_availability",
           {{"sms", true},
            {"job_call", true},
            {"ai_text", true},
            {"ai_live", true},
            {"number_provision", true},
            {"recording", {{"available", false}, {"reason", "provider_unavailable"}}}}}};
}

nlohmann::json bundles() {
  // Yearly billing gives a fifth more credits in integer arithmetic, so 1500 becomes 1500 + 300 =
  // 1800, and the device limit is the numbers plus two, 3 for Pro. The 17 percent is not computed:
  // 199.99 against 12 x 19.99 = 239.88 saves about 16.6 percent, so a changed price needs this
  // figure checked too.
  const auto bundle = [](const char* id, const char* name, int order, double monthly, double yearly,
                         int credits, int numbers) {
    return nlohmann::json{{"BundleId", id},
                          {"DisplayName", name},
                          {"MonthlyCreditsLimit", credits},
                          {"YearlyMonthlyCreditsLimit", credits + credits / 5},
                          {"DIDLineLimit", numbers},
                          {"DeviceLimit", numbers + 2},
                          {"AIChatEnabled", monthly > 0},
                          {"MonthlyPrice", monthly},
                          {"YearlyPrice", yearly},
                          {"YearlyDiscountPercent", monthly > 0 ? 17 : 0},
                          {"SortOrder", order}};
  };
  // The array order differs from "SortOrder" (3, 1, 2): the plans run Free, Pro, Business only
  // after sorting.
  return {{"bundles",
           {bundle("business", "Business", 3, 49.99, 499.99, 5000, 3),
            bundle("free", "Free", 1, 0, 0, 100, 0), bundle("pro", "Pro", 2, 19.99, 199.99, 1500, 1)}}};
}

// Here too the array runs against "SortOrder": the 2000-credit pack comes first but sorts second.
nlohmann::json creditPacks() {
  return {{"packs",
           {{{"PackId", "credits_2000"},
             {"DisplayName", "2,000 credits"},
             {"Price", 18},
             {"CreditAmount", 2000},
             {"SortOrder", 2}},
            {{"PackId", "credits_500"},
             {"DisplayName", "500 credits"},
             {"Price", 5},
             {"CreditAmount", 500},
             {"SortOrder", 1}}}}};
}

// A rate has either "CreditsPerMinute" or "CreditsPerEvent", so a reader must check which: a
// voicemail costs 5 once, a three-minute recording 3 x 2 = 6. "IsIndicative" is present just where
// it is true.
nlohmann::json creditRates() {
  return {{"rates",
           {{{"ServiceType", "ai_speaking"}, {"CreditsPerMinute", 10}, {"Description", "AI agent talking"}},
            {{"ServiceType", "recording"}, {"CreditsPerMinute", 2}, {"Description", "Call recording"}},
            {{"ServiceType", "voice_mail"}, {"CreditsPerEvent", 5}, {"Description", "Voicemail transcript"}},
            {{"ServiceType", "meeting_reminder"},
             {"CreditsPerMinute", 4},
             {"Description", "Reminder call"},
             {"IsIndicative", true}}}}};
}

// The group and plan id name the active bundle in subscriptions(), so the event agrees with what a
// refetch returns.
dev_seed::LiveEvent subscriptionUpdated() {
  return {"subscription_updated", {{"group", "bundle"}, {"action", "change_applied"}, {"plan_id", "pro"}}};
}

void registerBillingEndpoints(FakeService& service, const std::string& api, const dev_seed::Identity& who,
                              std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  // `who` is read only while this array is built, so it need not outlive the call. The
  // subscriptions go through withPendingChange() first, so the endpoint's answer can differ from
  // what subscriptions() returns.
  const std::pair<const char*, nlohmann::json> answers[] = {
      {"/me/subscriptions", dev_plan_change::withPendingChange(subscriptions(who))},
      {"/me/billing/wallet", wallet()},
      {"/me/bundles", bundles()},
      {"/me/credit-packs", creditPacks()},
      {"/me/credit-rates", creditRates()},
  };
  for (const auto& [path, answer] : answers) {
    // `answer` is captured by copy because the array is gone by the time requests arrive. When
    // `authorize` returns false nothing is written here, so the refusal has to be in the reply
    // already.
    service.onGet(api + path, [authorize, answer](const RecordedRequest& request, FakeReply& reply) {
      if (authorize(request, reply)) reply.json(answer);
    });
  }
}

}  // namespace velmora::testing::dev_billing
