// The journaled identity of a number order and the verified result of the order protocol: a table of
// requests and answers per rule, each refused one with its exact message.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

constexpr const char* kBaseUrl = "https://api.velmora.test/api/v1";
// The 7 that opens the third group is the UUID version and the 8 that opens the fourth is the
// variant. Both are checked, so a replacement id has to keep a 7 there and one of 8, 9, a or b in
// the variant place.
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kPurchaseId = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c";
// Compared as whole strings, so rewording either message in the models breaks these tables. The
// first belongs to a request that cannot be built or read, the second to an answer that does not
// fit its request.
constexpr const char* kInvalidOrder = "Invalid original number order";
constexpr const char* kUnverified = "Unverified original number-order result";

// The defaults together form a valid order, and a case overrides one of them by name. A refusal
// can then be put down to that one field. Designated initializers have to follow the declaration
// order, so reordering the members can stop cases that name several of them from compiling.
struct RequestFields {
  std::string apiBaseUrl = kBaseUrl;
  std::string userId = "user_1";
  std::string requestId = kRequestId;
  std::string phoneNumber = "+4930123456";
  std::int64_t createdAtMs = 1700000000000;
  // A fresh order has not been sent yet; starting() is what raises the count.
  std::int64_t attempts = 0;
};

// The first four arguments are all strings, so swapping two of them would still compile. Keeping
// the positional call in one place spares the cases that risk.
NumberOrderRequest make(const RequestFields& f) {
  return NumberOrderRequest::create(f.apiBaseUrl, f.userId, f.requestId, f.phoneNumber, f.createdAtMs,
                                    f.attempts);
}

TEST(NumberOrderRequest, takesOnlyFieldsThatMaySendAnOrder) {
  struct Case {
    const char* name;
    RequestFields fields;
    std::string outcome;
  };
  // The prefix has 25 characters, 8 for the scheme with its slashes, 16 for the host and 1 for the
  // closing slash. With 487 more the URL is exactly 512 long, and the next case adds a single
  // character to cross the limit.
  const std::string longBase = "https://api.velmora.test/" + std::string(512 - 25, 'a');
  // An empty outcome means the order was accepted. The accepted ranges are 1 to 512 characters for
  // the base URL, 1 to 128 for the user id, 8 to 15 digits after the plus sign, a creation time
  // from 1 and 0 to 32 attempts. The URL with a NUL is built with an explicit length of 30, that
  // is 24 characters, the NUL and 5 more; without the length the string would end at the NUL and
  // be an ordinary valid URL.
  const std::vector<Case> cases{
      {"a whole order", {}, ""},
      {"a loopback http service", {.apiBaseUrl = "http://127.0.0.1:4010/api/v1"}, ""},
      {"a scheme in upper case", {.apiBaseUrl = "HTTPS://api.velmora.test/api/v1"}, ""},
      {"a base URL of 512 characters", {.apiBaseUrl = longBase}, ""},
      {"a base URL of 513 characters", {.apiBaseUrl = longBase + "a"}, kInvalidOrder},
      {"an empty base URL", {.apiBaseUrl = ""}, kInvalidOrder},
      {"a base URL with a query", {.apiBaseUrl = "https://api.velmora.test/api/v1?ring=beta"}, kInvalidOrder},
      {"a base URL with an empty query", {.apiBaseUrl = "https://api.velmora.test/api/v1?"}, kInvalidOrder},
      {"a base URL with a fragment", {.apiBaseUrl = "https://api.velmora.test/api/v1#top"}, kInvalidOrder},
      {"a base URL with user information",
       {.apiBaseUrl = "https://ada@api.velmora.test/api/v1"},
       kInvalidOrder},
      {"a base URL of another scheme", {.apiBaseUrl = "ftp://api.velmora.test/api/v1"}, kInvalidOrder},
      {"a relative base URL", {.apiBaseUrl = "/api/v1"}, kInvalidOrder},
      {"a base URL without a host", {.apiBaseUrl = "https:///api/v1"}, kInvalidOrder},
      {"a base URL with a NUL",
       {.apiBaseUrl = std::string("https://api.velmora.test\0.evil", 30)},
       kInvalidOrder},
      {"a user id of 128 characters", {.userId = std::string(128, 'u')}, ""},
      {"a user id of 129 characters", {.userId = std::string(129, 'u')}, kInvalidOrder},
      {"an empty user id", {.userId = ""}, kInvalidOrder},
      {"a user id with a slash", {.userId = "user/1"}, kInvalidOrder},
      {"a request id in upper case", {.requestId = "0190A0B2-7C3D-7E4F-8A5B-6C7D8E9F0A1B"}, kInvalidOrder},
      {"a version-4 request id", {.requestId = "0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b"}, kInvalidOrder},
      {"a request id of another variant",
       {.requestId = "0190a0b2-7c3d-7e4f-ca5b-6c7d8e9f0a1b"},
       kInvalidOrder},
      {"a number with 8 digits", {.phoneNumber = "+12345678"}, ""},
      {"a number with 15 digits", {.phoneNumber = "+123456789012345"}, ""},
      {"a number with 7 digits", {.phoneNumber = "+1234567"}, kInvalidOrder},
      {"a number with 16 digits", {.phoneNumber = "+1234567890123456"}, kInvalidOrder},
      {"a number whose first digit is 0", {.phoneNumber = "+0930123456"}, kInvalidOrder},
      {"a number without its plus sign", {.phoneNumber = "4930123456"}, kInvalidOrder},
      {"a number with a blank", {.phoneNumber = "+49 30123456"}, kInvalidOrder},
      {"prepared at the first millisecond", {.createdAtMs = 1}, ""},
      {"prepared at 0", {.createdAtMs = 0}, kInvalidOrder},
      {"prepared before the epoch", {.createdAtMs = -1}, kInvalidOrder},
      {"32 attempts", {.attempts = 32}, ""},
      {"33 attempts", {.attempts = 33}, kInvalidOrder},
      {"a negative attempt count", {.attempts = -1}, kInvalidOrder},
  };
  for (const Case& c : cases) {
    // The request itself is discarded, since only whether and how its construction fails matters
    // here.
    EXPECT_EQ(outcomeOf([&] { (void)make(c.fields); }), c.outcome) << c.name;
  }
}

TEST(NumberOrderRequest, readsBackWhatTheJournalWrote) {
  // A count other than the default 0 shows that attempts really travels through the JSON; a reader
  // that fell back to 0 would give an unequal order.
  const NumberOrderRequest order = make({.attempts = 3});
  EXPECT_EQ(NumberOrderRequest::fromJson(order.toJson()), order);
  // The round trip alone would still pass if writer and reader both renamed a key. Comparing with
  // literal JSON fixes the names and types that entries already in a journal rely on.
  EXPECT_EQ(order.toJson(),
            parseJson(R"({"api_base_url": "https://api.velmora.test/api/v1", "user_id": "user_1",
      "request_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "phone_number": "+4930123456",
      "created_at_ms": 1700000000000, "attempts": 3})"));

  struct Case {
    const char* name;
    nlohmann::json json;
    std::string outcome;
  };
  const nlohmann::json written = order.toJson();
  // The replacement values are JSON source text, so "true" becomes a boolean and only the raw
  // strings with inner quotes become text. 17e11 equals 1700000000000 but is refused for its
  // exponent, in line with the integer rule of the contract readers. A list fails earlier than the
  // field checks and so ends with the outcome "type" instead of the order message.
  const std::vector<Case> cases{
      {"no user id", without(written, "user_id"), kInvalidOrder},
      {"no attempt count", without(written, "attempts"), kInvalidOrder},
      {"a creation time with a fraction", with(written, "created_at_ms", "1700000000000.0"), kInvalidOrder},
      {"a creation time with an exponent", with(written, "created_at_ms", "17e11"), kInvalidOrder},
      {"a creation time as text", with(written, "created_at_ms", R"("1700000000000")"), kInvalidOrder},
      {"attempts as a boolean", with(written, "attempts", "true"), kInvalidOrder},
      {"a number that is not text", with(written, "phone_number", "4930123456"), kInvalidOrder},
      {"a journal entry that is a list", parseJson("[]"), "type"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)NumberOrderRequest::fromJson(c.json); }), c.outcome) << c.name;
  }
}

TEST(NumberOrderRequest, startingCountsAttemptsUpToThirtyTwo) {
  const NumberOrderRequest first = make({});
  // starting() hands back a new order and leaves the one it was called on as it was, so the caller
  // has to keep the returned value to keep the count.
  const NumberOrderRequest second = first.starting();
  EXPECT_EQ(second.attempts(), 1);
  // same() leaves the attempt count out, while == includes it. An order that is sent again is
  // therefore still the same order although the two objects differ.
  EXPECT_TRUE(second.same(first));
  EXPECT_NE(second, first);
  EXPECT_FALSE(first.same(make({.phoneNumber = "+4930123457"})));
  // One millisecond is enough to make it a different order, even with the same request id and
  // number.
  EXPECT_FALSE(first.same(make({.createdAtMs = 1700000000001})));
  EXPECT_FALSE(first.same(make({.apiBaseUrl = "https://other.velmora.test/api/v1"})));
  // 31 rises to 32, the highest count an order may carry. From 32 the next step would be 33, which
  // throws the same message as building such an order directly.
  EXPECT_EQ(make({.attempts = 31}).starting().attempts(), 32);
  EXPECT_EQ(outcomeOf([&] { (void)make({.attempts = 32}).starting(); }), kInvalidOrder);
}

// A complete, accepted answer to the order that make({}) builds. Its request id and number have to
// match the defaults of RequestFields; if those change without this text, the cases that expect
// success fail as unverified.
nlohmann::json acquired() {
  return parseJson(R"({"request_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "phone_number": "+4930123456",
      "purchase_id": "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c", "status": "acquired", "code": "",
      "start_before": "2025-03-01T10:00:00+01:00", "replayed": false})");
}

// Status and code are set together because they are judged as a pair: a code that is fine for one
// status is refused for another. Each call builds a fresh body, so cases cannot affect each other.
nlohmann::json withStatus(const std::string& status, const std::string& code) {
  nlohmann::json body = acquired();
  body["status"] = status;
  body["code"] = code;
  return body;
}

TEST(NumberOrderResult, takesOnlyAnAnswerAboutTheOrderAskedFor) {
  const NumberOrderRequest order = make({});
  const NumberOrderResult result = NumberOrderResult::fromJson(acquired(), order);
  EXPECT_EQ(result.request(), order);
  EXPECT_EQ(result.purchaseId(), kPurchaseId);
  EXPECT_EQ(result.status(), "acquired");
  EXPECT_EQ(result.code(), "");
  // 10:00 at +01:00 is 09:00 UTC, hence midnight plus nine hours.
  EXPECT_EQ(result.startBefore(), utils::UtcInstant(sys_days(2025y / 3 / 1)) + 9h);
  // The slot hint is optional, and leaving it out gives an empty optional rather than an error.
  EXPECT_EQ(result.didNextSlotAvailableAt(), std::nullopt);

  struct Case {
    const char* name;
    nlohmann::json body;
    std::string outcome;
  };
  // Request id, number, purchase id, status, start and replay flag must be present and well
  // formed, and the first two must equal those of the order. The code may be missing or null.
  // Pending needs one of its two codes, acquired takes none or number_projection_pending, failed
  // and cancelled may carry other codes, and releasing and released take none. A code on a failure
  // may have up to 128 characters.
  const std::vector<Case> cases{
      {"another request", with(acquired(), "request_id", R"("0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1c")"),
       kUnverified},
      {"no request id", without(acquired(), "request_id"), kUnverified},
      {"another number", with(acquired(), "phone_number", R"("+4930123457")"), kUnverified},
      {"a purchase id in upper case",
       with(acquired(), "purchase_id", R"("0190A0B2-7C3D-7E4F-9A5B-6C7D8E9F0A1C")"), kUnverified},
      {"a version-4 purchase id",
       with(acquired(), "purchase_id", R"("0190a0b2-7c3d-4e4f-9a5b-6c7d8e9f0a1c")"), kUnverified},
      {"an unknown status", withStatus("queued", ""), kUnverified},
      {"a status in another case", withStatus("Acquired", ""), kUnverified},
      {"a code of 128 characters on a failure", withStatus("failed", std::string(128, 'c')), ""},
      {"a code of 129 characters on a failure", withStatus("failed", std::string(129, 'c')), kUnverified},
      {"a code that is a number", with(acquired(), "code", "0"), kUnverified},
      {"a null code", with(acquired(), "code", "null"), ""},
      {"no code", without(acquired(), "code"), ""},
      {"a start without a zone", with(acquired(), "start_before", R"("2025-03-01T10:00:00")"), kUnverified},
      {"no start", without(acquired(), "start_before"), kUnverified},
      {"a start that is a number", with(acquired(), "start_before", "1740823200"), kUnverified},
      {"no replay flag", without(acquired(), "replayed"), kUnverified},
      {"a replay flag as text", with(acquired(), "replayed", R"("false")"), kUnverified},
      {"pending while the order is prepared", withStatus("pending", "order_preparing"), ""},
      {"pending while the provider reconciles", withStatus("pending", "provider_reconciliation_required"),
       ""},
      {"pending without a code", withStatus("pending", ""), kUnverified},
      {"pending with another code", withStatus("pending", "number_projection_pending"), kUnverified},
      {"acquired before the number shows", withStatus("acquired", "number_projection_pending"), ""},
      {"acquired with another code", withStatus("acquired", "order_preparing"), kUnverified},
      {"cancelled with a code", withStatus("cancelled", "user_cancelled"), ""},
      {"releasing with a code", withStatus("releasing", "x"), kUnverified},
      {"released with a code", withStatus("released", "x"), kUnverified},
      {"released without a code", withStatus("released", ""), ""},
      {"a next slot that is a number", with(acquired(), "did_next_slot_available_at", "5"), ""},
      {"a next slot that is no date-time", with(acquired(), "did_next_slot_available_at", R"("soon")"), ""},
      {"an answer that is a list", parseJson("[]"), kUnverified},
  };
  for (const Case& c : cases) {
    // The order is passed along with the body because an answer can be well formed and still
    // belong to another order. Unlike a journal entry, an answer that is a list gets the ordinary
    // unverified message.
    EXPECT_EQ(outcomeOf([&] { (void)NumberOrderResult::fromJson(c.body, order); }), c.outcome) << c.name;
  }
}

TEST(NumberOrderResult, readsTheNextSlotWithOrWithoutAZone) {
  const NumberOrderRequest order = make({});
  const NumberOrderResult zoned =
      NumberOrderResult::fromJson(with(withStatus("failed", "did_slot_cooldown"),
                                       "did_next_slot_available_at", R"("2025-03-02T00:00:00Z")"),
                                  order);
  EXPECT_EQ(zoned.didNextSlotAvailableAt(), utils::UtcInstant(sys_days(2025y / 3 / 2)));
  const NumberOrderResult local = NumberOrderResult::fromJson(
      with(withStatus("failed", ""), "did_next_slot_available_at", R"("2025-03-02T00:00:00")"), order);
  // The expected value comes from parseDateTime on the same text, so the test asks for agreement
  // with that parser and does not fix what a time without a zone means. start_before is stricter
  // and is refused when its zone is missing.
  EXPECT_EQ(local.didNextSlotAvailableAt(), utils::parseDateTime("2025-03-02T00:00:00"));
  // A hint that cannot be read is dropped, and the order it came with still counts as acquired.
  for (const char* unreadable : {"{}", R"("soon")", R"("")", R"("2025-13-40T99:00:00Z")"}) {
    // The candidates are an object, a word, an empty text and a date with month 13 and day 40, so
    // both a wrong type and a wrong value are covered.
    const NumberOrderResult ignored =
        NumberOrderResult::fromJson(with(acquired(), "did_next_slot_available_at", unreadable), order);
    EXPECT_EQ(ignored.didNextSlotAvailableAt(), std::nullopt) << unreadable;
    EXPECT_TRUE(ignored.isAcquired()) << unreadable;
  }
}

TEST(NumberOrderResult, knowsWhichOrdersAreSettled) {
  struct Case {
    std::string status;
    std::string code;
    bool acquired;
    bool terminal;
  };
  // An order is acquired only when the code is empty as well. With number_projection_pending it is
  // neither acquired nor terminal, so code that looks at the status text alone would take it as
  // settled too early. Releasing already counts as terminal, just like released.
  const std::vector<Case> cases{
      {"pending", "order_preparing", false, false},
      {"pending", "provider_reconciliation_required", false, false},
      {"acquired", "", true, true},
      {"acquired", "number_projection_pending", false, false},
      {"failed", "provider_failed", false, true},
      {"cancelled", "", false, true},
      {"releasing", "", false, true},
      {"released", "", false, true},
  };
  const NumberOrderRequest order = make({});
  for (const Case& c : cases) {
    const NumberOrderResult result = NumberOrderResult::fromJson(withStatus(c.status, c.code), order);
    EXPECT_EQ(result.isAcquired(), c.acquired) << c.status << " " << c.code;
    EXPECT_EQ(result.isTerminal(), c.terminal) << c.status << " " << c.code;
  }
}

TEST(NumberOrderResult, writesWhatItReadsBack) {
  const NumberOrderRequest order = make({});
  // The half second sends a fraction through the round trip; if it were kept on reading but
  // dropped on writing, the two results would differ.
  const NumberOrderResult result =
      NumberOrderResult::fromJson(with(withStatus("failed", "did_slot_cooldown"),
                                       "did_next_slot_available_at", R"("2025-03-02T00:00:00.5Z")"),
                                  order);
  nlohmann::json written = result.toJson();
  // fromJson refuses a body without a replay flag, so one is set before reading back. The first
  // body said false and this one says true, yet the results must be equal, so the flag has no part
  // in the comparison.
  written["replayed"] = true;
  EXPECT_EQ(NumberOrderResult::fromJson(written, order), result);
}

// The keys were computed apart from this code: SHA-256 (Python's hashlib) of the compact JSON array
// (json.dumps with separators (",", ":") and the characters unescaped).
TEST(JournalKey, IsTheHexSha256OfTheEnvironmentAccountAndScope) {
  struct Case {
    std::string apiBaseUrl;
    std::string userId;
    std::optional<std::string> scope;
    std::string key;
  };
  const std::vector<Case> cases{
      {"https://api.velmora.app/api/v1", "U-1", std::nullopt,
       "e40615978ff3ba05b4e990ddc1039fd414602ff0b767ae4dab7cdfdb27e2e4ee"},
      {"https://api.velmora.app/api/v1", "U-1", "DE",
       "444ea8e00ed17dda3a4d98ae90af7b45d27264ad333cd1bcaaabd597b791d0d1"},
      {"http://127.0.0.1:4010/api/v1", "user_42", "pack-credit-100",
       "1b1c9e0f6c2ae5a65b2edf430e873505394960c51a56b6c337bb25ed286d66b0"},
      {"https://api.velmora.app/api/v1", "\u00dcn\u00efcode", std::nullopt,
       "70594473dcc442c5a4d6a2899dc260d1fd047c26077e38933cf1a1208c42ad4d"},
  };
  for (const Case& one : cases) {
    // The scope is dereferenced only when there is one. The view points into the string held by
    // the table row, which outlives the call.
    const std::optional<std::string_view> scope =
        one.scope ? std::optional<std::string_view>(*one.scope) : std::nullopt;
    EXPECT_EQ(journal_fields::journalKey(one.apiBaseUrl, one.userId, scope), one.key) << one.userId;
  }
  // Another environment or account never shares a key.
  EXPECT_NE(journal_fields::journalKey("https://api.velmora.app/api/v1", "U-1"),
            journal_fields::journalKey("https://staging.velmora.app/api/v1", "U-1"));
}

}  // namespace
}  // namespace velmora::testing
