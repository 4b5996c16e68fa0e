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
  // The JSON body sent; nothing when the request must carry no body at all.
  std::optional<nlohmann::json> body{};
  std::vector<std::pair<std::string, std::string>> headers{};
  // The unwrapped result; null for an operation without one.
  nlohmann::json result = nullptr;
};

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
               [reply = one.reply, headers = one.replyHeaders](const RecordedRequest&, FakeReply& answer) {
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
};

}  // namespace velmora::testing
