// The texts and tones of plan change outcomes in English, as tables of answers, attempt states, refusals
// and reason codes.

#include "clientcore/features/billing/state/plan_change_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Parses answers and refusals from JSON the way the client receives them, or takes attempt states
// and reason codes directly, and compares the message each leads to. Text and tone are compared
// together as one OutcomeMessage in most tables, and an absent message is an expected result of
// its own. The catalogue is a function static, built at the first call and kept to the end of the
// program, so the tests can share references to it. The parametrised tables feed their row names
// to GoogleTest as test names.
const std::unique_ptr<AppLocalizations>& english() {
  static const std::unique_ptr<AppLocalizations> catalog =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return catalog;
}

struct ResultCase {
  // Becomes part of the test's name, so it must be unique in its table and consist of letters,
  // digits and underscores.
  const char* name;
  json answer;
  // No value means that the answer must produce no message, which differs from a message with an
  // empty text.
  std::optional<OutcomeMessage> message;
};

// GoogleTest finds this by argument lookup and prints the row's name in its output; without it the
// parameter would be printed as raw bytes.
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class ChangeResultMessages : public ::testing::TestWithParam<ResultCase> {};

// States are matched exactly: "Released" with a capital ends in the general failure, like an
// answer with no state at all. The six rows without a message are states that ask for a further
// step, such as a checkout or a confirmation, so there is no outcome to announce yet.
const ResultCase kResultCases[] = {
    {"applied", {{"state", "applied"}}, OutcomeMessage{"Plan changed", OutcomeTone::success}},
    {"released",
     {{"state", "released"}},
     OutcomeMessage{"Scheduled change cancelled. Your current plan will continue.", OutcomeTone::success}},
    {"resumed", {{"state", "resumed"}}, OutcomeMessage{"Subscription resumed", OutcomeTone::success}},
    {"unrecognized",
     {{"state", "Released"}},
     OutcomeMessage{"Couldn’t change your plan. Try again.", OutcomeTone::error}},
    {"noState", json::object(), OutcomeMessage{"Couldn’t change your plan. Try again.", OutcomeTone::error}},
    {"checkout", {{"state", "checkout"}, {"url", "https://checkout.stripe.com/c/1"}}, std::nullopt},
    {"pendingConfirmation", {{"state", "pending_confirmation"}, {"attempt_id", "a"}}, std::nullopt},
    {"paymentActionRequired", {{"state", "payment_action_required"}}, std::nullopt},
    {"preconditionRequired", {{"state", "precondition_required"}}, std::nullopt},
    {"storeManage", {{"state", "store_manage"}}, std::nullopt},
    {"storePurchaseRequired", {{"state", "store_purchase_required"}}, std::nullopt},
};

TEST_P(ChangeResultMessages, sayWhatHappened) {
  // Going through fromJson makes a row cover the reading of the state as well as the choice of its
  // message.
  const ChangeResult result = ChangeResult::fromJson(GetParam().answer, PlanChangePlatform::web);
  EXPECT_EQ(changeResultMessage(result, *english(), "en"), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Results, ChangeResultMessages, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeResultMessages, aScheduledChangeNamesItsPlanOrCadence) {
  const ChangeResult scheduled = ChangeResult::fromJson({{"state", "scheduled"}}, PlanChangePlatform::web);
  // The expected text below comes from scheduledChangeText with the same cadence and plan name and
  // no date, so this test ties the two functions together and leaves the wording itself open.
  const std::optional<OutcomeMessage> yearly =
      changeResultMessage(scheduled, *english(), "en", BillingCadence::yearly, std::string("Pro"));
  // Stops the test before the optional is dereferenced.
  ASSERT_TRUE(yearly);
  EXPECT_EQ(yearly->tone, OutcomeTone::success);
  EXPECT_EQ(yearly->text, scheduledChangeText(*english(), std::nullopt, "en", BillingCadence::yearly, "Pro"));
}

TEST(AttemptStateMessages, endOnlyTheFinalStates) {
  using S = ChangeAttemptState;
  EXPECT_EQ(attemptStateMessage(S::applied, *english(), "en"),
            (OutcomeMessage{"Plan changed", OutcomeTone::success}));
  // Both states end the attempt without a change, and the user is told the same thing for either.
  for (S state : {S::failed, S::retired}) {
    EXPECT_EQ(attemptStateMessage(state, *english(), "en"),
              (OutcomeMessage{"Your plan didn’t change. Try again.", OutcomeTone::error}));
  }
  // These attempts can still go either way, so a message now would announce an end that has not
  // come.
  for (S state : {S::pendingConfirmation, S::pendingPayment, S::awaitingPrecondition}) {
    EXPECT_EQ(attemptStateMessage(state, *english(), "en"), std::nullopt);
  }
  // Just the tone is compared, as the wording of a scheduled change depends on plan, cadence and
  // date, none of which is given here.
  EXPECT_EQ(attemptStateMessage(S::scheduled, *english(), "en")->tone, OutcomeTone::success);
}

// The message depends on the pair of status and code, so a row carries both.
struct ErrorCase {
  const char* name;
  int status;
  const char* code;
  OutcomeMessage message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class PlanChangeErrors : public ::testing::TestWithParam<ErrorCase> {};

// plan_change_in_progress has its own text with status 409 but the general one with 400. Codes can
// also be given the general failure on purpose, as credits_paced with 402 shows. The info tone
// belongs to the rows where the price, the credits or the plan moved on and the user should look
// again; the refusals proper have the error tone.
const ErrorCase kErrorCases[] = {
    {"previewChanged",
     409,
     "preview_changed",
     {"The price or credits changed. Check the new details.", OutcomeTone::info}},
    {"previewExpired",
     409,
     "preview_expired",
     {"The price or credits changed. Check the new details.", OutcomeTone::info}},
    {"subscriptionChanged",
     409,
     "subscription_changed",
     {"Your plan changed. Check the updated options.", OutcomeTone::info}},
    {"wouldClipIsAtRenewalOnly",
     409,
     "interval_change_would_clip",
     {"This change is available at renewal only.", OutcomeTone::error}},
    {"creditsPacedIsTheGeneralFailure",
     402,
     "credits_paced",
     {"Couldn’t change your plan. Try again.", OutcomeTone::error}},
    {"retry", 503, "retry", {"Couldn’t change your plan. Try again.", OutcomeTone::error}},
    {"inProgress",
     409,
     "plan_change_in_progress",
     {"Another plan change is in progress. Try again when it finishes.", OutcomeTone::error}},
    {"accountReview",
     403,
     "account_review_required",
     {"Purchases and plan changes are on hold while we review your account.", OutcomeTone::error}},
    {"knownCodeWithOtherStatus",
     400,
     "plan_change_in_progress",
     {"Couldn’t change your plan. Try again.", OutcomeTone::error}},
    {"unknownCode", 409, "brand_new", {"Couldn’t change your plan. Try again.", OutcomeTone::error}},
};

TEST_P(PlanChangeErrors, sayWhyTheChangeWasRefused) {
  // The body holds the code alone, so the message cannot come from a text sent by the service.
  const PlanChangeApiException refusal =
      PlanChangeApiException::fromResponse(GetParam().status, json{{"code", GetParam().code}});
  EXPECT_EQ(planChangeErrorMessage(refusal, *english()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Refusals, PlanChangeErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// These reasons explain why an option is not open, so a code can read differently here than as a
// refusal: interval_change_would_clip speaks of the credits used this cycle, while the refusal
// says that the change is available at renewal. The match is case sensitive, so
// "Overlapping_Plans" gets the general text, as does no reason.
TEST(PlanChangeReasons, giveTheirTextsAndTheGeneralOneOtherwise) {
  const struct {
    std::optional<std::string> reason;
    std::string text;
  } rows[] = {
      {"interval_change_would_clip",
       "You’ve used too many credits this cycle to switch now. You can switch at renewal."},
      {"one_change_at_a_time", "Change your plan and billing period one at a time."},
      {"overlapping_plans", "You can change plans once only one remains active."},
      {"store_purchase_on_android", "Buy this plan in the Velmora app on Android."},
      {"managed_on_other_platform", "You subscribed on another platform. Change or cancel your plan there."},
      {"preview_expired", "The price or credits changed. Check the new details."},
      {"Overlapping_Plans", "This change isn’t available right now."},
      {std::nullopt, "This change isn’t available right now."},
  };
  for (const auto& row : rows)
    EXPECT_EQ(planChangeReasonMessage(row.reason, *english()), row.text) << row.text;
}

}  // namespace
}  // namespace velmora::billing
