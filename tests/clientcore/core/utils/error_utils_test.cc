// The public text of failures, for real HTTP errors from the fake service and the client's own failures:
// refusals with their catalog messages (never the service's "error" text), connection trouble, the status
// rules, and the fallback.
#include "clientcore/core/utils/error_utils.h"

#include <gtest/gtest.h>

#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/async/errors.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::http::HttpClient;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;

// Makes failures the way the client meets them: a real request runs against the fake service, and
// what it throws is kept as an exception_ptr for the functions under test. The texts are looked up
// for "en", so the expected words do not depend on the machine's locale.
class PublicErrorMessageTest : public ::testing::Test {
 protected:
  // The failure of a GET answered with `status` and `body`.
  std::exception_ptr answered(int status, nlohmann::json body) {
    // Status and body are captured by value because the service keeps the handler after this
    // function returns. The table test registers the same path again for its next row, so the
    // newest handler has to win.
    service_.onGet("/answer",
                   [status, body](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
    return failureOf(service_.baseUrl());
  }
  // Takes the address as a parameter so that it also serves for one that refuses connections,
  // where no handler is involved.
  static std::exception_ptr failureOf(const std::string& baseUrl) {
    HttpClient client({.baseUrl = baseUrl});
    try {
      testing::runUntilDone(client.get("/answer"));
    } catch (...) {
      // The exception_ptr keeps the exception object, with its real type, alive after the catch
      // block ends.
      return std::current_exception();
    }
    // ADD_FAILURE instead of FAIL, since a fatal assertion returns without a value and cannot be
    // used in a function that has to return one.
    ADD_FAILURE() << "the request did not fail";
    return nullptr;
  }

  FakeService service_;
  std::unique_ptr<AppLocalizations> texts_ = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

TEST_F(PublicErrorMessageTest, ServiceAnswersMapToTheCatalogsTexts) {
  struct Case {
    int status;
    nlohmann::json body;
    std::string expected;
  };
  const AppLocalizations& t = *texts_;
  // A known code decides before the status does: 422 with "ai_model_not_offered" has its own text,
  // while 422 with "invalid" gets the general one for bad input. For "funds_reserved" the reason
  // picks the text, and without a reason it is the busy one. A limit of 3 that is raisable appears
  // in the message; 1001 and 2.5, sent without "raisable", lead to the text that names no number.
  const Case cases[] = {
      {402,
       {{"code", "insufficient_credits"}, {"error", "raw service words"}},
       t.prepaidInsufficientCredits()},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, t.prepaidFundsReserved()},
      {409, {{"code", "funds_reserved"}}, t.prepaidBusy()},
      {409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}}, t.prepaidCallRefusedPeerBusy()},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 3}, {"raisable", true}},
       t.prepaidCallRefusedConcurrency(3)},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 1}, {"raisable", false}},
       t.prepaidCallRefusedConcurrencyMax(1)},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 1001}},
       t.prepaidCallRefusedConcurrencyUnknown()},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 2.5}},
       t.prepaidCallRefusedConcurrencyUnknown()},
      {503, {{"code", "pricing_unavailable"}}, t.prepaidPricingUnavailable()},
      {503, {{"code", "billing_unavailable"}}, t.prepaidBalanceUnavailable()},
      {409, {{"code", "processing_interrupted"}}, t.prepaidProcessingInterrupted()},
      {422, {{"code", "ai_model_not_offered"}}, t.aiSelectionErrorModelNotOffered()},
      {422, {{"code", "ai_voice_not_offered"}}, t.aiSelectionErrorVoiceNotOffered()},
      {503, {{"code", "ai_model_unavailable"}}, t.aiSelectionErrorModelUnavailable()},
      {422, {{"code", "OWNER_SMS_PHONE_NOT_VERIFIED"}}, t.inboundAgentOutcomeSmsPhoneNotVerified()},
      {429, {{"code", "billing_rate_limited"}}, t.billingRateLimited()},
      {429, {{"code", "slow_down"}, {"error", "Slow down"}}, t.coreErrorUnexpected()},
      {400, {{"error", "name is required"}}, t.uiErrorCheckInput()},
      {422, {{"code", "invalid"}}, t.uiErrorCheckInput()},
      {401, {{"error", "expired"}}, t.uiErrorPermissionDenied()},
      {403, {{"code", "forbidden"}}, t.uiErrorPermissionDenied()},
      {500, {{"error", "  database on fire  "}}, t.coreErrorUnexpected()},
      {404, "not an object", t.coreErrorUnexpected()},
  };
  for (const Case& c : cases) {
    // Adds status and body to a failure message, as the rows have no names.
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.dump());
    const std::exception_ptr error = answered(c.status, c.body);
    EXPECT_EQ(getPublicErrorMessage(error, t), c.expected);
  }
  // The same kind of 500 gives the unexpected-error text in the table; a fallback takes the place
  // of that general text.
  EXPECT_EQ(
      getPublicErrorMessage(answered(500, {{"error", "x"}}), t, std::string("Couldn’t load your calls.")),
      "Couldn’t load your calls.");
  // A refusal wins over the fallback.
  EXPECT_EQ(
      getPublicErrorMessage(answered(402, {{"code", "insufficient_credits"}}), t, std::string("fallback")),
      t.prepaidInsufficientCredits());
}

TEST_F(PublicErrorMessageTest, ClientFailuresHaveTheirOwnTexts) {
  const AppLocalizations& t = *texts_;
  struct Case {
    std::string name;
    std::exception_ptr error;
    std::string expected;
  };
  // The message inside an exception is shown just for UserFacingException. "locked" and "index out
  // of range" must not reach the user, so those rows expect catalog texts. A refused connection
  // and a time-out share one text, and a null pointer counts as an unexpected error.
  const Case cases[] = {
      {"connection refused", failureOf(FakeService::refusedBaseUrl()), t.commonConnectionErrorRetry()},
      {"time-out", std::make_exception_ptr(engine::TimeoutError()), t.commonConnectionErrorRetry()},
      {"user-facing", std::make_exception_ptr(UserFacingException("Pick a calendar first.")),
       "Pick a calendar first."},
      {"account locked", std::make_exception_ptr(AccountLockedException(30, "locked")),
       t.authErrorAccountLocked()},
      {"programming error", std::make_exception_ptr(std::logic_error("index out of range")),
       t.coreErrorUnexpected()},
      {"no error", nullptr, t.coreErrorUnexpected()},
  };
  for (const Case& c : cases) EXPECT_EQ(getPublicErrorMessage(c.error, t), c.expected) << c.name;
}

TEST_F(PublicErrorMessageTest, RefusalTestsLookOnlyAtTheCodeOfHttpErrors) {
  EXPECT_TRUE(isPrepaidFailure(answered(402, {{"code", "insufficient_credits"}})));
  // Same status as above with another code: 402 alone does not make a prepaid failure.
  EXPECT_FALSE(isPrepaidFailure(answered(402, {{"code", "ai_model_unavailable"}})));
  EXPECT_TRUE(isAISelectionRefusal(answered(422, {{"code", "ai_voice_not_offered"}})));
  // The words match a refusal code, but a plain runtime_error carries no HTTP answer, so it does
  // not count.
  EXPECT_FALSE(isAISelectionRefusal(std::make_exception_ptr(std::runtime_error("ai_voice_not_offered"))));
  // Null is a valid argument and means no refusal.
  EXPECT_FALSE(isPrepaidFailure(nullptr));
}

}  // namespace
}  // namespace velmora
