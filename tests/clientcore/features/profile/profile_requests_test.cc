// The profile's own requests against the fake service through the real ApiClient: the usage history's pages,
// the picture, the daily security code and the custom password, what each sends, what the history reads and
// the answers refused.

#include "clientcore/features/profile/api/profile_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

// Signs in while the fixture is being built, so a test body starts with a session in place. The
// tests are mostly tables: an accepted call goes to expectCase with its route, URL, reply and
// result, a refused one to expectFailure with the wrong answer and the message it must raise.
class ProfileRequestsTest : public EndpointTest {
 protected:
  ProfileRequestsTest() { signIn(); }
};

// The page as the rows compare it: the rows' keys and the next cursor.
Task<json> historyOf(Task<profile::HistoryPage> reading) {
  // The task comes in by value, so this coroutine's frame owns it until the await moves it on.
  const profile::HistoryPage page = co_await std::move(reading);
  json keys = json::array();
  for (const profile::HistoryRow& row : page.items) keys.push_back(row.key);
  // A page without a next cursor gives JSON null here. Replies with "nextCursor" as "" and as null
  // therefore share the expected result {"next": null}, while "n2" stays the text "n2".
  co_return json{{"keys", keys}, {"next", page.next ? json(*page.next) : json()}};
}

TEST_F(ProfileRequestsTest, TheUsageHistoryAsksForItsPageAndReadsItsRows) {
  // The three URLs fix the query's shape: limit=20 comes first, then the cursor, then the type.
  // std::nullopt leaves a parameter out, whereas an empty text is a given value and is sent as
  // "type=".
  const EndpointCase rows[] = {
      {.name = "getHistory, first page",
       .call =
           [](ApiClient& api) {
             return historyOf(profile::getHistory(unowned(api), std::nullopt, std::nullopt));
           },
       .method = "GET",
       .route = "/me/history",
       .url = "/me/history?limit=20",
       .reply = {{"items", json::array({{{"sk", "e1"}}, {{"sk", "e2"}}})}, {"nextCursor", "n2"}},
       .result = {{"keys", {"e1", "e2"}}, {"next", "n2"}}},
      {.name = "getHistory with a cursor and a type",
       .call = [](ApiClient& api) { return historyOf(profile::getHistory(unowned(api), "n2", "sms")); },
       .method = "GET",
       .route = "/me/history",
       .url = "/me/history?limit=20&cursor=n2&type=sms",
       .reply = {{"items", json::array()}, {"nextCursor", ""}},
       .result = {{"keys", json::array()}, {"next", nullptr}}},
      {.name = "getHistory sends a given empty type too",
       .call = [](ApiClient& api) { return historyOf(profile::getHistory(unowned(api), std::nullopt, "")); },
       .method = "GET",
       .route = "/me/history",
       .url = "/me/history?limit=20&type=",
       .reply = {{"items", json::array()}, {"nextCursor", nullptr}},
       .result = {{"keys", json::array()}, {"next", nullptr}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A page without its rows, with rows of another type or a cursor that is no text is refused whole.
TEST_F(ProfileRequestsTest, AHistoryPageThatDoesNotReadIsRefused) {
  // One call serves all the cases below, because only the service's answer differs between them.
  const EndpointCall history = [](ApiClient& api) {
    return historyOf(profile::getHistory(unowned(api), std::nullopt, std::nullopt));
  };
  // The first answer fails as a whole, since it is no object. The others are objects and fail at
  // one field, so their messages name "items" or "nextCursor".
  const WrongAnswerCase cases[] = {
      {"an array", history, "GET", "/me/history", replyJson(json::array()), kNotAnObject},
      {"no items", history, "GET", "/me/history", replyJson({{"nextCursor", "n2"}}),
       "The answer is not \"items\" as a list"},
      {"items that are an object", history, "GET", "/me/history", replyJson({{"items", {{"sk", "e1"}}}}),
       "The answer is not \"items\" as a list"},
      // A row that does not read costs that row only (PageAnswersTest's table).
      {"a cursor that is a number", history, "GET", "/me/history",
       replyJson({{"items", json::array()}, {"nextCursor", 2}}),
       "The answer is not \"nextCursor\" as a text or null"},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

TEST_F(ProfileRequestsTest, EachWriteSendsItsRouteAndBody) {
  // A row without .body is a request that sends none. The picture's removal passes although the
  // answer is a bare text, so its caller must not rely on the answer being an object; the other
  // rows are answered with objects.
  const EndpointCase rows[] = {
      {.name = "the picture's removal ignores the answer",
       .call = [](ApiClient& api) { return noResult(profile::deleteAvatar(unowned(api))); },
       .method = "DELETE",
       .route = "/me/profile/avatar",
       .url = "/me/profile/avatar",
       .reply = "not an object"},
      {.name = "the daily code's secret",
       .call = [](ApiClient& api) { return noResult(profile::setupDailyCode(unowned(api), "4711")); },
       .method = "POST",
       .route = "/me/daily-code",
       .url = "/me/daily-code",
       .reply = {{"status", "active"}},
       .body = json{{"secret", "4711"}}},
      {.name = "a custom password with its days",
       .call =
           [](ApiClient& api) {
             // The call takes the days before the password, while the body names both: 30 becomes
             // "expiration_days". Zero days, in the next row, is sent as the number 0 and not left
             // out.
             return noResult(profile::setCustomPassword(unowned(api), 30, "correct horse"));
           },
       .method = "POST",
       .route = "/me/custom-password",
       .url = "/me/custom-password",
       .reply = {{"expires_at", "2026-01-01T00:00:00Z"}},
       .body = json{{"password", "correct horse"}, {"expiration_days", 30}}},
      {.name = "a custom password that never expires",
       .call = [](ApiClient& api) { return noResult(profile::setCustomPassword(unowned(api), 0, "p")); },
       .method = "POST",
       .route = "/me/custom-password",
       .url = "/me/custom-password",
       .reply = json::object(),
       .body = json{{"password", "p"}, {"expiration_days", 0}}},
      {.name = "the custom password's removal sends no body",
       .call = [](ApiClient& api) { return noResult(profile::deleteCustomPassword(unowned(api))); },
       .method = "DELETE",
       .route = "/me/custom-password",
       .url = "/me/custom-password",
       .reply = {{"deleted", true}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(ProfileRequestsTest, ThePictureGoesAsTheFileField) {
  // The length 11 is given because the ninth byte is a NUL: a string made from the literal alone
  // would end after the eight signature bytes. The file name holds a space, so the upload is tried
  // with a name that is not one plain word.
  expectUpload("/me/profile/avatar", makeTempDir("avatar") + "/me photo.png",
               std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11),
               [](ApiClient& api, std::string path) -> Task<json> {
                 // The path is moved on into the upload, which yields no value of its own.
                 Task<void> uploading = profile::uploadAvatar(unowned(api), std::move(path));
                 co_await std::move(uploading);
                 // The JSON is made here because the upload returns nothing; reaching this line
                 // means that the upload ended without throwing.
                 co_return json{{"avatar_url", "https://cdn/a.png"}};
               },
               {{"avatar_url", "https://cdn/a.png"}});
}

TEST_F(ProfileRequestsTest, AnAnswerOfAnotherTypeIsRefused) {
  // Unlike the picture's removal, these three requests want an object even though their callers
  // get no result: a text, an array and an empty answer all end in the same error.
  const WrongAnswerCase cases[] = {
      {"the daily code answered with a text",
       [](ApiClient& api) { return noResult(profile::setupDailyCode(unowned(api), "1")); }, "POST",
       "/me/daily-code", replyJson("active"), kNotAnObject},
      {"a custom password answered with an array",
       [](ApiClient& api) { return noResult(profile::setCustomPassword(unowned(api), 1, "p")); }, "POST",
       "/me/custom-password", replyJson(json::array()), kNotAnObject},
      {"the custom password's removal answered with nothing",
       [](ApiClient& api) { return noResult(profile::deleteCustomPassword(unowned(api))); }, "DELETE",
       "/me/custom-password", replyEmpty(), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  // A refusal by status is another kind of failure than an unreadable answer: the 422 arrives as
  // an HttpError that carries the status, not as a JsonTypeError.
  const std::optional<engine::http::HttpError> refused =
      httpErrorOf("POST", "/me/custom-password", replyJson({{"error", "too short"}}, 422),
                  noResult(profile::setCustomPassword(api, 30, "p")));
  // Stops the test here if no error came, as the next line reads through the optional.
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->statusCode(), 422);
}

}  // namespace
}  // namespace velmora::testing
