#pragma once

// One row of an endpoint table: the call, what the service answers, and what must have left the client
// (method, full URL with its encoded path and ordered query, JSON body, headers) and come back unwrapped.
// EndpointsTest::expectCase() runs one row against the fake service:
//
//   expectCase({.name = "one job", .method = "GET", .route = "/me/jobs/J-1",
//               .reply = replyJson({{"id", "J-1"}}),
//               .call = [](ApiClient& api) -> engine::Task<nlohmann::json> { co_return co_await
//               api.getJob("J-1"); }, .url = "/me/jobs/J-1", .result = {{"id", "J-1"}}});

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {

using Reply = std::function<void(FakeReply&)>;

inline Reply replyJson(nlohmann::json body, int status = 200) {
  return [body = std::move(body), status](FakeReply& reply) { reply.json(body, status); };
}
inline Reply replyRaw(std::string bytes, std::string contentType = "application/json") {
  return [bytes = std::move(bytes), contentType = std::move(contentType)](FakeReply& reply) {
    reply.body(bytes, contentType);
  };
}
inline Reply replyEmpty() { return replyRaw(""); }

struct EndpointCase {
  std::string name;
  std::string method;
  // The path as the fake service sees it (decoded), under "/api/v1".
  std::string route;
  Reply reply;
  // Calls the operation; an operation without a result gives null.
  std::function<engine::Task<nlohmann::json>(ApiClient&)> call;
  // The path and query the client sent, under "/api/v1", encoded.
  std::string url;
  // The JSON body that must have been sent; nullopt: no body at all.
  std::optional<nlohmann::json> body{};
  std::vector<std::pair<std::string, std::string>> headers{};
  nlohmann::json result{};
};

class EndpointsTest : public ApiClientTest {
 protected:
  EndpointsTest() { signIn(); }

  void expectCase(const EndpointCase& row) {
    SCOPED_TRACE(row.name);
    sent.clear();
    service.clearRequests();
    service.on(row.method, "/api/v1" + row.route,
               [reply = row.reply](const RecordedRequest&, FakeReply& out) { reply(out); });
    nlohmann::json result;
    try {
      result = runUntilDone(row.call(*api));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the call failed: " << error.what();
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().method, row.method);
    EXPECT_EQ(sent.back().url(), apiUrl(row.url));
    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& got = service.requests().back();
    if (row.body) {
      EXPECT_EQ(got.json(), *row.body);
    } else {
      EXPECT_EQ(got.body, "");
    }
    for (const auto& [name, value] : row.headers) EXPECT_EQ(got.headers.get(name), value) << name;
    EXPECT_EQ(result, row.result);
  }

  // Runs `task` against an answer of `reply` at `route` and returns its failure (the test fails without one).
  template <typename T>
  std::exception_ptr failureOf(const std::string& method, const std::string& route, Reply reply,
                               engine::Task<T> task) {
    service.on(method, "/api/v1" + route,
               [reply = std::move(reply)](const RecordedRequest&, FakeReply& out) { reply(out); });
    try {
      runUntilDone(std::move(task));
    } catch (...) {
      return std::current_exception();
    }
    ADD_FAILURE() << "the operation did not fail";
    return nullptr;
  }
};

// The message of the failure `error` when it is an E, else a note saying what it was.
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

}  // namespace velmora::testing
