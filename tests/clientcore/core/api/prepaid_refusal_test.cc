// The decoder of prepaid refusals: the kind from the status, the code and the reason; the limit and
// "raisable" of a concurrency refusal; and what it makes of errors that are no refusal.
#include "clientcore/core/api/prepaid_refusal.h"

#include <gtest/gtest.h>

#include <optional>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/async/errors.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;

// What a decoded refusal has to carry. The defaults mean no limit and not raisable, so a row names
// these only where it expects them.
struct Expected {
  PrepaidRefusalKind kind;
  std::optional<std::int64_t> limit = std::nullopt;
  bool raisable = false;
};

// Hands the members of `body` to the decoder one by one. A missing member is passed as JSON null,
// so the rows also cover absent fields.
std::optional<PrepaidRefusal> decoded(std::optional<int> status, const nlohmann::json& body) {
  auto at = [&](const char* name) { return body.contains(name) ? body.at(name) : nlohmann::json(); };
  return PrepaidRefusal::fromStatusCode(status, at("code"), at("reason"), at("limit"), at("raisable"));
}

TEST(PrepaidRefusal, TheStatusCodeAndReasonChooseTheKind) {
  using K = PrepaidRefusalKind;
  struct Case {
    std::optional<int> status;
    nlohmann::json body;
    // Empty where the status and body must not decode to a refusal at all.
    std::optional<Expected> expected;
  };
  const nlohmann::json concurrency = {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}};
  // Builds a concurrency refusal with the given limit. A null `raisable`, the default, leaves the
  // member out instead of sending null.
  auto withLimit = [&](nlohmann::json limit, nlohmann::json raisable = nullptr) {
    nlohmann::json body = concurrency;
    body["limit"] = std::move(limit);
    if (!raisable.is_null()) body["raisable"] = std::move(raisable);
    return body;
  };
  // The reason refines `funds_reserved` only, and an unknown one ("lunch") or one that is no text
  // (true) falls back to the plain kind. A bad limit costs the limit alone: 0 with raisable true
  // keeps the kind and the flag. 4.0 counts as the whole number 4, while 2.5 and "3" are dropped.
  // 18446744073709551615 is the largest unsigned 64-bit value; it doesn't fit the signed limit and
  // may not wrap round into it. Only a JSON true makes a refusal raisable, not "true" or 1.
  const Case cases[] = {
      {402, {{"code", "insufficient_credits"}}, Expected{K::insufficientCredits}},
      {402, {{"code", "credits_paced"}}, Expected{K::creditsPaced}},
      {402, {{"code", "unpaid_usage_limit"}}, Expected{K::unpaidUsageLimit}},
      {409, {{"code", "funds_reserved"}}, Expected{K::fundsReserved}},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, Expected{K::creditsHeld}},
      {409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}}, Expected{K::peerBusy}},
      {409, {{"code", "funds_reserved"}, {"reason", "lunch"}}, Expected{K::fundsReserved}},
      {409, {{"code", "funds_reserved"}, {"reason", true}}, Expected{K::fundsReserved}},
      {503, {{"code", "pricing_unavailable"}}, Expected{K::pricingUnavailable}},
      {503, {{"code", "billing_unavailable"}}, Expected{K::billingUnavailable}},
      {426, {{"code", "upgrade_required"}}, Expected{K::clientUpdateRequired}},
      // Status and code must match together.
      {402, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, std::nullopt},
      {409, {{"code", "insufficient_credits"}}, std::nullopt},
      {std::nullopt, {{"code", "insufficient_credits"}}, std::nullopt},
      {402, {{"code", 402}}, std::nullopt},
      {402, nlohmann::json::object(), std::nullopt},
      // The limit: a whole number from 1 to 1000, kept for the concurrency limit only.
      {409, withLimit(1000, true), Expected{K::concurrencyLimit, 1000, true}},
      {409, withLimit(4.0), Expected{K::concurrencyLimit, 4}},
      {409, withLimit(1), Expected{K::concurrencyLimit, 1}},
      {409, withLimit(0, true), Expected{K::concurrencyLimit, std::nullopt, true}},
      {409, withLimit(1001), Expected{K::concurrencyLimit}},
      {409, withLimit(-3), Expected{K::concurrencyLimit}},
      {409, withLimit(2.5), Expected{K::concurrencyLimit}},
      {409, withLimit("3"), Expected{K::concurrencyLimit}},
      {409, withLimit(18446744073709551615u), Expected{K::concurrencyLimit}},
      {409, withLimit(2, "true"), Expected{K::concurrencyLimit, 2, false}},
      {409, withLimit(2, 1), Expected{K::concurrencyLimit, 2, false}},
      {402,
       {{"code", "insufficient_credits"}, {"limit", 3}, {"raisable", true}},
       Expected{K::insufficientCredits}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.status ? std::to_string(*c.status) : std::string("no status")) + " " + c.body.dump());
    const std::optional<PrepaidRefusal> refusal = decoded(c.status, c.body);
    // Stops the test on a mismatch. Past this line both sides are present or both are absent, so
    // the check of `refusal` also covers the use of `c.expected` below.
    ASSERT_EQ(refusal.has_value(), c.expected.has_value());
    if (!refusal) continue;
    EXPECT_EQ(toString(refusal->kind()), toString(c.expected->kind));
    EXPECT_EQ(refusal->limit(), c.expected->limit);
    EXPECT_EQ(refusal->raisable(), c.expected->raisable);
  }
  EXPECT_EQ(toString(K::peerBusy), "PrepaidRefusalKind.peerBusy");
}

TEST(PrepaidRefusal, EachKindHasItsCallMessage) {
  // Owns the texts that `t` refers to, so it has to live as long as the rows are checked.
  const std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const AppLocalizations& t = *texts;
  const nlohmann::json concurrency = {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}};
  struct Case {
    int status;
    nlohmann::json body;
    std::string expected;
  };
  // Rows that call `t` check which text is chosen; rows with a literal also pin its wording. A
  // concurrency refusal has three forms: without a limit the general text, with a limit and
  // raisable the hint to view plans, and with a limit alone the advice to wait. A limit of 1 also
  // checks the singular, "1 call".
  const Case cases[] = {
      {402, {{"code", "insufficient_credits"}}, t.prepaidCallRefusedInsufficient()},
      {409, {{"code", "funds_reserved"}}, t.prepaidCallRefusedBusy()},
      {409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}, t.prepaidCallRefusedReserved()},
      {409,
       {{"code", "funds_reserved"}, {"reason", "peer_busy"}},
       "The person or number you’re calling can’t take a call right now. Try again later."},
      {409, concurrency, t.prepaidCallRefusedConcurrencyUnknown()},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 1}, {"raisable", true}},
       "Your plan allows 1 call at a time. Wait for your current call to end, or view plans to raise the "
       "limit."},
      {409,
       {{"code", "funds_reserved"}, {"reason", "concurrency_limit"}, {"limit", 1}},
       "You can have 1 call at a time, and it’s in progress. Try again when it ends."},
      {503, {{"code", "pricing_unavailable"}}, t.prepaidCallRefusedPricing()},
      {503, {{"code", "billing_unavailable"}}, t.prepaidCallRefusedUnavailable()},
      {426, {{"code", "upgrade_required"}}, "Update Velmora to the latest version to continue."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    const std::optional<PrepaidRefusal> refusal = decoded(c.status, c.body);
    // callMessage needs a refusal, so a row that doesn't decode ends the test here.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->callMessage(t), c.expected);
  }
}

TEST(PrepaidRefusal, OnlyAnHttpErrorWithAnObjectBodyCarriesOne) {
  FakeService service;
  // Makes a real request fail and gives back its exception, or null if nothing was thrown. The
  // return type is written out because the two returns, an exception_ptr and a nullptr, would
  // otherwise deduce different types.
  auto failure = [&](int status, nlohmann::json body) -> std::exception_ptr {
    // The handler stays with the service after this call returns, so it copies the status and the
    // body.
    service.onGet("/start",
                  [status, body](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
    engine::http::HttpClient client({.baseUrl = service.baseUrl()});
    try {
      testing::runUntilDone(client.get("/start"));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  };
  const std::optional<PrepaidRefusal> held =
      PrepaidRefusal::fromError(failure(409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->kind(), PrepaidRefusalKind::creditsHeld);
  // With an object body, this status and code would be a refusal. The same code inside an array,
  // or as a bare string, is not one.
  EXPECT_FALSE(PrepaidRefusal::fromError(failure(402, nlohmann::json::array({"insufficient_credits"}))));
  EXPECT_FALSE(PrepaidRefusal::fromError(failure(402, "insufficient_credits")));
  // An error that never was an HTTP answer has no body to decode.
  EXPECT_FALSE(PrepaidRefusal::fromError(std::make_exception_ptr(engine::TimeoutError())));
  // A null pointer has to be caught before any rethrow, since rethrowing a null exception_ptr is
  // undefined.
  EXPECT_FALSE(PrepaidRefusal::fromError(nullptr));
}

}  // namespace
}  // namespace velmora
