#pragma once

// The shared table runners of the endpoint tests. An EndpointCase is one ApiClient operation, the answer the
// fake service gives (body and headers), and what must be seen of it: the method, the URL as it left the
// client (so that encoded segments and the query show), the path and query as the service decoded them, the
// JSON body, the headers the operation sets, and the unwrapped result. A WrongAnswerCase is an answer of the
// wrong shape and the failure it ends in; a SentUrlCase an operation whose URL the fake service cannot serve,
// of which only what left the client counts. EndpointTest runs each kind of row, and also gives the failure
// or the HttpError an operation ends with against an answer, and checks a multipart file upload.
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
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.h"
#include "engine/http/http_error.h"
#include "engine/http/http_options.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {

using EndpointCall = std::function<engine::Task<nlohmann::json>(ApiClient&)>;

struct EndpointCase {
  std::string name;
  EndpointCall call;
  std::string method;
  // The path under "/api/v1" as the fake service decodes it: the route that answers, and where the request
  // must arrive.
  std::string route;
  // Path and query under "/api/v1" as the client sent them.
  std::string url;
  // The query parameters as the service decoded them, for a row that checks the decoding. A URL without a
  // query must always arrive without parameters.
  std::optional<engine::http::QueryParameters> query{};
  nlohmann::json reply = nlohmann::json::object();
  std::vector<std::pair<std::string, std::string>> replyHeaders{};
  // When set, gives the answer instead of `reply` and `replyHeaders`: another status, an empty body, a text.
  std::function<void(FakeReply&)> answer{};
  // The JSON body sent (as "application/json"); nothing when the request must carry no body at all.
  std::optional<nlohmann::json> body{};
  // Headers the operation sets. An Idempotency-Key goes only with an operation whose row names one.
  std::vector<std::pair<std::string, std::string>> headers{};
  // The unwrapped result; null for an operation without one.
  nlohmann::json result = nullptr;
};

// An answer of the wrong shape at `route` and the message of the failure the operation must end in.
struct WrongAnswerCase {
  std::string name;
  EndpointCall call;
  std::string method;
  std::string route;
  std::function<void(FakeReply&)> answer;
  std::string message;
};

// An operation whose URL the fake service cannot serve: its server refuses a path that decodes to a ".."
// segment, and a decoded id with a "/" in it matches no route. What counts is the URL that left the client.
struct SentUrlCase {
  std::string name;
  EndpointCall call;
  // Path and query under "/api/v1" as the client sent them.
  std::string url;
};

// The messages of the JsonTypeError of an answer that is not the kind of JSON value an operation reads.
inline const std::string kNotAnObject = "The answer is not a JSON object";
inline const std::string kNotAnArray = "The answer is not a JSON array";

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

// `api` for a typed request of a feature (features/<feature>/api/), which holds its client while it runs;
// the table's client outlives every row.
inline std::shared_ptr<ApiClient> unowned(ApiClient& api) {
  return std::shared_ptr<ApiClient>(&api, [](ApiClient*) {});
}

// The result of an operation that has none, for a table of operations.
inline engine::Task<nlohmann::json> noResult(engine::Task<void> task) {
  co_await std::move(task);
  co_return nullptr;
}

// The result of an operation as JSON, for a table of operations.
template <typename T>
engine::Task<nlohmann::json> asJson(engine::Task<T> task) {
  co_return nlohmann::json(co_await std::move(task));
}

class EndpointTest : public ApiClientTest {
 protected:
  // Answers `method` at `route` (under "/api/v1") with `reply` from now on.
  void answer(const std::string& method, const std::string& route, std::function<void(FakeReply&)> reply) {
    service.on(method, "/api/v1" + route,
               [reply = std::move(reply)](const RecordedRequest&, FakeReply& out) { reply(out); });
  }
  void answer(const std::string& method, const std::string& route, nlohmann::json body, int status = 200) {
    answer(method, route, replyJson(std::move(body), status));
  }

  // Runs the row's operation against a fresh route and checks everything the row names.
  void expectCase(const EndpointCase& one) {
    SCOPED_TRACE(one.name);
    service.clearRequests();
    sent.clear();
    answer(
        one.method, one.route,
        one.answer ? one.answer : [reply = one.reply, headers = one.replyHeaders](FakeReply& out) {
          for (const auto& [name, value] : headers) out.header(name, value);
          out.json(reply);
        });
    nlohmann::json result;
    ASSERT_NO_THROW(result = runUntilDone(one.call(*api)));
    ASSERT_EQ(service.requests().size(), 1u);
    ASSERT_EQ(sent.size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(sent.front().method, one.method);
    EXPECT_EQ(request.method, one.method);
    EXPECT_EQ(sent.front().url(), apiUrl(one.url));
    EXPECT_EQ(request.path, "/api/v1" + one.route);
    if (one.query) {
      EXPECT_EQ(request.query, *one.query);
    } else if (one.url.find('?') == std::string::npos) {
      EXPECT_TRUE(request.query.empty());
    }
    if (one.body) {
      EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
      EXPECT_EQ(request.json(), *one.body) << request.body;
    } else {
      EXPECT_EQ(request.body, "");
    }
    bool namesKey = false;
    for (const auto& [name, value] : one.headers) {
      EXPECT_EQ(request.headers.get(name), value) << name;
      namesKey = namesKey || name == "Idempotency-Key";
    }
    if (!namesKey) {
      EXPECT_FALSE(request.headers.get("Idempotency-Key").has_value()) << "a key the row does not name";
    }
    EXPECT_EQ(result, one.result);
  }

  // Runs the row's operation against its answer; it must fail with an E carrying the row's message.
  template <typename E>
  void expectFailure(const WrongAnswerCase& one) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(messageIf<E>(failureOf(one.method, one.route, one.answer, one.call(*api))), one.message);
  }

  // Runs the row's operation, which must fail with an E, and checks the one URL that left the client.
  template <typename E = engine::http::HttpError>
  void expectSentAsData(const SentUrlCase& one) {
    SCOPED_TRACE(one.name);
    sent.clear();
    EXPECT_THROW((void)runUntilDone(one.call(*api)), E);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().url(), apiUrl(one.url));
  }

  // Writes `bytes` to the file at `path` and runs `upload` of it against `reply` at POST `route`: the one
  // request must carry the file as the one multipart field "file", with the file's name and bytes, and the
  // answer must come back as it is.
  void expectUpload(const std::string& route, const std::string& path, const std::string& bytes,
                    const std::function<engine::Task<nlohmann::json>(ApiClient&, std::string)>& upload,
                    const nlohmann::json& reply) {
    service.clearRequests();
    std::ofstream(path, std::ios::binary) << bytes;
    answer("POST", route, reply);
    EXPECT_EQ(runUntilDone(upload(*api, path)), reply);
    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(request.method, "POST");
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].filename, path.substr(path.rfind('/') + 1));
    EXPECT_EQ(request.parts[0].bytes, bytes);
  }

  // Runs `task` against `answer` at `route` and returns its failure; the test fails when there is none.
  template <typename T>
  std::exception_ptr failureOf(const std::string& method, const std::string& route,
                               std::function<void(FakeReply&)> reply, engine::Task<T> task) {
    answer(method, route, std::move(reply));
    try {
      runUntilDone(std::move(task));
    } catch (...) {
      return std::current_exception();
    }
    ADD_FAILURE() << "the operation did not fail";
    return nullptr;
  }

  // The HttpError that `task` ends with against `reply` at `route`; nothing, and a failed test, for any
  // other end.
  template <typename T>
  std::optional<engine::http::HttpError> httpErrorOf(const std::string& method, const std::string& route,
                                                     std::function<void(FakeReply&)> reply,
                                                     engine::Task<T> task) {
    const std::exception_ptr failure = failureOf(method, route, std::move(reply), std::move(task));
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const engine::http::HttpError& error) {
      return error;
    } catch (const std::exception& other) {
      ADD_FAILURE() << "another failure: " << other.what();
    }
    return std::nullopt;
  }
};

}  // namespace velmora::testing
