/*
 * Sends each request through ApiClient as a coroutine and hands the decoded answer to a record
 * reader; the helpers ahead of them judge an SMS quote and append optional query parameters.
 * Arguments, the ApiClient pointer included, are taken by value, so the coroutine frame keeps them
 * alive across the awaits. The functions share no state and may run side by side. What a request
 * or a reader throws reaches the awaiting caller, except in getRate, which turns it into an empty
 * result.
 */
#include "clientcore/features/phone/api/phone_requests.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/task.h"

namespace velmora::phone {

namespace http = engine::http;

namespace {

// -1, 0 or 1 as `a` is below, equal to or above `b`; both are JSON integers of either signedness.
int compareIntegers(const nlohmann::json& a, const nlohmann::json& b) {
  // An unsigned number is ruled out before the signed read, because a value above the int64
  // maximum, such as 2^63, would come out negative when read as int64.
  const auto negative = [](const nlohmann::json& n) {
    return !n.is_number_unsigned() && n.get<std::int64_t>() < 0;
  };
  // With different signs the sign alone decides: for -1 and 5 the result is -1, for 5 and -1 it is
  // 1. Past this line both values are negative or neither is, so one integer type can hold both.
  if (negative(a) != negative(b)) return negative(a) ? -1 : 1;
  if (negative(a)) {
    const std::int64_t x = a.get<std::int64_t>();
    const std::int64_t y = b.get<std::int64_t>();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Neither value is negative here, so uint64 holds both whichever way the JSON stored them, even
  // above the int64 maximum.
  const std::uint64_t x = a.get<std::uint64_t>();
  const std::uint64_t y = b.get<std::uint64_t>();
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A missing or null "code" and an empty text mean no refusal. Any other value counts as one, even
// a number, so a code of an unexpected type is not mistaken for a price.
bool isRefusal(const nlohmann::json& answer) {
  const auto code = answer.find("code");
  if (code == answer.end() || code->is_null()) return false;
  return !(code->is_string() && code->get_ref<const std::string&>().empty());
}

// Whether an answer that is not a refusal is a quote the user may be shown: for "sms", with whole credit
// amounts that cover the minimum, a price version, and an expiry still ahead.
bool isConfirmedQuote(const nlohmann::json& quote) {
  // The type of the expiry is judged before anything else, so a number here throws even when
  // "service" is wrong too. A missing or null expiry passes this check and makes the function
  // return false further down.
  const auto expires = quote.find("expires_at");
  if (expires != quote.end() && !expires->is_null() && !expires->is_string())
    throw JsonTypeError("a JSON text");
  // Returns a pointer into `quote`, null when the member is absent. A member that is present with
  // a JSON null gives a non-null pointer, so the type checks below have to turn it down.
  const auto member = [&quote](const char* name) -> const nlohmann::json* {
    const auto found = quote.find(name);
    return found == quote.end() ? nullptr : &*found;
  };
  const nlohmann::json* service = member("service");
  const nlohmann::json* estimated = member("estimated_credits");
  const nlohmann::json* minimum = member("minimum_required_credits");
  const nlohmann::json* priceVersion = member("price_version");
  if (!service || *service != "sms") return false;
  // is_number_integer rejects 3.0 as well as "3". It also establishes what compareIntegers needs,
  // since that function reads both values as integers unchecked.
  if (!estimated || !estimated->is_number_integer() || !minimum || !minimum->is_number_integer())
    return false;
  if (!priceVersion || !priceVersion->is_string() || priceVersion->get_ref<const std::string&>().empty()) {
    return false;
  }
  if (expires == quote.end() || !expires->is_string()) return false;
  const std::optional<utils::UtcInstant> expiry = utils::parseDateTime(expires->get<std::string>());
  // A text that does not parse as a date counts like one that has passed, and so does an expiry
  // equal to the present moment.
  if (!expiry || *expiry <= std::chrono::system_clock::now()) return false;
  // Equal amounts are enough: 5 against a minimum of 5 passes, 4 against 5 does not.
  return compareIntegers(*estimated, *minimum) >= 0;
}

// Without a value the parameter is left out altogether. A value that is present but empty is still
// appended.
void addGiven(http::QueryParameters& query, std::string name, std::optional<std::string> value) {
  if (value) query.emplace_back(std::move(name), std::move(*value));
}

}  // namespace

engine::Task<engine::Page<CallHistoryItem, std::string>> getCallHistory(std::shared_ptr<ApiClient> api,
                                                                        std::optional<std::string> cursor,
                                                                        WallClock clock) {
  http::QueryParameters query{{"limit", "30"}};
  addGiven(query, "cursor", std::move(cursor));
  engine::Task<http::HttpResponse> request = api->get("/me/call-history", std::move(query));
  http::HttpResponse response = co_await std::move(request);
  // The capture calls clock() once, after the response is in, so the reader works with one moment
  // for the page.
  engine::Task<engine::Page<CallHistoryItem, std::string>> reading = readPageAnswer(
      std::move(response), PageShape::object,
      [now = clock()](const nlohmann::json& answer) { return callHistoryPageFromJson(answer, now); });
  co_return co_await std::move(reading);
}

engine::Task<std::optional<double>> getRate(std::shared_ptr<ApiClient> api, std::string destination,
                                            std::optional<std::string> source) {
  // A cancelled chain is let through: nobody waits for its answer.
  const engine::CancelToken chain = co_await engine::currentCancelToken();
  http::QueryParameters query{{"destination", std::move(destination)}};
  addGiven(query, "source", std::move(source));
  try {
    engine::Task<http::HttpResponse> request = api->get("/rate", std::move(query));
    const http::HttpResponse response = co_await std::move(request);
    const nlohmann::json& body = response.json();
    // An answer of an unexpected shape ends like a missing rate, not as an error. The same holds
    // for "credits" that is absent or not a number; a whole number such as 2 is accepted and
    // returned as 2.0.
    if (!response.isJson() || !body.is_object()) co_return std::nullopt;
    const auto credits = body.find("credits");
    if (credits == body.end() || !credits->is_number()) co_return std::nullopt;
    co_return credits->get<double>();
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the token has to be fetched before the try.
    // Any failure on a chain that is not cancelled falls through to the empty result.
    if (chain.isCancelled()) throw;
  }
  co_return std::nullopt;
}

engine::Task<void> setPrimaryNumber(std::shared_ptr<ApiClient> api, std::string phone) {
  engine::Task<http::HttpResponse> request =
      api->put("/me/numbers/" + ApiClient::segment(phone) + "/primary");
  co_await std::move(request);
}

engine::Task<std::vector<SMSConversation>> getSMSConversations(std::shared_ptr<ApiClient> api,
                                                               WallClock clock) {
  engine::Task<http::HttpResponse> request = api->get("/me/sms");
  const http::HttpResponse response = co_await std::move(request);
  co_return smsConversationsFromJson(ApiClient::object(response), clock());
}

engine::Task<SMSMessagesPage> getSMSMessages(std::shared_ptr<ApiClient> api, std::string peer,
                                             std::optional<std::string> cursor, WallClock clock) {
  http::QueryParameters query{{"limit", "50"}};
  addGiven(query, "cursor", std::move(cursor));
  engine::Task<http::HttpResponse> request =
      api->get("/me/sms/" + ApiClient::segment(peer), std::move(query));
  http::HttpResponse response = co_await std::move(request);
  engine::Task<SMSMessagesPage> reading = readPageAnswer(
      std::move(response), PageShape::object,
      [now = clock()](const nlohmann::json& answer) { return smsMessagesPageFromJson(answer, now); });
  co_return co_await std::move(reading);
}

engine::Task<SMSReceipt> sendSMS(std::shared_ptr<ApiClient> api, std::string message, std::string from,
                                 std::optional<std::string> requestId, std::string to) {
  // The view points into `requestId`, which lives in the coroutine frame, so it stays valid while
  // the options are built.
  http::HttpOptions options =
      requestId ? fundedRequestOptions(std::string_view(*requestId)) : fundedRequestOptions();
  nlohmann::json body = nlohmann::json::object();
  // The texts are plain strings in another order than the JSON members, so a swap still compiles:
  // `message` belongs under "body".
  body["to"] = std::move(to);
  body["body"] = std::move(message);
  body["from"] = std::move(from);
  engine::Task<http::HttpResponse> request =
      api->send("POST", "/me/sms", std::move(body), std::move(options));
  const http::HttpResponse response = co_await std::move(request);
  co_return SMSReceipt::fromJson(ApiClient::object(response));
}

engine::Task<SMSQuote> getSMSQuote(std::shared_ptr<ApiClient> api, std::string from, std::string text,
                                   std::string to) {
  http::HttpOptions options;
  // Only these two statuses pass; a 201 is turned down just as a 500 is.
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  nlohmann::json body = nlohmann::json::object();
  body["service"] = "sms";
  body["from"] = std::move(from);
  body["to"] = std::move(to);
  body["text"] = std::move(text);
  engine::Task<http::HttpResponse> request =
      api->send("POST", "/me/billing/quote", std::move(body), std::move(options));
  const http::HttpResponse response = co_await std::move(request);
  const nlohmann::json answer = ApiClient::object(response);
  // The refusal test comes first because a refusal need not carry a price or an expiry and would
  // fail the quote checks. An answer with neither a code nor a valid quote stops here, before it
  // can become a record.
  if (!isRefusal(answer) && !isConfirmedQuote(answer)) throw FormatError("Unconfirmed SMS quote");
  co_return SMSQuote::fromJson(answer);
}

engine::Task<SMSReceipt> getSMSRequestResult(std::shared_ptr<ApiClient> api, std::string requestId) {
  engine::Task<http::HttpResponse> request = api->get("/me/sms/requests/" + ApiClient::segment(requestId));
  const http::HttpResponse response = co_await std::move(request);
  co_return SMSReceipt::fromJson(ApiClient::object(response));
}

}  // namespace velmora::phone
