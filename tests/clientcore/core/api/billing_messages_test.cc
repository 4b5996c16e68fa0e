// The billing texts: money, counts and plan names, the wallet and scheduled-change messages, refused
// checkouts, and the parts of a prepaid refusal the refusal dialog shows (the moment, the next step), with
// real HTTP errors from the fake service.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "engine/async/errors.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using namespace std::chrono;

// Checks billing wording and the decisions behind it: formatted amounts and plan names, refused
// checkouts, and what a prepaid refusal says, offers and proves. Most tests walk a table and
// compare against English texts, which each test looks up for itself. Where a function takes an
// exception, Answers produces one by a real request to the fake service. The other refusal tests
// skip the network and pass the status and JSON values straight in. One fixed moment is shared by
// the wallet and refusal tests.
std::unique_ptr<AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// 5 March 2025, 14:30 UTC. The refusal tests spell the same instant out as 2025-03-05T14:30:00Z
// and as 15:30:00+01:00, so a change here has to be made in those texts too.
const utils::UtcInstant kMoment{sys_days(year(2025) / 3 / 5) + hours(14) + minutes(30)};

// The failure of a GET answered with `status` and `body`, as the HTTP client raises it.
class Answers {
 public:
  // One Answers object serves many calls in a loop, each registering /start again, so the newest
  // handler has to be the one that replies. The handler copies status and body because it stays
  // with the service after this call returns.
  std::exception_ptr failure(int status, json body) {
    service_.onGet("/start",
                   [status, body](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
    engine::http::HttpClient client({.baseUrl = service_.baseUrl()});
    try {
      testing::runUntilDone(client.get("/start"));
    } catch (...) {
      // The pointer keeps the exception alive beyond the catch block, so the caller can hand it to
      // several functions.
      return std::current_exception();
    }
    // Reached only when the request raises nothing, so a status the client accepts as success
    // yields a null pointer.
    return nullptr;
  }

 private:
  FakeService service_;
};

// The decimals follow the currency and the layout follows the locale: 1999 in USD is $19.99 in
// English and 19,99 $ in German, while 500 in JPY stays 500 because the yen has no minor unit. The
// currency code is trimmed and its case ignored.
TEST(BillingFormats, moneyInTheCurrencysOwnDecimals) {
  struct Case {
    std::int64_t minor;
    std::string currency;
    std::string locale;
    std::string expected;
  };
  const std::vector<Case> cases{
      {1999, "USD", "en", "$19.99"},
      {1999, " usd ", "de", "19,99\u00a0$"},
      {1999, "usd", "xx", "$19.99"},
      {500, "JPY", "en", "\u00a5500"},
      {1999, "EUR", "fr", "19,99\u00a0\u20ac"},
      {1999, "ZZQ", "en", "ZZQ\u00a019.99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatMinorAmount(c.minor, c.currency, c.locale), c.expected) << c.currency << " " << c.locale;
  }
}

TEST(BillingFormats, countsCreditsAndPlanNames) {
  const auto t = english();
  EXPECT_EQ(formatGroupedCount(1250000, "en"), "1,250,000");
  EXPECT_EQ(formatGroupedCount(1250, "de"), "1.250");
  EXPECT_EQ(formatCreditAmount(*t, 1, "en"), "1 credit");
  EXPECT_EQ(formatCreditAmount(*t, 1250, "en"), "1,250 credits");
  struct Case {
    std::optional<std::string_view> id;
    std::string name;
  };
  // Ids are trimmed and matched without regard to case. A rental id may end in a count:
  // phone_rental means 1 number and phone_rental_3 means 3, but phone_rental_ with no digits gets
  // the general name, as do an unknown id and no id at all.
  const std::vector<Case> cases{{" PRO_MAX ", "Pro Max"},
                                {"free", "Free"},
                                {"starter", "Starter"},
                                {"ultra", "Ultra"},
                                {"phone_rental", "1 Velmora number"},
                                {"phone_rental_3", "3 Velmora numbers"},
                                {"phone_rental_", "Subscription"},
                                {"gold", "Subscription"},
                                {std::nullopt, "Subscription"}};
  for (const Case& c : cases) EXPECT_EQ(planDisplayName(*t, c.id), c.name) << c.id.value_or("(none)");
}

TEST(BillingFormats, walletAndScheduledChangeTexts) {
  const auto t = english();
  const std::string moment = formatBillingMoment(kMoment, "en");
  const std::string date = formatBillingDate(kMoment, "en");
  // The sentences below are built from moment and date, so this line is what ties the moment to
  // the shared long format. The cast is there because the helper is given the system clock's own
  // duration.
  EXPECT_EQ(moment, i18n::formatLongDateTime(time_point_cast<system_clock::duration>(kMoment), "en"));
  EXPECT_EQ(creditPaceAdmissionText(kMoment, *t, "en"),
            "This needs credits that become available at " + moment + ". Add credits to continue now.");
  EXPECT_EQ(creditPaceAdmissionText(std::nullopt, *t, "en"),
            "This needs credits that aren\u2019t available yet. Add credits to continue now.");
  EXPECT_EQ(
      unpaidUsageLimitText(kMoment, *t, "en"),
      "Your available credits no longer cover AI chat, Ask AI and text messages. Add credits, or try again "
      "after " +
          moment + ".");
  struct Case {
    std::optional<utils::UtcInstant> at;
    std::optional<BillingCadence> cadence;
    std::optional<std::string> plan;
    std::string text;
  };
  // A cadence wins over a plan name: yearly together with Pro speaks of yearly billing only. With
  // neither, the general sentence is used even though the date is known. Without a date, the end
  // of the billing period stands in for it.
  const std::vector<Case> cases{
      {kMoment, std::nullopt, std::nullopt, "Your plan changes at renewal."},
      {kMoment, std::nullopt, "Pro", "Switching to Pro on " + date + "."},
      {std::nullopt, std::nullopt, "Pro", "Switching to Pro at the end of your billing period."},
      {std::nullopt, BillingCadence::yearly, "Pro",
       "Switching to yearly billing at the end of your billing period."},
      {kMoment, BillingCadence::monthly, std::nullopt, "Switching to monthly billing on " + date + "."},
  };
  for (const Case& c : cases) EXPECT_EQ(scheduledChangeText(*t, c.at, "en", c.cadence, c.plan), c.text);
}

TEST(BillingFormats, refusedCheckouts) {
  const auto t = english();
  Answers answers;
  struct Case {
    int status;
    json body;
    std::optional<OutcomeMessage> message;
  };
  // The status and the code must match together: billing_rate_limited has a message with 429 but
  // none with 403. The code must also sit in an object, so an array that merely contains
  // checkout_already_paid gives none.
  const std::vector<Case> cases{
      {409,
       {{"code", "checkout_already_paid"}},
       OutcomeMessage{"Your earlier payment went through. Your plan shows here once it\u2019s active.",
                      OutcomeTone::info}},
      {403,
       {{"code", "sandbox_purchase_not_allowed"}},
       OutcomeMessage{"Test purchases aren\u2019t available for this account. Sign in with a test account "
                      "and try again.",
                      OutcomeTone::error}},
      {429,
       {{"code", "billing_rate_limited"}},
       OutcomeMessage{"Too many billing requests. Try again shortly.", OutcomeTone::error}},
      {409, {{"code", "conflict"}}, std::nullopt},
      {403, {{"code", "billing_rate_limited"}}, std::nullopt},
      {409, json::array({"checkout_already_paid"}), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::exception_ptr error = answers.failure(c.status, c.body);
    EXPECT_EQ(checkoutRefusalMessage(error, *t), c.message) << c.status << " " << c.body.dump();
    // Of the 409 rows only checkout_already_paid has a message, so this condition is true for the
    // first row alone.
    EXPECT_EQ(isCheckoutAlreadyPaid(error), c.status == 409 && c.message.has_value());
  }
  // A timeout carries no answer from the service, so there is no code to read and no message.
  EXPECT_EQ(checkoutRefusalMessage(std::make_exception_ptr(engine::TimeoutError()), *t), std::nullopt);
  EXPECT_EQ((OutcomeMessage{"Done", OutcomeTone::success}).toString(), "OutcomeMessage(success: Done)");
}

TEST(PrepaidRefusalMoments, theMomentIsKeptForPacedCreditsAndTheUnpaidLimitOnly) {
  struct Case {
    int status;
    std::string code;
    json availableAt;
    std::optional<utils::UtcInstant> kept;
  };
  // The moment must be a text with a readable time. Spaces around it are ignored and an offset is
  // converted, so 15:30 at +01:00 equals 14:30 UTC; a word or a bare number gives none. For
  // insufficient_credits even a valid time is dropped.
  const std::vector<Case> cases{
      {402, "credits_paced", "  2025-03-05T14:30:00Z ", kMoment},
      {402, "unpaid_usage_limit", "2025-03-05T15:30:00+01:00", kMoment},
      {402, "credits_paced", "tomorrow", std::nullopt},
      {402, "credits_paced", 1741185000, std::nullopt},
      {402, "insufficient_credits", "2025-03-05T14:30:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PrepaidRefusal> refusal =
        PrepaidRefusal::fromStatusCode(c.status, c.code, nullptr, nullptr, nullptr, c.availableAt);
    // An unreadable moment must not cost the refusal itself. The assertion stops the test here
    // because the next line dereferences the result.
    ASSERT_TRUE(refusal) << c.code;
    EXPECT_EQ(refusal->availableAt(), c.kept) << c.code << " " << c.availableAt.dump();
  }
  const auto t = english();
  // The last argument is what at() gives back. It is separate from the available-at text before
  // it, although both name the same instant here.
  const auto paced = PrepaidRefusal::fromStatusCode(402, "credits_paced", nullptr, nullptr, nullptr,
                                                    "2025-03-05T14:30:00Z", kMoment);
  EXPECT_EQ(paced->callMessage(*t), creditPaceAdmissionText(kMoment, *t, "en"));
  EXPECT_EQ(paced->at(), kMoment);
  // "later" cannot be read as a time, so the message falls back to the sentence without one.
  const auto untimed =
      PrepaidRefusal::fromStatusCode(402, "credits_paced", nullptr, nullptr, nullptr, "later");
  EXPECT_EQ(untimed->callMessage(*t), creditPaceAdmissionText(std::nullopt, *t, "en"));
}

TEST(PrepaidRefusalActions, eachKindOffersItsNextStep) {
  const auto t = english();
  struct Case {
    int status;
    json body;
    std::optional<std::string> action;
  };
  const std::string add = "Add credits", plans = "View plans", credits = "View credits";
  const json concurrency = {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}};
  // Works on a copy, so the shared concurrency body stays without limit and raisable for the row
  // that needs it bare.
  const auto limited = [&](json limit, json raisable) {
    json body = concurrency;
    body["limit"] = limit;
    body["raisable"] = raisable;
    return body;
  };
  // For funds_reserved the reason decides: held credits lead to adding credits, a busy peer or no
  // reason to nothing. Under a concurrency limit, plans are offered when raisable is true or both
  // members are missing. The text "true" is not the JSON boolean, so limit 2 with it offers
  // nothing.
  const std::vector<Case> cases{
      {402, {{"code", "insufficient_credits"}}, add},
      {402, {{"code", "credits_paced"}}, add},
      {402, {{"code", "unpaid_usage_limit"}}, add},
      {409, {{"code", "funds_reserved"}}, std::nullopt},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, add},
      {409, concurrency, plans},
      {409, limited(4, true), plans},
      {409, limited(2, "true"), std::nullopt},
      {409, limited(0, true), plans},
      {409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}}, std::nullopt},
      {503, {{"code", "pricing_unavailable"}}, credits},
      {503, {{"code", "billing_unavailable"}}, credits},
      {426, {{"code", "upgrade_required"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // at() throws on a missing key, so an absent member is passed on as JSON null.
    const auto member = [&](const char* key) { return c.body.contains(key) ? c.body.at(key) : json(); };
    const std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromStatusCode(
        c.status, member("code"), member("reason"), member("limit"), member("raisable"));
    ASSERT_TRUE(refusal) << c.body.dump();
    EXPECT_EQ(refusal->actionLabel(*t), c.action) << c.body.dump();
  }
  // The same case as limit 2 with the text "true" above: as no plan would help, the message names
  // the limit of 2 instead.
  const auto notRaisable =
      PrepaidRefusal::fromStatusCode(409, "funds_reserved", "concurrency_limit", 2, "true");
  EXPECT_EQ(notRaisable->callMessage(*t), t->prepaidCallRefusedConcurrencyMax(2));
  EXPECT_EQ(PrepaidRefusal::fromStatusCode(426, "upgrade_required")->callMessage(*t),
            "Update Velmora to the latest version to continue.");
}

// A refusal is definitive only if its kind is in the caller's list and nothing in the answer
// suggests the request was taken on. A request_id or a status member in the body is enough to turn
// an otherwise matching 402 into false.
TEST(PrepaidRefusalAdmission, onlyARefusalBeforeAdmissionIsDefinitive) {
  using K = PrepaidRefusalKind;
  struct Case {
    std::optional<int> status;
    json body;
    std::vector<K> kinds;
    bool definitive;
  };
  const std::vector<K> sms{K::insufficientCredits, K::fundsReserved, K::pricingUnavailable};
  // Being listed is not enough for billing_unavailable and upgrade_required, which stay false.
  // Held credits match as fundsReserved, not as creditsHeld, so the same 409 body gives true with
  // the first list and false with the second. Without a status, or with a body that is not an
  // object, the result is false.
  const std::vector<Case> cases{
      {402, {{"code", "insufficient_credits"}}, {K::insufficientCredits}, true},
      {402, {{"code", "insufficient_credits"}, {"request_id", "r1"}}, {K::insufficientCredits}, false},
      {402, {{"code", "insufficient_credits"}, {"status", "queued"}}, sms, false},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, sms, true},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, {K::creditsHeld}, false},
      {503, {{"code", "pricing_unavailable"}}, sms, true},
      {503, {{"code", "billing_unavailable"}}, {K::billingUnavailable}, false},
      {426, {{"code", "upgrade_required"}}, {K::clientUpdateRequired}, false},
      {402, {{"code", "credits_paced"}}, {K::insufficientCredits}, false},
      {std::nullopt, {{"code", "insufficient_credits"}}, sms, false},
      {402, json::array({{{"code", "insufficient_credits"}}}), sms, false},
      {402, "insufficient_credits", sms, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDefinitivePreAdmissionRefusal(c.status, c.body, c.kinds), c.definitive) << c.body.dump();
  }
}

// False means the error was recognized as a prepaid refusal. The code has to be a member of an
// object, so a 402 whose body is just the text insufficient_credits still needs the caller's
// message, as do other server errors and timeouts.
TEST(PrepaidRefusalCallStart, theCallerShowsItsOwnMessageOnlyWithoutARefusal) {
  Answers answers;
  EXPECT_FALSE(callStartErrorNeedsOwnMessage(answers.failure(402, {{"code", "insufficient_credits"}})));
  EXPECT_TRUE(callStartErrorNeedsOwnMessage(answers.failure(402, "insufficient_credits")));
  EXPECT_TRUE(callStartErrorNeedsOwnMessage(answers.failure(500, {{"code", "internal"}})));
  EXPECT_TRUE(callStartErrorNeedsOwnMessage(std::make_exception_ptr(engine::TimeoutError())));
  const std::optional<PrepaidRefusal> paced = PrepaidRefusal::fromError(
      answers.failure(402, {{"code", "credits_paced"}, {"available_at", "2025-03-05T14:30:00Z"}}));
  ASSERT_TRUE(paced);
  EXPECT_EQ(paced->availableAt(), kMoment) << "the moment is read from a real answer";
}

}  // namespace
}  // namespace velmora
