#pragma once

// A signed-in user and the real event stream client against the fake service on loopback, on a fake clock:
// the provider container wired like the start-up (the account service, the session store on an in-memory
// keyring, the device id, the REST client), with the stream and the REST client pointed at the fake service.
// The stream endpoint answers each connection with the next status of `statuses` (200 when none is left);
// a 200 opens a FakeStream the test writes to. Every log line is captured. A test adds its own overrides
// through the constructor.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

class SSEStreamTest : public ::testing::Test {
 protected:
  static constexpr const char* kStreamPath = "/api/v1/me/events/stream";

  explicit SSEStreamTest(std::vector<engine::Override> extra = {})
      : wired(service, overrides(std::move(extra))) {
    service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody("U-1", "access-1", "refresh-1"));
    });
    service.onGet(kStreamPath, [this](const RecordedRequest&, FakeReply& reply) {
      int status = 200;
      if (!statuses.empty()) {
        status = statuses.front();
        statuses.pop_front();
      }
      if (status == 200) {
        streams.push_back(reply.stream());
      } else {
        reply.json({{"code", "refused"}}, status);
      }
    });
    signIn();
    sse = wired.container.read(sseServiceProvider);
  }

  std::vector<engine::Override> overrides(std::vector<engine::Override> extra) {
    extra.push_back(engine::overrideWithValue(
        sseServiceSettingsProvider,
        std::make_shared<const SSEServiceSettings>(SSEServiceSettings{service.baseUrl() + "/api/v1"})));
    extra.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    return extra;
  }

  static nlohmann::json sessionBody(const std::string& userId, const std::string& access,
                                    const std::string& refresh) {
    return {{"access_token", access}, {"refresh_token", refresh}, {"user_id", userId},
            {"scope", "full"},        {"device_limit", 2},        {"token_version", 4}};
  }

  std::shared_ptr<AuthService> auth() { return wired.container.read(authServiceProvider); }
  void signIn() { runUntilDone(auth()->signIn("ann@example.com", "pw")); }
  std::string deviceId() { return runUntilDone(wired.deviceIds->getOrCreateDeviceId()); }

  std::vector<RecordedRequest> streamRequests() const {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests()) {
      if (request.path == kStreamPath) found.push_back(request);
    }
    return found;
  }

  // Runs the loop until the client's state is `state`.
  ::testing::AssertionResult reaches(SSEConnectionState state) {
    if (runMainLoopUntil([&] { return sse->state() == state; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the stream stayed " << sseConnectionStateText(sse->state())
                                         << " instead of " << sseConnectionStateText(state);
  }

  // Connects and runs the loop until the stream is open on the service's side.
  void connectAndWait() {
    const std::size_t before = streams.size();
    sse->connect();
    ASSERT_TRUE(reaches(SSEConnectionState::connected));
    ASSERT_TRUE(runMainLoopUntil([&] { return streams.size() == before + 1; }));
  }
  FakeStream& stream() { return *streams.back(); }

  // Pushes raw bytes and runs the loop until the client has dispatched `events` more events.
  void pushAndWait(const std::string& bytes, int events = 1) {
    std::size_t from = log.lines.size();
    int dispatched = 0;
    stream().push(bytes);
    ASSERT_TRUE(runMainLoopUntil([&] {
      dispatched += log.countFrom("SSE event received: ", from);
      return dispatched >= events;
    })) << "not dispatched: "
        << bytes.substr(0, 200);
  }
  void pushEventAndWait(const std::string& name, const nlohmann::json& data) {
    pushAndWait("event: " + name + "\ndata: " + data.dump() + "\n\n");
  }

  // The delays of every "SSE scheduling reconnect in Ns" line so far, in order.
  std::vector<int> reconnectDelays() const {
    std::vector<int> delays;
    const std::string prefix = "SSE scheduling reconnect in ";
    for (const std::string& line : log.lines) {
      if (line.rfind(prefix, 0) == 0) delays.push_back(std::stoi(line.substr(prefix.size())));
    }
    return delays;
  }

  testing::FakeTime clock;
  FakeService service;
  LogCapture log;
  AuthTestContainer wired;
  std::deque<int> statuses;
  std::vector<std::shared_ptr<FakeStream>> streams;
  std::shared_ptr<SSEService> sse;
};

}  // namespace velmora::testing
