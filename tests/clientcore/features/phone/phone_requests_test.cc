// The phone tab's own requests against the fake service through the real ApiClient: the call history, the
// rate of a dialled number, the primary number, and the text messages with their price and receipts. What
// each sends (method, the URL as it left the client, body, headers), the record it reads from the answer,
// and the answers it refuses.

#include "clientcore/features/phone/api/phone_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

// Checks the phone tab's request functions in both directions: the method, URL, body and headers
// that leave the client, and the record or error that comes back. Small coroutines turn each typed
// answer into JSON, so that one table can hold requests with different result types. Tables of
// good answers compare that JSON, while tables of bad ones compare the error's type and message.
// The rate is tested apart because it turns failures into an empty result, and the send because it
// makes or checks its own idempotency key.
const utils::UtcInstant kNow{std::chrono::seconds(1'800'000'000)};
// A clock that stands still at 1,800,000,000 seconds after the epoch, in January 2027, for the
// readers that take the time as an argument. The quote request takes no clock, which is why its
// test data uses expiries as far off as 2000 and 2099.
WallClock fixedClock() {
  return [] { return kNow; };
}

// A quote that passes every check: the estimate of 4 covers the minimum of 3, both are integers,
// the price version is not empty and the expiry lies far ahead. The refused quotes are made by
// changing this one, so it must stay acceptable or their rows would fail for the wrong reason.
const json kQuote{{"service", "sms"},
                  {"estimated_credits", 4},
                  {"minimum_required_credits", 3},
                  {"price_version", "2025-01"},
                  {"expires_at", "2099-01-01T00:00:00Z"}};

json quoteWith(const std::string& member, json value) {
  // Works on a copy, leaving the shared quote as it was for the next row.
  json quote = kQuote;
  quote[member] = std::move(value);
  return quote;
}

// An empty optional becomes JSON null, so a row expecting no further page or no refusal writes
// nullptr.
json nextOf(const std::optional<std::string>& cursor) { return cursor ? json(*cursor) : json(); }

// The records as the rows compare them.
Task<json> historyOf(Task<engine::Page<phone::CallHistoryItem, std::string>> reading) {
  const engine::Page<phone::CallHistoryItem, std::string> page = co_await std::move(reading);
  json ids = json::array();
  // Id and status are joined into one text, such as "s1 missed", which lets a row check both in a
  // flat list.
  for (const phone::CallHistoryItem& one : page.items) ids.push_back(one.callSessionId + " " + one.status);
  co_return json{{"calls", ids}, {"next", nextOf(page.next)}};
}

// The task is taken by value, as in the other helpers here, so it lives in this coroutine's frame
// for as long as it is awaited.
Task<json> threadsOf(Task<std::vector<phone::SMSConversation>> reading) {
  json phones = json::array();
  for (const phone::SMSConversation& one : co_await std::move(reading))
    phones.push_back(one.phone + " " + std::to_string(one.unreadCount));
  co_return phones;
}

Task<json> messagesOf(Task<phone::SMSMessagesPage> reading) {
  const phone::SMSMessagesPage page = co_await std::move(reading);
  json ids = json::array();
  // The order is kept as read, since the order of messages is part of what the rows check.
  for (const phone::SMSMessage& one : page.messages) ids.push_back(one.messageId);
  co_return json{{"messages", ids}, {"next", nextOf(page.nextCursor)}};
}

// Absent members are left out instead of written as null, so a receipt with nothing readable
// compares equal to an empty object. A member added to the receipt needs its own line here, or the
// tests will not see it.
json receiptJson(const phone::SMSReceipt& receipt) {
  json out = json::object();
  // Generic because the receipt's members are optionals of both texts and numbers.
  const auto put = [&out](const char* key, const auto& value) {
    if (value) out[key] = *value;
  };
  put("message_id", receipt.messageId);
  put("request_id", receipt.requestId);
  put("reservation_id", receipt.reservationId);
  put("from", receipt.from);
  put("to", receipt.to);
  put("status", receipt.status);
  put("billing_status", receipt.billingStatus);
  put("reserved_credits", receipt.reservedCredits);
  put("maximum_charge_credits", receipt.maximumChargeCredits);
  put("credits_charged", receipt.creditsCharged);
  return out;
}

Task<json> receiptOf(Task<phone::SMSReceipt> reading) { co_return receiptJson(co_await std::move(reading)); }

Task<json> quoteOf(Task<phone::SMSQuote> reading) {
  const phone::SMSQuote quote = co_await std::move(reading);
  // A refusal arrives as a value in the quote, not as an exception, so credits and refusal are
  // compared together.
  co_return json{{"credits", quote.credits}, {"refusal", nextOf(quote.refusal)}};
}

class PhoneRequestsTest : public EndpointTest {};

// In each row the route is the decoded path on which the fake service listens and the URL is the
// encoded form that was sent. "+15551234567" is therefore plain in one and "%2B15551234567" in the
// other.
TEST_F(PhoneRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  // These are the records as the service writes them; the rows' results hold what is left after
  // reading and flattening.
  const json call{{"call_session_id", "s1"}, {"status", "missed"}, {"created_at", "2025-01-02T03:04:05Z"}};
  const json thread{{"phone", "+4930123"}, {"last_message", "Hi"}, {"unread_count", 2}};
  const EndpointCase rows[] = {
      {.name = "getCallHistory, first page",
       .call =
           [](ApiClient& api) {
             // Without a cursor the parameter is left off the URL altogether. In the next row the
             // service's empty next cursor is read as no further page, the same as a missing one.
             return historyOf(phone::getCallHistory(unowned(api), std::nullopt, fixedClock()));
           },
       .method = "GET",
       .route = "/me/call-history",
       .url = "/me/call-history?limit=30",
       .reply = {{"items", json::array({call})}, {"nextCursor", "n2"}},
       .result = {{"calls", {"s1 missed"}}, {"next", "n2"}}},
      {.name = "getCallHistory with a cursor",
       .call =
           [](ApiClient& api) { return historyOf(phone::getCallHistory(unowned(api), "n2", fixedClock())); },
       .method = "GET",
       .route = "/me/call-history",
       .url = "/me/call-history?limit=30&cursor=n2",
       .reply = {{"items", json::array()}, {"nextCursor", ""}},
       .result = {{"calls", json::array()}, {"next", nullptr}}},
      {.name = "setPrimaryNumber encodes the plus sign and sends no body",
       .call = [](ApiClient& api) { return noResult(phone::setPrimaryNumber(unowned(api), "+15551234567")); },
       .method = "PUT",
       .route = "/me/numbers/+15551234567/primary",
       .url = "/me/numbers/%2B15551234567/primary",
       .reply = {{"ok", true}}},
      {.name = "getSMSConversations",
       .call =
           [](ApiClient& api) { return threadsOf(phone::getSMSConversations(unowned(api), fixedClock())); },
       .method = "GET",
       .route = "/me/sms",
       .url = "/me/sms",
       .reply = {{"conversations", json::array({thread})}},
       .result = {"+4930123 2"}},
      {.name = "getSMSMessages encodes the peer as one segment",
       .call =
           [](ApiClient& api) {
             // The service lists m2 before m1 and the result has m1 before m2: the reader turns
             // the page round. The cursor is passed through unchanged.
             return messagesOf(phone::getSMSMessages(unowned(api), "+4930123", "m9", fixedClock()));
           },
       .method = "GET",
       .route = "/me/sms/+4930123",
       .url = "/me/sms/%2B4930123?limit=50&cursor=m9",
       .reply = {{"messages", json::array({{{"message_id", "m2"}}, {{"message_id", "m1"}}})},
                 {"next_cursor", "m8"}},
       .result = {{"messages", {"m1", "m2"}}, {"next", "m8"}}},
      {.name = "getSMSMessages without a cursor",
       .call =
           [](ApiClient& api) {
             // The answer has no next_cursor member at all, which reads as the end of the thread.
             return messagesOf(phone::getSMSMessages(unowned(api), "+4930123", std::nullopt, fixedClock()));
           },
       .method = "GET",
       .route = "/me/sms/+4930123",
       .url = "/me/sms/%2B4930123?limit=50",
       .reply = {{"messages", json::array()}},
       .result = {{"messages", json::array()}, {"next", nullptr}}},
      {.name = "sendSMS carries the request id as the idempotency key",
       .call =
           [](ApiClient& api) {
             // Mind the argument order: text, sender, request id, recipient. The id travels in the
             // header and not in the body.
             return receiptOf(phone::sendSMS(unowned(api), "Hello", "+4930111", "req-1", "+4930222"));
           },
       .method = "POST",
       .route = "/me/sms",
       .url = "/me/sms",
       .reply = {{"message_id", "M-1"}, {"request_id", "req-1"}, {"status", "sent"}},
       .body = json{{"to", "+4930222"}, {"body", "Hello"}, {"from", "+4930111"}},
       .headers = {{"Idempotency-Key", "req-1"}},
       .result = {{"message_id", "M-1"}, {"request_id", "req-1"}, {"status", "sent"}}},
      {.name = "getSMSQuote",
       .call =
           [](ApiClient& api) {
             // Here the sender comes first, then the text, then the recipient. The later rows with
             // "a", "b" and "c" show it too: "b" ends up as the text and "c" as the recipient.
             return quoteOf(phone::getSMSQuote(unowned(api), "+4930111", "Hi", "+4930222"));
           },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .reply = kQuote,
       .body = json{{"service", "sms"}, {"from", "+4930111"}, {"to", "+4930222"}, {"text", "Hi"}},
       .result = {{"credits", 4}, {"refusal", nullptr}}},
      {.name = "getSMSQuote with an empty code is a quote",
       .call = [](ApiClient& api) { return quoteOf(phone::getSMSQuote(unowned(api), "a", "b", "c")); },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .reply = quoteWith("code", ""),
       .body = json{{"service", "sms"}, {"from", "a"}, {"to", "c"}, {"text", "b"}},
       .result = {{"credits", 4}, {"refusal", nullptr}}},
      {.name = "getSMSQuote returns a 402 refusal instead of failing",
       .call = [](ApiClient& api) { return quoteOf(phone::getSMSQuote(unowned(api), "a", "b", "c")); },
       .method = "POST",
       .route = "/me/billing/quote",
       .url = "/me/billing/quote",
       .answer = replyJson({{"code", "insufficient_credits"}, {"error", "Top up"}, {"limit", 3}}, 402),
       .body = json{{"service", "sms"}, {"from", "a"}, {"to", "c"}, {"text", "b"}},
       .result = {{"credits", 0}, {"refusal", "insufficient_credits"}}},
      {.name = "getSMSRequestResult encodes the request id",
       .call = [](ApiClient& api) { return receiptOf(phone::getSMSRequestResult(unowned(api), "r 1")); },
       .method = "GET",
       .route = "/me/sms/requests/r 1",
       .url = "/me/sms/requests/r%201",
       .reply = {{"status", "sent"}},
       .result = {{"status", "sent"}}},
  };
  // The rows share one sign-in and one client, and each names the answer it needs.
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E", and dots beside an encoded "/" stay inside their segment.
TEST_F(PhoneRequestsTest, ADotDotNumberLeavesTheClientAsData) {
  signIn();
  // Left plain, a ".." segment is removed together with the segment before it when a URL is
  // normalised, so "/me/numbers/../primary" would turn into "/me/primary". With the slash of
  // "../add" encoded, the dots are only part of a longer segment and need no encoding of their
  // own.
  const SentUrlCase cases[] = {
      {"making .. the primary number",
       [](ApiClient& api) { return noResult(phone::setPrimaryNumber(unowned(api), "..")); },
       "/me/numbers/%2E%2E/primary"},
      {"making ../add the primary number",
       [](ApiClient& api) { return noResult(phone::setPrimaryNumber(unowned(api), "../add")); },
       "/me/numbers/..%2Fadd/primary"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

TEST_F(PhoneRequestsTest, AQuoteThatIsNotCurrentAndConsistentIsRefused) {
  signIn();
  struct Case {
    std::string name;
    json answer;
  };
  // Removing the member is a different case from setting it to null or to an empty text, so the
  // table has rows for each kind.
  json withoutPrice = kQuote;
  withoutPrice.erase("price_version");
  json withoutEstimate = kQuote;
  withoutEstimate.erase("estimated_credits");
  // An estimate of 3 against a minimum of 4 contradicts itself, though both numbers are well
  // formed.
  json belowMinimum = quoteWith("estimated_credits", 3);
  belowMinimum["minimum_required_credits"] = 4;
  // The null code does not count as a refusal by the service, and the null expiry gives the same
  // error as an unreadable one.
  json nullCodeAndExpiry = quoteWith("code", nullptr);
  nullCodeAndExpiry["expires_at"] = nullptr;
  // The rows with 3.0 and 1.0 pass the comparison of estimate and minimum, 3.0 against 3 and 4
  // against 1.0, so what refuses them is the kind of number: JSON parsing keeps 3.0 as a real, and
  // credits must be integers.
  const std::vector<Case> cases{
      {"expired", quoteWith("expires_at", "2000-01-01T00:00:00Z")},
      {"estimate below the minimum", belowMinimum},
      {"no estimate", withoutEstimate},
      {"an estimate that is a text", quoteWith("estimated_credits", "4")},
      {"a real estimate", quoteWith("estimated_credits", 3.0)},
      {"a real minimum", quoteWith("minimum_required_credits", 1.0)},
      {"another service", quoteWith("service", "call")},
      {"no price version", withoutPrice},
      {"an empty price version", quoteWith("price_version", "")},
      {"an unreadable expiry", quoteWith("expires_at", "soon")},
      {"a null code and a null expiry", nullCodeAndExpiry},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row must end in the same error, whichever check refused it, so a caller cannot tell the
    // reasons apart by the message.
    EXPECT_EQ(messageIf<FormatError>(failureOf("POST", "/me/billing/quote", replyJson(row.answer),
                                               phone::getSMSQuote(api, "a", "b", "c"))),
              "Unconfirmed SMS quote");
  }
}

TEST_F(PhoneRequestsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  signIn();
  const EndpointCall quote = [](ApiClient& api) {
    return quoteOf(phone::getSMSQuote(unowned(api), "a", "b", "c"));
  };
  // An answer of the wrong outer shape is rejected before its members are read; even an array
  // holding one good quote is not unwrapped.
  const WrongAnswerCase cases[] = {
      {"a quote answered with an array", quote, "POST", "/me/billing/quote", replyJson(json::array({kQuote})),
       kNotAnObject},
      // An expiry that is present but not a text is a type error, not a refused quote.
      {"a quote with a number as its expiry", quote, "POST", "/me/billing/quote",
       replyJson(quoteWith("expires_at", 4102444800)), "The answer is not a JSON text"},
      {"the call history answered with an array",
       [](ApiClient& api) {
         return historyOf(phone::getCallHistory(unowned(api), std::nullopt, fixedClock()));
       },
       "GET", "/me/call-history", replyJson(json::array()), kNotAnObject},
      {"the threads answered with a text",
       [](ApiClient& api) { return threadsOf(phone::getSMSConversations(unowned(api), fixedClock())); },
       "GET", "/me/sms", replyRaw("threads", "text/plain"), kNotAnObject},
      {"a send answered with an array",
       [](ApiClient& api) { return receiptOf(phone::sendSMS(unowned(api), "a", "b", "r-1", "c")); }, "POST",
       "/me/sms", replyJson(json::array()), kNotAnObject},
  };
  // The error type matters as much as the text: these are type errors, while a quote refused for
  // its contents is a format error.
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

// The readers refuse a page, a thread list or a receipt with a member of another type, whole; an item of a
// list that does not read costs that item only (the page answers' test).
TEST_F(PhoneRequestsTest, AnAnswerWhoseMembersDoNotReadFailsWithItsReadersError) {
  signIn();
  // Each request is wrapped once with fixed arguments, since the rows below vary in the answer and
  // not in what is sent.
  const EndpointCall history = [](ApiClient& api) {
    return historyOf(phone::getCallHistory(unowned(api), std::nullopt, fixedClock()));
  };
  const EndpointCall threads = [](ApiClient& api) {
    return threadsOf(phone::getSMSConversations(unowned(api), fixedClock()));
  };
  const EndpointCall messages = [](ApiClient& api) {
    return messagesOf(phone::getSMSMessages(unowned(api), "+4930123", std::nullopt, fixedClock()));
  };
  const EndpointCall sent = [](ApiClient& api) {
    return receiptOf(phone::sendSMS(unowned(api), "a", "b", "r-1", "c"));
  };
  const EndpointCall checked = [](ApiClient& api) {
    return receiptOf(phone::getSMSRequestResult(unowned(api), "r-1"));
  };
  // Each message names the record and, where one member is to blame, that member. The
  // conversations row holds a single object where a list belongs. The charge of -1 has the right
  // type and is refused for its sign, while the reservation "3" is refused for being a text.
  const WrongAnswerCase cases[] = {
      {"history items that are no list", history, "GET", "/me/call-history", replyJson({{"items", "none"}}),
       "Invalid call history items"},
      {"thread conversations that are no list", threads, "GET", "/me/sms",
       replyJson({{"conversations", {{"phone", "+1"}}}}), "Invalid SMS conversations"},
      {"a page whose cursor is a number", messages, "GET", "/me/sms/+4930123",
       replyJson({{"messages", json::array()}, {"next_cursor", 2}}), "Invalid SMS messages next_cursor"},
      {"a send receipt whose message id is a number", sent, "POST", "/me/sms", replyJson({{"message_id", 7}}),
       "Invalid SMS receipt message_id"},
      {"a checked receipt with a negative charge", checked, "GET", "/me/sms/requests/r-1",
       replyJson({{"request_id", "r-1"}, {"credits_charged", -1}}), "Invalid SMS receipt credits_charged"},
      {"a checked receipt with its reservation as a text", checked, "GET", "/me/sms/requests/r-1",
       replyJson({{"request_id", "r-1"}, {"reserved_credits", "3"}}), "Invalid SMS receipt reserved_credits"},
  };
  // The body itself is an object in each row, so the failure comes from the record's reader as a
  // format error, unlike the type errors of the test before.
  for (const WrongAnswerCase& one : cases) expectFailure<FormatError>(one);
}

TEST(SMSReceiptTest, ReadsEveryMemberAndTakesNullsAndOtherStatusesAsAbsent) {
  const json full{{"message_id", "M-1"},
                  {"request_id", "r-1"},
                  {"reservation_id", "res-1"},
                  {"from", "+1"},
                  {"to", "+2"},
                  {"status", "delivered"},
                  {"billing_status", "settled"},
                  {"reserved_credits", 3},
                  {"maximum_charge_credits", 3},
                  {"credits_charged", 2},
                  {"code", "ok"}};
  json expected = full;
  // The receipt has no place for the code, so it is the one member of the full answer that does
  // not come back.
  expected.erase("code");
  EXPECT_EQ(receiptJson(phone::SMSReceipt::fromJson(full)), expected);
  // Nulls and unknown members are passed over, and a status that is not a text counts as absent.
  // That leniency belongs to the status: a numeric message id makes the whole receipt fail, as the
  // table above shows.
  const json sparse{{"message_id", nullptr}, {"status", 4}, {"credits_charged", nullptr}, {"other", true}};
  EXPECT_EQ(receiptJson(phone::SMSReceipt::fromJson(sparse)), json::object());
  try {
    (void)phone::SMSReceipt::fromJson(json::array());
    // Reached only if nothing was thrown; without it a reader that accepted the list would pass
    // the test.
    ADD_FAILURE() << "a list read as a receipt";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Invalid SMS receipt");
  }
}

TEST_F(PhoneRequestsTest, GetRateGivesTheNumberOrNothingAndNeverFails) {
  signIn();
  struct Case {
    std::string name;
    std::optional<std::string> source;
    std::string url;
    int status;
    json reply;
    std::optional<std::string> text;  // a body that is not JSON, instead of `reply`
    std::optional<double> rate;
  };
  // The number must be a JSON number under "credits": 0.5 and the integer 2 are taken, while the
  // text "0.5" is not converted. The last row has a usable number in its body, but the 500 rules
  // it out. An empty pair of braces in the text column means that the JSON reply is used.
  const Case cases[] = {
      {"a real number", std::nullopt, "/rate?destination=%2B4930123", 200, {{"credits", 0.5}}, {}, 0.5},
      {"an integer, from a source",
       "+1555",
       "/rate?destination=%2B4930123&source=%2B1555",
       200,
       {{"credits", 2}},
       {},
       2.0},
      {"a text that reads like a number",
       std::nullopt,
       "/rate?destination=%2B4930123",
       200,
       {{"credits", "0.5"}},
       {},
       std::nullopt},
      {"no credits member",
       std::nullopt,
       "/rate?destination=%2B4930123",
       200,
       {{"rate", 1}},
       {},
       std::nullopt},
      {"a null credits member",
       std::nullopt,
       "/rate?destination=%2B4930123",
       200,
       {{"credits", nullptr}},
       {},
       std::nullopt},
      {"a body that is not an object",
       std::nullopt,
       "/rate?destination=%2B4930123",
       200,
       json::array({0.5}),
       {},
       std::nullopt},
      {"an empty body", std::nullopt, "/rate?destination=%2B4930123", 200, nullptr, "", std::nullopt},
      {"a body that is not JSON", std::nullopt, "/rate?destination=%2B4930123", 200, nullptr, "credits=0.5",
       std::nullopt},
      {"a server error with a number",
       std::nullopt,
       "/rate?destination=%2B4930123",
       500,
       {{"credits", 0.5}},
       {},
       std::nullopt},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    // Cleared for each row, or the count of one request below would fail from the second row on.
    sent.clear();
    // Capturing the row by reference works because the request is made and answered within the
    // same turn of the loop.
    service.onGet("/api/v1/rate", [&one](const RecordedRequest&, FakeReply& reply) {
      if (one.text) {
        reply.body(*one.text).status(one.status);
      } else {
        reply.json(one.reply, one.status);
      }
    });
    std::optional<double> rate;
    // The assignment sits inside the macro so that a throw is reported as a failure of this row
    // and the value can still be compared afterwards.
    ASSERT_NO_THROW(rate = runUntilDone(phone::getRate(api, "+4930123", one.source)));
    EXPECT_EQ(rate, one.rate);
    // One request exactly, also for the 500: the failed ask is not repeated.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().url(), apiUrl(one.url));
  }
}

TEST_F(PhoneRequestsTest, GetRateWithoutATokenGivesNothing) {
  // The service would give a rate if asked, so an empty result cannot be blamed on its answer.
  service.onGet("/api/v1/rate", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"credits", 1}});
  });
  // Starts with a value, so that the empty result checked below has to come from the call.
  std::optional<double> rate = 1.0;
  ASSERT_NO_THROW(rate = runUntilDone(phone::getRate(api, "+4930123")));
  EXPECT_EQ(rate, std::nullopt);
  // There was no sign-in, and the lack of a token is noticed before anything leaves the client.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PhoneRequestsTest, SendSMSWithoutAnIdUsesAFreshKeyAndRefusesABadOneBeforeSending) {
  signIn();
  service.onPost("/api/v1/me/sms",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  // The same text and numbers are sent twice without an id. Both must reach the service as
  // separate messages, which takes a different key for each call.
  runUntilDone(phone::sendSMS(api, "a", "b", std::nullopt, "c"));
  runUntilDone(phone::sendSMS(api, "a", "b", std::nullopt, "c"));
  ASSERT_EQ(service.requests().size(), 2u);
  // A missing header becomes an empty text, which then fails the UUID check with a readable
  // message instead of an exception.
  const std::string first = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  EXPECT_TRUE(utils::isCanonicalUuidV4(first)) << first;
  EXPECT_NE(service.requests()[1].headers.get("Idempotency-Key"), first);

  // One id is 129 characters long, one is empty and two hold a space or a slash. The empty one is
  // not treated like an absent id: no fresh key is made for it.
  for (const std::string& bad :
       {std::string(129, 'a'), std::string(), std::string("a b"), std::string("a/b")}) {
    SCOPED_TRACE(bad);
    try {
      runUntilDone(phone::sendSMS(api, "a", "b", bad, "c"));
      ADD_FAILURE() << "sendSMS did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid request ID");
    }
  }
  // Still the two requests from the start, so each bad id was refused before anything was sent.
  EXPECT_EQ(service.requests().size(), 2u);
}

}  // namespace
}  // namespace velmora::testing
