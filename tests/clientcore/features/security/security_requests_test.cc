// The security feature's own request against the fake service through the real ApiClient: the recent
// security events, what the request asks for and the items read from the answer.

#include "clientcore/features/security/api/security_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::QueryParameters;
using nlohmann::json;

// The items as the rows compare them: each event's kind and the status of its alert, as "kind: status".
Task<json> activityOf(Task<std::vector<security::SecurityActivityItem>> reading) {
  // Starts as an array so that an empty reading compares equal to an empty JSON array and not to
  // null.
  json out = json::array();
  for (const security::SecurityActivityItem& one : co_await std::move(reading))
    out.push_back(one.eventType + ": " + one.status);
  co_return out;
}

json event(const std::string& kind, const std::string& status, const std::string& at) {
  return {{"event_type", kind}, {"status", status}, {"created_at", at}};
}

class SecurityRequestsTest : public EndpointTest {
 protected:
  // Signs in before each test body, so the requests are made for an account.
  SecurityRequestsTest() { signIn(); }
};

TEST_F(SecurityRequestsTest, TheRecentActivityAsksForFiftySecurityEventsAndReadsThem) {
  // In the first row the bare string "odd" is dropped and its neighbours keep their order. In the
  // second the events are 30 s apart and the later one in the list wins, because its alert was
  // skipped while the other was sent. The last row has no "items", which reads as an empty list
  // and not as an error. Only the first row states the query as parameters; the full address in
  // each row covers it as well.
  const EndpointCase rows[] = {
      {.name = "the events in the order received, an element that is no object skipped",
       .call = [](ApiClient& api) { return activityOf(security::recentSecurityActivity(unowned(api))); },
       .method = "GET",
       .route = "/me/notifications/recent",
       .url = "/me/notifications/recent?limit=50&category=security",
       .query = QueryParameters{{"limit", "50"}, {"category", "security"}},
       .reply = {{"items",
                  {event("password_changed", "sent", "2031-01-05T10:00:00Z"), "odd",
                   event("new_device_login", "failed", "2031-01-04T10:00:00Z")}}},
       .result = {"password_changed: sent", "new_device_login: failed"}},
      {.name = "both sides of one e-mail change fold into one row",
       .call = [](ApiClient& api) { return activityOf(security::recentSecurityActivity(unowned(api))); },
       .method = "GET",
       .route = "/me/notifications/recent",
       .url = "/me/notifications/recent?limit=50&category=security",
       .reply = {{"items",
                  {event("email_address_changed_old", "sent", "2031-01-05T10:00:30Z"),
                   event("email_address_changed_new", "skipped_no_email", "2031-01-05T10:00:00Z")}}},
       .result = json::array({"email_address_changed_new: skipped_no_email"})},
      {.name = "no items member",
       .call = [](ApiClient& api) { return activityOf(security::recentSecurityActivity(unowned(api))); },
       .method = "GET",
       .route = "/me/notifications/recent",
       .url = "/me/notifications/recent?limit=50&category=security",
       .reply = {{"notifications", json::array()}},
       .result = json::array()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// Separates three failures: a top-level array is a JsonTypeError, "items" of the wrong type fails
// while being read, and a 404 comes through as an HttpError with its status.
TEST_F(SecurityRequestsTest, AnAnswerOfAnotherTypeIsRefused) {
  expectFailure<JsonTypeError>(
      {"an array where the object belongs",
       [](ApiClient& api) { return activityOf(security::recentSecurityActivity(unowned(api))); }, "GET",
       "/me/notifications/recent", replyJson(json::array()), kNotAnObject});
  // Checks only that reading fails, not with which type.
  EXPECT_NE(failureOf("GET", "/me/notifications/recent", replyJson({{"items", "none"}}),
                      activityOf(security::recentSecurityActivity(api))),
            nullptr);
  const std::optional<engine::http::HttpError> refused =
      httpErrorOf("GET", "/me/notifications/recent", replyJson({{"error", "gone"}}, 404),
                  activityOf(security::recentSecurityActivity(api)));
  // Must stop the test here, since the next line dereferences the optional.
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->statusCode(), 404);
}

}  // namespace
}  // namespace velmora::testing
