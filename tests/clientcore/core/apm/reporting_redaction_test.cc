// Nothing that leaves the process through the reporting transports holds a secret or a person's address:
// the reporting service is set up as at start, with its real transports, against the fake service playing
// both the service and the external ingest, and hostile texts are planted everywhere an error report and a
// trace can carry them. Every byte that arrives (error documents, span batches, ingest envelopes) is
// searched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "tests/clientcore/core/apm/envelope_reader.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;

engine::Task<std::optional<std::string>> answer(std::optional<std::string> value) { co_return value; }

// A hostile text and the parts of it that must never arrive.
struct Hostile {
  const char* text;
  std::vector<std::string> secrets;
};

const std::vector<Hostile>& hostileTexts() {
  static const std::vector<Hostile> texts = {
      {"callback https://api.test/oauth/cb?access_token=QTOKEN1&state=s#frag failed", {"QTOKEN1", "frag"}},
      {"GET https://user:PWD2@api.test/me?sig=QSIG2", {"PWD2", "QSIG2"}},
      {"retry with access_token=ATOKEN3 later", {"ATOKEN3"}},
      {"client_secret=CSECRET4; scope=all", {"CSECRET4"}},
      {"contact alice.smith+x@example.com now", {"alice.smith+x@example.com", "example.com"}},
      {"text sms:+15550001111?body=hi", {"+15550001111", "5550001111"}},
      {"write mailto:bob@example.org?subject=x", {"bob@example.org"}},
      {"Authorization: Bearer BEARER5", {"BEARER5"}},
      {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJVLTEifQ.SIGNATURE6", {"SIGNATURE6", "eyJzdWIiOiJVLTEifQ"}},
      {"password: hunter7", {"hunter7"}},
  };
  return texts;
}

class ReportingRedactionTest : public ::testing::Test {
 public:
  ReportingRedactionTest() {
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
    for (const char* path : {"/api/v1/apm/errors", "/api/v1/apm/traces", "/api/3/envelope/"}) {
      service.onPost(path, [](const RecordedRequest&, FakeReply& reply) { reply.json({{"ok", true}}); });
    }
  }
  ~ReportingRedactionTest() override {
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
  }

  void start(std::optional<std::string> userId) {
    APMService& apm = APMService::instance();
    apm.setDeviceId("device-1");
    testing::runUntilDone(apm.initialize(ReportingSetup{
        .appVersion = "2.3.4",
        .apiBaseUrl = service.baseUrl() + "/api/v1",
        .dsn = "http://ingestkey@" + service.baseUrl().substr(7) + "/3",
        .accessToken = [] { return answer("access-1"); },
        .storedUserId = [userId] { return answer(userId); },
        .transport = nullptr,
    }));
  }

  // Every body that arrived, and for envelopes each payload on its own too.
  std::vector<std::string> arrived() const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : service.requests()) bodies.push_back(request.body);
    return bodies;
  }
  std::size_t count(const std::string& path) const {
    std::size_t found = 0;
    for (const RecordedRequest& request : service.requests()) found += request.path == path ? 1 : 0;
    return found;
  }

  void expectNoSecretArrived() {
    const std::vector<std::string> bodies = arrived();
    ASSERT_FALSE(bodies.empty());
    for (const Hostile& hostile : hostileTexts()) {
      for (const std::string& secret : hostile.secrets) {
        for (const std::string& body : bodies) {
          EXPECT_EQ(body.find(secret), std::string::npos)
              << "\"" << secret << "\" from \"" << hostile.text << "\" arrived in " << body.substr(0, 400);
        }
      }
    }
  }

  testing::FakeService service;
};

// An event carrying `text` in every free-form place.
ReportJson hostileEvent(const std::string& text) {
  ReportJson frame = {{"function", text}, {"filename", "a.cc"}};
  ReportJson exception = {{"type", "std::runtime_error"}, {"value", text}};
  exception["stacktrace"]["frames"] = ReportJson::array({frame});
  ReportJson event = {{"message", text}};
  event["exception"]["values"] = ReportJson::array({exception});
  event["extra"]["note"] = text;
  event["extra"]["nested"]["deeper"] = ReportJson::array({text, ReportJson{{"again", text}}});
  event["extra"]["password"] = "plain-pw";
  event["tags"]["where"] = text;
  event["request"]["url"] = text;
  event["request"]["headers"] = {{"Authorization", "Bearer HEADER8"}, {"Cookie", "sid=COOKIE9"}};
  event["contexts"]["app"] = {{"app_version", "2.3.4"}, {"note", text}};
  return event;
}

TEST_F(ReportingRedactionTest, SignedInReportsAreRedactedOnEveryWayOut) {
  start("U-1");
  APMService& apm = APMService::instance();
  ASSERT_TRUE(apm.userId());
  apm.setUserContext("ann.owner@example.net", "U-1");
  ReportingClient& client = *apm.client();
  std::size_t expected = 0;
  for (const Hostile& hostile : hostileTexts()) {
    client.addBreadcrumb({.message = hostile.text, .category = "http", .data = {{"url", hostile.text}}});
    apm.addBreadcrumb({{"from", hostile.text}, {"to", hostile.text}}, hostile.text);
    ASSERT_TRUE(client.captureEvent(hostileEvent(hostile.text)));
    auto [traceId, call] = apm.startLinkedTransaction(hostile.text);
    ReportingSpan request = call.startChild("http.client", hostile.text);
    request.setData("url", hostile.text);
    request.setData("method", "GET");
    request.finish("ok");
    call.finish("ok");
    ++expected;
  }
  ASSERT_TRUE(testing::runMainLoopUntil([&] {
    return count("/api/v1/apm/errors") == expected && count("/api/v1/apm/traces") == expected &&
           count("/api/3/envelope/") == 2 * expected;
  })) << service.requests().size()
      << " requests arrived";
  testing::drainMainLoop();
  expectNoSecretArrived();
  for (const std::string& body : arrived()) {
    EXPECT_EQ(body.find("ann.owner@example.net"), std::string::npos) << "the user's own address stays here";
    EXPECT_EQ(body.find("HEADER8"), std::string::npos);
    EXPECT_EQ(body.find("COOKIE9"), std::string::npos);
    EXPECT_EQ(body.find("plain-pw"), std::string::npos);
  }
  // Still useful: the user id, the capture identity and the kept part of a link arrive.
  bool sawPath = false;
  for (const RecordedRequest& request : service.requests()) {
    if (request.path != "/api/3/envelope/") continue;
    const testing::ReadEnvelope envelope = testing::readEnvelope(request.body);
    ASSERT_EQ(envelope.items.size(), 1u);
    const nlohmann::json payload = nlohmann::json::parse(envelope.items[0].payload);
    EXPECT_EQ(payload["user"]["id"], "U-1");
    EXPECT_EQ(payload["tags"]["velmora.telemetry_capture_user"], "U-1");
    sawPath = sawPath || envelope.items[0].payload.find("https://api.test/oauth/cb") != std::string::npos;
  }
  EXPECT_TRUE(sawPath) << "a link keeps its scheme, host and path";
}

TEST_F(ReportingRedactionTest, ASignedOutCrashReachesTheIngestAloneAndAnonymised) {
  start(std::nullopt);
  ReportingClient& client = *APMService::instance().client();
  for (const Hostile& hostile : hostileTexts()) {
    client.addBreadcrumb({.message = hostile.text,
                          .category = "navigation",
                          .data = {{"from", hostile.text}, {"to", hostile.text}}});
    ASSERT_TRUE(client.captureEvent(hostileEvent(hostile.text)));
  }
  EXPECT_FALSE(client.captureEvent({{"message", "no exception: not a crash"}}));
  const std::size_t expected = hostileTexts().size();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return count("/api/3/envelope/") == expected; }));
  testing::drainMainLoop();
  EXPECT_EQ(count("/api/v1/apm/errors"), 0u) << "nothing captured signed out reaches the service";
  expectNoSecretArrived();
  for (const std::string& body : arrived()) {
    EXPECT_EQ(body.find("not a crash"), std::string::npos);
    EXPECT_EQ(body.find("\"tags\""), std::string::npos);
    EXPECT_EQ(body.find("\"extra\""), std::string::npos);
  }
}

}  // namespace
}  // namespace velmora
