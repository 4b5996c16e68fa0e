#pragma once

// The real ApiClient of a provider container wired like the start-up's (AuthTestContainer: in-memory keyring,
// real preferences, a real router, the account service) against the fake service on loopback. The client's
// every outgoing URL is recorded as sent (the fake service only sees paths decoded), and log lines are
// captured.
//
//   class MyEndpointsTest : public testing::ApiClientTest {};
//   TEST_F(MyEndpointsTest, SendsTheProfile) {
//     signIn();
//     service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
//     runUntilDone(api->getProfile());
//     EXPECT_EQ(sentUrls.back(), service.baseUrl() + "/api/v1/me/profile");
//   }

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/http/http_interceptor.h"
#include "tests/clientcore/core/auth/auth_test_container.h"

namespace velmora::testing {

// Records the full URL and the headers of every request that leaves the client (after every request hook).
class SentRequestRecorder final : public engine::http::HttpInterceptor {
 public:
  explicit SentRequestRecorder(std::vector<engine::http::HttpRequest>& sent) : sent_(sent) {}
  engine::Task<engine::http::RequestStep> onRequest(engine::http::HttpRequest request) override {
    engine::http::HttpRequest copy = request;
    copy.body = {};
    sent_.push_back(std::move(copy));
    co_return engine::http::RequestStep::next(std::move(request));
  }

 private:
  std::vector<engine::http::HttpRequest>& sent_;
};

class ApiClientTest : public ::testing::Test {
 protected:
  ApiClientTest() : ApiClientTest(std::vector<engine::Override>{}) {}
  // With the test's own overrides besides the client's settings (a clock, a fake publisher).
  explicit ApiClientTest(std::vector<engine::Override> extra)
      : wired{service, withSettings(std::move(extra))} {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      logLines.emplace_back(entry.line);
      if (entry.error) logLines.push_back(*entry.error);
    });
    api->httpClient().addInterceptor(std::make_shared<SentRequestRecorder>(sent));
  }
  ~ApiClientTest() override { setLocalDevLogSink({}); }

  // Stores an access token, as a signed-in session would.
  void signIn(const std::string& token = "access-1") {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), token));
  }

  // The URLs of the requests that left the client, in order.
  std::vector<std::string> sentUrls() const {
    std::vector<std::string> urls;
    for (const auto& request : sent) urls.push_back(request.url());
    return urls;
  }

  std::string apiUrl(const std::string& path) const { return service.baseUrl() + "/api/v1" + path; }

  std::vector<engine::Override> withSettings(std::vector<engine::Override> extra) const {
    extra.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    return extra;
  }

  bool logged(const std::string& text) const {
    for (const auto& line : logLines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  FakeService service;
  AuthTestContainer wired;
  std::shared_ptr<ApiClient> api = wired.container.read(apiClientProvider);
  std::vector<engine::http::HttpRequest> sent;
  std::vector<std::string> logLines;
};

}  // namespace velmora::testing
