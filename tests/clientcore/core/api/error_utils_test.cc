// The texts of failures, for real HTTP errors from the fake service and the client's own failures. The full
// mapping: every service code, the reasons of a "funds_reserved" refusal, the service's own text with its
// "retry-after", and every kind of client failure. The public one: refusals with their catalog messages
// (never the service's "error" text), connection trouble, the status rules, and the fallback.
#include "clientcore/core/api/error_utils.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/errors/passkey_authenticator_error.h"
#include "clientcore/core/errors/platform_error.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/platform/passkey_authenticator.h"
#include "engine/async/errors.h"
#include "engine/http/http_client.h"
#include "engine/json/json_reader.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::http::HttpClient;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;

// Drives getErrorMessage and getPublicErrorMessage with failures of two origins: real HTTP
// exchanges, in which a handler is registered at "/answer" and a client's GET of it ends in an
// exception, and exceptions built in place. Either way the failure travels as a
// std::exception_ptr, the form both functions take, so one table can mix the two. The fixture
// holds the fake service and the English catalog; expected texts come from that catalog's getters,
// or stand as literals where the wording itself is pinned. The ErrorMessageTest suite reuses the
// fixture through an alias.
class PublicErrorMessageTest : public ::testing::Test {
 protected:
  // The failure of a GET answered with `status` and `body`, and a "Retry-After" header when given.
  std::exception_ptr answered(int status, nlohmann::json body,
                              std::optional<std::string> retryAfter = std::nullopt) {
    // The lambda captures copies because the handler stays registered after this method's
    // parameters are gone. Each call registers "/answer" anew, and the tables count on the latest
    // handler answering: after a row with 402, the next row's 409 must be what the client sees.
    service_.onGet("/answer", [status, body, retryAfter](const RecordedRequest&, FakeReply& reply) {
      if (retryAfter) reply.header("Retry-After", *retryAfter);
      reply.json(body, status);
    });
    return failureOf(service_.baseUrl());
  }
  // The failure of a GET answered with a body that is not JSON.
  std::exception_ptr answeredText(int status, std::string text) {
    // The text goes out as it is, not through json(), so "Bad Gateway" arrives without quotes and
    // does not parse. That differs from answered(404, "not an object"), whose body is a valid JSON
    // string.
    service_.onGet("/answer", [status, text](const RecordedRequest&, FakeReply& reply) {
      reply.status(status).body(text);
    });
    return failureOf(service_.baseUrl());
  }
  // Takes a URL instead of using service_, so that it can also be aimed at
  // FakeService::refusedBaseUrl(), where the request fails without an answer. The returned
  // exception_ptr keeps the exception alive after the local client is destroyed.
  static std::exception_ptr failureOf(const std::string& baseUrl) {
    HttpClient client({.baseUrl = baseUrl});
    try {
      testing::runUntilDone(client.get("/answer"));
    } catch (...) {
      return std::current_exception();
    }
    // Null is an accepted input of the functions under test and maps to coreErrorUnexpected, so
    // without this recorded failure a row expecting that text would pass although its request had
    // succeeded.
    ADD_FAILURE() << "the request did not fail";
    return nullptr;
  }

  FakeService service_;
  // The locale is fixed to "en" because several tests compare with English literals. The tests
  // bind `t` to this object by reference, which holds since the fixture outlives the test body.
  std::unique_ptr<AppLocalizations> texts_ = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

// A recognized code decides before the status does: 422 with "ai_model_not_offered" gets the model
// text, while 422 with the unknown code "invalid" falls to the status rule and asks to check the
// input. With neither a known code nor a status rule, as for 500 or the 429 with "slow_down", the
// generic text remains.
TEST_F(PublicErrorMessageTest, ServiceAnswersMapToTheCatalogsTexts) {
  struct Case {
    int status;
    nlohmann::json body;
    std::string expected;
  };
  const AppLocalizations& t = *texts_;
  // The "concurrency_limit" rows show how the limit is read. A limit of 3 with `raisable` true
  // gives the text that offers a raise, and 1 with false gives the text for a fixed maximum. Both
  // 1001 and 2.5 are refused as limits, so the text without a number is used instead of printing
  // an implausible or fractional count.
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
    // The rows have no names, so the trace identifies a failing one by its status and body, for
    // example 409 and the dumped JSON object.
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.dump());
    const std::exception_ptr error = answered(c.status, c.body);
    EXPECT_EQ(getPublicErrorMessage(error, t), c.expected);
  }
  // The optional third argument replaces only the generic text: a 500 has no text of its own, so
  // the caller's sentence is returned unchanged.
  EXPECT_EQ(
      getPublicErrorMessage(answered(500, {{"error", "x"}}), t, std::string("Couldn’t load your calls.")),
      "Couldn’t load your calls.");
  // A refusal wins over the fallback.
  EXPECT_EQ(
      getPublicErrorMessage(answered(402, {{"code", "insufficient_credits"}}), t, std::string("fallback")),
      t.prepaidInsufficientCredits());
}

// Here no service answer exists, so the kind of exception alone picks the text. A refused
// connection and a time-out share the advice to retry, and the words of a UserFacingException pass
// through, whereas those of a std::logic_error stay hidden behind the generic text.
TEST_F(PublicErrorMessageTest, ClientFailuresHaveTheirOwnTexts) {
  const AppLocalizations& t = *texts_;
  struct Case {
    std::string name;
    std::exception_ptr error;
    std::string expected;
  };
  // The lockout's own arguments, 30 and "locked", do not reach the message; the catalog text is
  // the same for whatever duration the exception carries.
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

// The status does not make a refusal by itself: 402 with "insufficient_credits" is a prepaid
// failure, but 402 with "ai_model_unavailable" is not. An exception that merely has a code as its
// what() text is no refusal either, because the code must come from the body of an HttpError.
TEST_F(PublicErrorMessageTest, RefusalTestsLookOnlyAtTheCodeOfHttpErrors) {
  EXPECT_TRUE(isPrepaidFailure(answered(402, {{"code", "insufficient_credits"}})));
  EXPECT_FALSE(isPrepaidFailure(answered(402, {{"code", "ai_model_unavailable"}})));
  EXPECT_TRUE(isAISelectionRefusal(answered(422, {{"code", "ai_voice_not_offered"}})));
  EXPECT_FALSE(isAISelectionRefusal(std::make_exception_ptr(std::runtime_error("ai_voice_not_offered"))));
  EXPECT_FALSE(isPrepaidFailure(nullptr));
}

// The refusal of a receptionist's text-summary number: a client error with the code in a JSON object only.
TEST_F(PublicErrorMessageTest, AnOwnerTextNumberRefusalIsAClientErrorWithItsCodeInAJsonObject) {
  // One refusal object is reused so that the rows differ only in the status or in how the object
  // is wrapped. Status 400 and 422 both count, which shows that the test is for the class of
  // client errors and not for one status.
  const nlohmann::json refusal = {{"code", "OWNER_SMS_PHONE_NOT_VERIFIED"}};
  EXPECT_TRUE(isOwnerTextNumberRefusal(answered(400, refusal)));
  EXPECT_TRUE(isOwnerTextNumberRefusal(answered(422, refusal)));
  EXPECT_FALSE(isOwnerTextNumberRefusal(answered(500, refusal))) << "a server error";
  EXPECT_FALSE(isOwnerTextNumberRefusal(answeredText(400, "OWNER_SMS_PHONE_NOT_VERIFIED"))) << "a text body";
  EXPECT_FALSE(isOwnerTextNumberRefusal(answered(400, refusal.dump())))
      << "the object's text as a JSON string, not an object";
  // An object inside a list is not searched, and the next check shows that the code is compared
  // with its case: the lower-case spelling is another code.
  EXPECT_FALSE(isOwnerTextNumberRefusal(answered(400, nlohmann::json::array({refusal}))));
  EXPECT_FALSE(isOwnerTextNumberRefusal(answered(400, {{"code", "owner_sms_phone_not_verified"}})));
  EXPECT_FALSE(
      isOwnerTextNumberRefusal(std::make_exception_ptr(std::runtime_error("OWNER_SMS_PHONE_NOT_VERIFIED"))));
  EXPECT_FALSE(isOwnerTextNumberRefusal(nullptr));
  // The public text follows the same boundary as the predicate. At 400 the code selects its
  // message; at 500 the same body gives the generic text, although other codes, such as
  // "pricing_unavailable" at 503, keep their message with a server error.
  EXPECT_EQ(getPublicErrorMessage(answered(400, refusal), *texts_),
            texts_->inboundAgentOutcomeSmsPhoneNotVerified());
  EXPECT_EQ(getPublicErrorMessage(answered(500, refusal), *texts_), texts_->coreErrorUnexpected());
}

using ErrorMessageTest = PublicErrorMessageTest;

// Each code is sent with the same 429 status, whatever status the service would normally pair it
// with, so the full mapping is shown to depend on the code alone. A new code with its own message
// needs a row here.
TEST_F(ErrorMessageTest, EveryServiceCodeHasItsMessageWhateverTheServiceSays) {
  const AppLocalizations& t = *texts_;
  const std::pair<const char*, std::string> rows[] = {
      {"funded_request_account_changed", t.prepaidRequestAccountChanged()},
      {"job_request_account_changed", t.jobsSubmissionAccountChanged()},
      {"insufficient_credits", t.prepaidInsufficientCredits()},
      {"billing_capacity_exceeded", t.prepaidCapacityExceeded()},
      {"billing_rate_limited", t.billingRateLimited()},
      {"pricing_unavailable", t.prepaidPricingUnavailable()},
      {"billing_unavailable", t.prepaidBalanceUnavailable()},
      {"processing_interrupted", t.prepaidProcessingInterrupted()},
      {"upgrade_required", t.prepaidClientUpdateRequired()},
      {"phone_rental_unavailable", t.prepaidPhoneRentalUnavailable()},
      {"subscription_required", t.prepaidSubscriptionRequired()},
      {"did_reconciliation_required", t.prepaidNumberReviewRequired()},
      {"payment_review_required", t.prepaidPaymentReviewRequired()},
      {"destination_unsupported", t.prepaidDestinationUnsupported()},
      {"did_limit_reached", t.profileDIDLimitReached()},
      {"job_history_retained", t.jobsDeleteNotAllowed()},
      {"ai_model_not_offered", t.aiSelectionErrorModelNotOffered()},
      {"ai_voice_not_offered", t.aiSelectionErrorVoiceNotOffered()},
      {"ai_model_unavailable", t.aiSelectionErrorModelUnavailable()},
      {"OWNER_SMS_PHONE_NOT_VERIFIED", t.inboundAgentOutcomeSmsPhoneNotVerified()},
  };
  for (const auto& [code, expected] : rows) {
    SCOPED_TRACE(code);
    // A 429 with a "retry-after" too: the code's message wins over the service's words and the seconds.
    EXPECT_EQ(getErrorMessage(answered(429, {{"code", code}, {"error", "raw service words"}}, "30"), t),
              expected);
  }
  // The English texts of a few rows, as the catalog must keep them.
  EXPECT_EQ(getErrorMessage(answered(402, {{"code", "insufficient_credits"}}), t),
            "You don’t have enough available credits for this. Add credits and try again.");
  EXPECT_EQ(getErrorMessage(answered(409, {{"code", "did_limit_reached"}}), t),
            "Velmora number limit reached");
}

// The code "funds_reserved" covers several situations, and `reason` tells them apart. When the
// reason is absent, unknown such as "quota", or not a string such as 7, the message falls back to
// prepaidBusy instead of to the generic failure text, since the code itself is still recognized.
TEST_F(ErrorMessageTest, FundsReservedSaysWhichHoldStandsInTheWay) {
  const AppLocalizations& t = *texts_;
  struct Case {
    int status;
    nlohmann::json body;
    std::string expected;
  };
  const nlohmann::json held = {{"code", "funds_reserved"}, {"error", "held"}};
  // The literals trace two readings of the fields. The limit 2.0 is a whole number and prints as
  // 2, although it is a floating-point JSON value. `raisable` must be the boolean true: the string
  // "true" counts as not raisable, so that row gets the sentence without the offer to view plans.
  // A limit of 0 is outside the accepted range and gives the text without a number.
  const Case cases[] = {
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, t.prepaidFundsReserved()},
      {409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}}, t.prepaidCallRefusedPeerBusy()},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 3}, {"raisable", true}},
       "Your plan allows 3 calls at a time. Wait for a call to end, or view plans to raise the limit."},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 2.0}, {"raisable", "true"}},
       "You can have 2 calls at a time, and that many are in progress. Try again when one ends."},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 0}, {"raisable", true}},
       t.prepaidCallRefusedConcurrencyUnknown()},
      {409, held, t.prepaidBusy()},
      {409, {{"code", "funds_reserved"}, {"reason", "quota"}}, t.prepaidBusy()},
      {409, {{"code", "funds_reserved"}, {"reason", 7}}, t.prepaidBusy()},
      // The reasons belong to the 409 refusal; another status decodes to no refusal at all.
      {402, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, t.prepaidBusy()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.dump());
    EXPECT_EQ(getErrorMessage(answered(c.status, c.body), t), c.expected);
  }
  // Pins the wording of the fallback that the rows above compare only through its getter.
  EXPECT_EQ(t.prepaidBusy(),
            "Another call or request on your account is still in progress. Try again when it finishes.");
}

// The service's `error` is used only if it is a string with something left after trimming; a blank
// one, the number 42 or a body that is not an object leads to the generic text.
TEST_F(ErrorMessageTest, WithoutAKnownCodeTheServicesOwnTextIsShownTrimmed) {
  const AppLocalizations& t = *texts_;
  struct Case {
    std::string name;
    std::exception_ptr error;
    std::string expected;
  };
  // The initializers run in order, and each answered() finishes its request before the next one
  // registers its handler, so the rows can share one path. The wait is added only for a 429 with a
  // non-blank header: " 30 " is trimmed and gives "(try again in 30s)", while the same seconds on
  // a 503 are ignored.
  const Case cases[] = {
      {"padded text", answered(500, {{"error", "  database on fire \n"}}), "database on fire"},
      {"unknown code", answered(409, {{"code", "slot_taken"}, {"error", "That slot is taken."}}),
       "That slot is taken."},
      {"429 with retry-after", answered(429, {{"error", "Slow down"}}, " 30 "),
       "Slow down (try again in 30s)"},
      {"429 with blank retry-after", answered(429, {{"error", "Slow down"}}, "   "), "Slow down"},
      {"429 without retry-after", answered(429, {{"error", "Slow down"}}), "Slow down"},
      {"retry-after of another status", answered(503, {{"error", "Busy"}}, "30"), "Busy"},
      {"blank text", answered(400, {{"error", " \t "}}), t.coreErrorUnexpected()},
      {"text of another type", answered(400, {{"error", 42}}), t.coreErrorUnexpected()},
      {"code of another type", answered(400, {{"code", 402}}), t.coreErrorUnexpected()},
      {"list body", answered(400, nlohmann::json::array({"error"})), t.coreErrorUnexpected()},
      {"text body", answeredText(502, "Bad Gateway"), t.coreErrorUnexpected()},
      {"no answer", failureOf(FakeService::refusedBaseUrl()), t.coreErrorUnexpected()},
  };
  for (const Case& c : cases) EXPECT_EQ(getErrorMessage(c.error, t), c.expected) << c.name;
  EXPECT_EQ(t.coreErrorUnexpected(), "Couldn’t complete that. Try again.");
}

// A JsonDecodeError as a record's reader throws it.
std::exception_ptr decodeFailure() {
  // The empty object lacks the required "id", so the read throws. Going through the real reader
  // gives the row the exception type that production code meets.
  try {
    (void)engine::JsonReader(nlohmann::json::object()).required<std::string>("id");
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Obtains the JSON library's own parse error from a truncated document, an object that is opened
// and never closed.
std::exception_ptr parseFailure() {
  try {
    const nlohmann::json never = nlohmann::json::parse("{");
    ADD_FAILURE() << never.dump();
  } catch (...) {
    return std::current_exception();
  }
  // Reached only after the recorded failure above, so a null result cannot pass unnoticed as the
  // generic text.
  return nullptr;
}

// The order of the checks shows where an exception fits two rules. StateError and FormatError
// carry an "Exception: " text here, yet give the generic message, because their kind is decided
// before the rule that unwraps such texts is reached.
TEST_F(ErrorMessageTest, ClientFailuresMapByTheirKindFirstMatchWinning) {
  const AppLocalizations& t = *texts_;
  const std::string unexpected = t.coreErrorUnexpected();
  struct Case {
    std::string name;
    std::exception_ptr error;
    std::string expected;
  };
  // That rule strips "Exception: " and trims the rest, so "Exception:  Calendar is read-only "
  // becomes "Calendar is read-only"; without the space after the colon, or with nothing behind it,
  // the generic text is used. For a PlatformError a known code comes first: "cancelled" hides its
  // message "Closed", while "busy" lets its message through. A time-out is generic here, unlike in
  // the public mapping.
  const Case cases[] = {
      {"user-facing", std::make_exception_ptr(UserFacingException("Pick a calendar first.")),
       "Pick a calendar first."},
      {"logic error", std::make_exception_ptr(std::logic_error("index out of range")), unexpected},
      {"argument error", std::make_exception_ptr(ArgumentError("id", "must not be empty", "")), unexpected},
      {"state error", std::make_exception_ptr(StateError("Exception: not ready")), unexpected},
      {"range error", std::make_exception_ptr(std::range_error("overflow")), unexpected},
      {"bad cast", std::make_exception_ptr(std::bad_cast()), unexpected},
      {"empty optional", std::make_exception_ptr(std::bad_optional_access()), unexpected},
      {"JSON type", std::make_exception_ptr(JsonTypeError("a JSON object")), unexpected},
      {"JSON shape", decodeFailure(), unexpected},
      {"JSON parse", parseFailure(), unexpected},
      {"format error", std::make_exception_ptr(FormatError("Exception: Missing plan change quote")),
       unexpected},
      {"auth code", std::make_exception_ptr(AuthException("Bad password", "invalid_credentials")),
       "Email or password is incorrect."},
      {"auth code shared", std::make_exception_ptr(AuthException("mfa_invalid_code")),
       t.authErrorInvalidCode()},
      {"auth code unknown", std::make_exception_ptr(AuthException("teapot")), t.authErrorRequestFailed()},
      {"locked", std::make_exception_ptr(AccountLockedException(60, "account_locked")),
       "Too many failed sign-in attempts. Try again later."},
      {"time-out", std::make_exception_ptr(engine::TimeoutError()), unexpected},
      {"platform cancelled", std::make_exception_ptr(PlatformError("cancelled", "Closed")),
       t.passkeyErrorNoCredentialsOrCancelled()},
      {"platform user-cancelled", std::make_exception_ptr(PlatformError("user-cancelled")),
       t.passkeyErrorNoCredentialsOrCancelled()},
      {"platform not supported", std::make_exception_ptr(PlatformError("not-supported")),
       t.passkeyErrorDeviceNotSupported()},
      {"platform with a message", std::make_exception_ptr(PlatformError("busy", "The camera is in use.")),
       "The camera is in use."},
      {"platform without one", std::make_exception_ptr(PlatformError("io")),
       "Couldn’t complete that on this device. Try again."},
      {"platform with a blank one", std::make_exception_ptr(PlatformError("io", "  ")),
       t.coreErrorUnknownPlatform()},
      {"exception text", std::make_exception_ptr(std::runtime_error("Exception:  Calendar is read-only ")),
       "Calendar is read-only"},
      {"exception text blank", std::make_exception_ptr(std::runtime_error("Exception:    ")), unexpected},
      {"exception text unspaced", std::make_exception_ptr(std::runtime_error("Exception:x")), unexpected},
      {"other text", std::make_exception_ptr(std::runtime_error("Calendar is read-only")), unexpected},
      {"not a std::exception", std::make_exception_ptr(42), unexpected},
      {"no error", nullptr, unexpected},
  };
  // The row's name is streamed because the exception_ptr itself gives no readable output when a
  // comparison fails.
  for (const Case& c : cases) EXPECT_EQ(getErrorMessage(c.error, t), c.expected) << c.name;
}

TEST_F(ErrorMessageTest, PasskeyFailuresHaveOneTextEach) {
  const AppLocalizations& t = *texts_;
  // Two values may share a text: noCredentials and cancelled both map to
  // passkeyErrorNoCredentialsOrCancelled, so the message does not tell the user which of them
  // happened.
  const std::pair<PasskeyFailure, std::string> rows[] = {
      {PasskeyFailure::timedOut, "Passkey sign-in timed out. Try again."},
      {PasskeyFailure::noCreateOption, t.passkeyErrorNoProvider()},
      {PasskeyFailure::deviceNotSupported, "This device does not support passkeys."},
      {PasskeyFailure::domainNotAssociated, t.passkeyErrorDomainNotAssociated()},
      {PasskeyFailure::noCredentials, t.passkeyErrorNoCredentialsOrCancelled()},
      {PasskeyFailure::cancelled, t.passkeyErrorNoCredentialsOrCancelled()},
      {PasskeyFailure::alreadyRegistered, t.passkeyErrorAlreadyRegistered()},
      {PasskeyFailure::syncAccountUnavailable, t.passkeyErrorSyncUnavailable()},
      {PasskeyFailure::missingGoogleSignIn, t.passkeyErrorMissingGoogleSignIn()},
      {PasskeyFailure::other, "Couldn’t sign in with your passkey. Try again."},
  };
  for (const auto& [failure, expected] : rows) {
    // The cast is needed for the failure note, as a scoped enum has no stream output of its own.
    EXPECT_EQ(getErrorMessage(std::make_exception_ptr(PasskeyAuthenticatorError(failure)), t), expected)
        << static_cast<int>(failure);
  }
  // The desktop's own: it has no authenticator at all.
  EXPECT_EQ(getErrorMessage(std::make_exception_ptr(PasskeyUnavailableError()), t),
            t.passkeyErrorDeviceNotSupported());
}

TEST_F(ErrorMessageTest, ThePublicTextNeverShowsTheServicesWordsWhereTheFullOneDoes) {
  const AppLocalizations& t = *texts_;
  // One exception_ptr serves all three calls; reading a failure does not use it up, so the full
  // and public texts are compared for the very same error.
  const std::exception_ptr padded = answered(500, {{"error", "  database on fire  "}});
  EXPECT_EQ(getErrorMessage(padded, t), "database on fire");
  EXPECT_EQ(getPublicErrorMessage(padded, t), t.coreErrorUnexpected());
  EXPECT_EQ(getPublicErrorMessage(padded, t, std::string("Couldn’t load your calls.")),
            "Couldn’t load your calls.");
  // For a recognized refusal the two functions must agree, because its text comes from the catalog
  // and contains none of the service's words.
  const std::exception_ptr peerBusy = answered(409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}});
  EXPECT_EQ(getPublicErrorMessage(peerBusy, t), getErrorMessage(peerBusy, t));
}

}  // namespace
}  // namespace velmora
