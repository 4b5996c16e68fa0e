#pragma once

// The journaled protocols of the paid operations (number orders, regulatory submissions) are asked and
// answered the same way: every request goes under the operation's idempotency key and the protocol's header,
// and an answer counts only when it names the protocol and echoes the key. These build the service's side
// and check the client's.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/http_request.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

// One answer of the service: `body` with `status`, `header`: `value` when `protocol` holds, and the echoed
// idempotency key when there is one.
struct JournaledAnswer {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();
  bool protocol = true;
  std::optional<std::string> key;
  std::string header;
  std::string value;
  // Fields sent after those above (a second protocol value, a second key).
  std::vector<std::pair<std::string, std::string>> more{};
};

inline FakeService::Handler answeringJournaled(JournaledAnswer answer) {
  return [answer](const RecordedRequest&, FakeReply& reply) {
    reply.json(answer.body, answer.status);
    if (answer.protocol) reply.header(answer.header, answer.value);
    if (answer.key) reply.header("Idempotency-Key", *answer.key);
    for (const auto& [name, value] : answer.more) reply.header(name, value);
  };
}

// A request of the protocol `header`: `value` under `key`, never following a redirect, with 30 s to be sent
// and 70 s to be answered.
inline void expectJournaledRequest(const engine::http::HttpRequest& request, const std::string& key,
                                   const std::string& header, const std::string& value) {
  EXPECT_EQ(request.headers.get("Idempotency-Key"), key);
  EXPECT_EQ(request.headers.get(header), value);
  EXPECT_FALSE(request.followRedirects);
  EXPECT_EQ(request.sendTimeout, std::chrono::milliseconds(std::chrono::seconds(30)));
  EXPECT_EQ(request.receiveTimeout, std::chrono::milliseconds(std::chrono::seconds(70)));
}

}  // namespace velmora::testing
