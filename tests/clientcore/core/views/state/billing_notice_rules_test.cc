// The billing notices of the plan tab, decided without a widget: which notice shows, with which text,
// identifier and button.
#include "clientcore/core/views/state/billing_notice_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora {
namespace {

using nlohmann::json;

const AppLocalizations& english() {
  // The catalog is built on the first call and kept until the program ends, so the returned
  // reference stays valid in each test.
  static const std::unique_ptr<AppLocalizations> catalog =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *catalog;
}

TEST(BillingNoticeRules, accountReviewAndPaymentIssue) {
  const AppLocalizations& t = english();
  EXPECT_EQ(accountReviewNotice(false, t), std::nullopt);
  const auto review = accountReviewNotice(true, t);
  // The assertion ends the test here when there is no notice, before the optional is dereferenced
  // below.
  ASSERT_TRUE(review);
  EXPECT_EQ(review->message, "Purchases and plan changes are on hold while we review your account.");
  EXPECT_EQ(review->semanticsId, "billing.account_review");
  const BillingNoticeContent issue = paymentIssueNotice(t);
  EXPECT_EQ(issue.semanticsId, "billing.payment_issue");
  ASSERT_TRUE(issue.button);
  EXPECT_EQ(issue.button->label, "Manage in Google Play");
  EXPECT_EQ(issue.button->semanticsId, "billing.payment_issue.fix");
}

// A change gets a notice with a button only when the user can act on it here. Otherwise it falls
// back to the plain processing notice, or to no notice once the state is applied, failed, retired
// or scheduled.
TEST(BillingNoticeRules, aChangeInProgressShowsWhatItWaitsFor) {
  const AppLocalizations& t = english();
  struct Case {
    const char* name;
    json change;
    PlanChangePlatform platform;
    std::optional<std::string> id;
    std::optional<BillingNoticeAction> action;
  };
  const std::string invoice = "https://invoice.stripe.com/i/acct_1/inv_2";
  // An empty id means that no notice is expected, and an empty action that there is no button. A
  // missing state counts as still processing. The switch can be resumed only with an attempt id
  // and on the web. The invoice opens only for pending_payment on the web, with an https link on
  // the Stripe invoice host; changing any one of these, as the later rows do, leads back to
  // billing.change.processing.
  const std::vector<Case> cases{
      {"applied", {{"state", "applied"}}, PlanChangePlatform::web, std::nullopt, std::nullopt},
      {"failed", {{"state", "failed"}}, PlanChangePlatform::web, std::nullopt, std::nullopt},
      {"retired", {{"state", "retired"}}, PlanChangePlatform::web, std::nullopt, std::nullopt},
      {"scheduled", {{"state", "scheduled"}}, PlanChangePlatform::web, std::nullopt, std::nullopt},
      {"no state", json::object(), PlanChangePlatform::web, "billing.change.processing", std::nullopt},
      {"waiting",
       {{"state", "awaiting_precondition"}, {"attempt_id", "a1"}},
       PlanChangePlatform::web,
       "billing.change.switch_waiting",
       BillingNoticeAction::resumeSwitch},
      {"waiting without attempt",
       {{"state", "awaiting_precondition"}},
       PlanChangePlatform::web,
       "billing.change.processing",
       std::nullopt},
      {"waiting on a store",
       {{"state", "awaiting_precondition"}, {"attempt_id", "a1"}},
       PlanChangePlatform::ios,
       "billing.change.processing",
       std::nullopt},
      {"payment",
       {{"state", "pending_payment"}, {"hosted_invoice_url", invoice}},
       PlanChangePlatform::web,
       "billing.change.payment_required",
       BillingNoticeAction::openInvoice},
      {"payment outside stripe",
       {{"state", "pending_payment"}, {"hosted_invoice_url", "https://pay.example.com/i"}},
       PlanChangePlatform::web,
       "billing.change.processing",
       std::nullopt},
      {"payment over http",
       {{"state", "pending_payment"}, {"hosted_invoice_url", "http://invoice.stripe.com/i"}},
       PlanChangePlatform::web,
       "billing.change.processing",
       std::nullopt},
      {"payment on a store",
       {{"state", "pending_payment"}, {"hosted_invoice_url", invoice}},
       PlanChangePlatform::android,
       "billing.change.processing",
       std::nullopt},
      {"pending confirmation with a link",
       {{"state", "pending_confirmation"}, {"hosted_invoice_url", invoice}},
       PlanChangePlatform::web,
       "billing.change.processing",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto notice = changeInProgressNotice(ChangeInProgress::fromJson(c.change), c.platform, t);
    EXPECT_EQ(notice ? notice->semanticsId : std::nullopt, c.id) << c.name;
    // A missing notice and a notice without a button both give nullopt here, so one expected value
    // covers both. The id check above tells them apart.
    EXPECT_EQ(notice && notice->button ? std::optional(notice->button->action) : std::nullopt, c.action)
        << c.name;
    if (c.action == BillingNoticeAction::openInvoice) {
      // The link must reach the button unchanged, since the button is what opens the invoice.
      EXPECT_EQ(notice->button->link, invoice) << c.name;
    }
  }
  // Having no change at all is a separate input from a change without a state: it shows nothing
  // rather than the processing notice.
  EXPECT_EQ(changeInProgressNotice(std::nullopt, PlanChangePlatform::web, t), std::nullopt);
}

// The end date decides whether the notice exists, and renewal only adds to it. The platform then
// decides how the warning and the note are worded.
TEST(BillingNoticeRules, aContinuingPlanShowsItsEndAndTheRenewalWarning) {
  const AppLocalizations& t = english();
  const json ends = {{"plan_id", "pro"}, {"ends_at", "2025-04-01T12:00:00Z"}};
  // The expected date goes through the billing formatter instead of being spelled out, so a change
  // of date format does not break the message check below.
  const std::string date =
      formatBillingDate(*billing_json::parseBillingDateTime("2025-04-01T12:00:00Z"), "en");
  EXPECT_EQ(
      continuingPlanNotice(ContinuingPlan::fromJson({{"plan_id", "pro"}}), PlanChangePlatform::web, t, "en"),
      std::nullopt)
      << "no end date, no notice";
  // This plan has no auto_renewing entry, which counts as not renewing, so the notice comes
  // without a warning.
  const auto quiet = continuingPlanNotice(ContinuingPlan::fromJson(ends), PlanChangePlatform::web, t, "en");
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->message, "Pro stays active until " + date + ".");
  EXPECT_EQ(quiet->warning, std::nullopt);
  EXPECT_EQ(quiet->icon, BillingNoticeIcon::calendar);
  // The copy leaves the quiet case's data untouched and differs from it only in renewal and
  // provider.
  json renewing = ends;
  renewing["auto_renewing"] = true;
  renewing["provider"] = "stripe";
  // On the web a plan billed by Stripe can be managed in place, so the warning asks the user to
  // turn off renewal and no note is needed.
  const auto web = continuingPlanNotice(ContinuingPlan::fromJson(renewing), PlanChangePlatform::web, t, "en");
  EXPECT_EQ(web->warning, "Turn off renewal of Pro so you aren\u2019t charged twice.");
  EXPECT_EQ(web->note, std::nullopt);
  // The same plan on Android is billed outside the store. The warning changes to the Google Play
  // wording, and the note says where the plan is managed.
  const auto android =
      continuingPlanNotice(ContinuingPlan::fromJson(renewing), PlanChangePlatform::android, t, "en");
  EXPECT_EQ(android->note, "Managed on the web");
  EXPECT_EQ(android->warning, t.planChangeContinuingBilledOutsideGooglePlay());
}

}  // namespace
}  // namespace velmora
