#pragma once

// One row of an endpoint table: an ApiClient operation, the answer the fake service gives (body and
// headers), and what must be seen of it: the method, the URL as it left the client (so that encoded segments
// and the query show), the JSON body, the headers the operation sets, and the unwrapped result.
//
//   TEST_F(MyEndpointsTest, SendsEachOperation) {
//     signIn();
//     const EndpointCase cases[] = {
//         {.name = "getProfile", .call = [](ApiClient& api) { return api.getProfile(); },
//          .method = "GET", .route = "/me/profile", .url = "/me/profile",
//          .reply = {{"name", "Ada"}}, .result = {{"name", "Ada"}}},
//     };
//     for (const EndpointCase& one : cases) expectCase(one);
//   }

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {

struct EndpointCase {
  std::string name;
  std::function<engine::Task<nlohmann::json>(ApiClient&)> call;
  std::string method;
  // The fake service's route under "/api/v1" (":name" matches one segment of the decoded path).
  std::string route;
  // Path and query under "/api/v1" as the client sent them.
  std::string url;
  nlohmann::json reply = nlohmann::json::object();
  std::vector<std::pair<std::string, std::string>> replyHeaders{};
  // When set, gives the answer instead of `reply` and `replyHeaders`: another status, an empty body, a text.
  std::function<void(FakeReply&)> answer{};
  // The JSON body sent; nothing when the request must carry no body at all.
  std::optional<nlohmann::json> body{};
  std::vector<std::pair<std::string, std::string>> headers{};
  // The unwrapped result; null for an operation without one.
  nlohmann::json result = nullptr;
};

// Answers for EndpointCase::answer and EndpointTest::failureOf.
inline std::function<void(FakeReply&)> replyJson(nlohmann::json body, int status = 200) {
  return [body = std::move(body), status](FakeReply& reply) { reply.json(body, status); };
}
inline std::function<void(FakeReply&)> replyRaw(std::string bytes,
                                                std::string contentType = "application/json") {
  return [bytes = std::move(bytes), contentType = std::move(contentType)](FakeReply& reply) {
    reply.body(bytes, contentType);
  };
}
inline std::function<void(FakeReply&)> replyEmpty() { return replyRaw(""); }

// The message of the failure `error` when it is an E, else a note saying what it was instead.
template <typename E>
std::string messageIf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const E& failure) {
    return failure.what();
  } catch (const std::exception& other) {
    return std::string("another failure: ") + other.what();
  } catch (...) {
    return "another failure";
  }
  return "no failure";
}

// The result of an operation that has none, for a table of operations.
inline engine::Task<nlohmann::json> noResult(engine::Task<void> task) {
  co_await std::move(task);
  co_return nullptr;
}

class EndpointTest : public ApiClientTest {
 protected:
  // Runs the row's operation against a fresh route and checks everything the row names.
  void expectCase(const EndpointCase& one) {
    SCOPED_TRACE(one.name);
    service.clearRequests();
    sent.clear();
    service.on(one.method, "/api/v1" + one.route,
               [reply = one.reply, headers = one.replyHeaders, given = one.answer](const RecordedRequest&,
                                                                                   FakeReply& answer) {
                 if (given) return given(answer);
                 for (const auto& [name, value] : headers) answer.header(name, value);
                 answer.json(reply);
               });
    nlohmann::json result;
    ASSERT_NO_THROW(result = runUntilDone(one.call(*api)));
    ASSERT_EQ(service.requests().size(), 1u);
    ASSERT_EQ(sent.size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(request.method, one.method);
    EXPECT_EQ(sent.front().url(), apiUrl(one.url));
    if (one.body) {
      EXPECT_TRUE(request.headers.get("Content-Type").value_or("").starts_with("application/json"));
      EXPECT_EQ(nlohmann::json::parse(request.body, nullptr, false), *one.body);
    } else {
      EXPECT_EQ(request.body, "");
    }
    for (const auto& [name, value] : one.headers) EXPECT_EQ(request.headers.get(name), value) << name;
    EXPECT_EQ(result, one.result);
  }

  // Runs `task` against `answer` at `route` and returns its failure; the test fails when there is none.
  template <typename T>
  std::exception_ptr failureOf(const std::string& method, const std::string& route,
                               std::function<void(FakeReply&)> answer, engine::Task<T> task) {
    service.on(method, "/api/v1" + route,
               [answer = std::move(answer)](const RecordedRequest&, FakeReply& out) { answer(out); });
    try {
      runUntilDone(std::move(task));
    } catch (...) {
      return std::current_exception();
    }
    ADD_FAILURE() << "the operation did not fail";
    return nullptr;
  }
};

}  // namespace velmora::testing
