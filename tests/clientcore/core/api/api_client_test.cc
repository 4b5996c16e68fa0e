/*
 * Checks the core of ApiClient against a fake service: where a request may go, which headers and
 * body it carries, and how refusals are handled before the caller sees them. A 401 starts a ladder
 * of up to four re-sends with refreshes and waits, a 403 may move the user to another screen, and
 * a newer token version in an answer logs the user out. ApiClientCoreTest supplies the session,
 * the scripted answers and a fake clock. Its counters and log lines persist between the cases of a
 * table, so loops reset those they go on to count.
 */
#include "clientcore/core/api/api_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/navigation/route_extra.h"
#include "engine/async/fake_clock.h"
#include "engine/async/when_all.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_time.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using engine::http::HttpError;
using engine::http::HttpErrorKind;
using engine::http::HttpResponse;

// Adds a fake clock, a session that can be refreshed and a scripted profile endpoint to
// ApiClientTest. The handlers registered here capture this, so they write to the counters of the
// running test.
class ApiClientCoreTest : public ApiClientTest {
 protected:
  // Runs `task`, letting fake time pass from timer to timer whenever nothing is left to do at the current
  // instant (FakeTime), so that the client's waits pass without real waiting and no answer on its way is
  // overtaken by fake time. Returns the fake time that passed.
  template <typename T>
  engine::Clock::Duration runOnFakeTime(engine::Task<T> task, std::optional<T>& result,
                                        std::exception_ptr& failure) {
    bool done = false;
    // The lambda captures nothing and gets everything as parameters, because a coroutine keeps its
    // parameters in its frame but not its captures; the lambda object itself is gone once this
    // statement ends, while the task goes on.
    engine::spawn(
        [](engine::Task<T> inner, std::optional<T>& out, std::exception_ptr& error,
           bool& finished) -> engine::Task<void> {
          try {
            out.emplace(co_await std::move(inner));
          } catch (...) {
            error = std::current_exception();
          }
          finished = true;
        }(std::move(task), result, failure, done),
        "runOnFakeTime");
    const engine::Clock::TimePoint start = clock.now();
    EXPECT_TRUE(clock.runUntil([&] { return done; }, 100s)) << "the request never ended";
    return clock.now() - start;
  }

  // A session that the account service can refresh: tokens, refresh token and user id in the keyring.
  void signInWithRefresh(const std::string& scope = "full") {
    signIn("access-1");
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kRefreshTokenKey), "refresh-1"));
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    service.onPost("/api/v1/auth/refresh", [this, scope](const RecordedRequest&, FakeReply& reply) {
      // Counted before the token is named, so the first refresh gives "access-2" and a second
      // would give "access-3"; a test can tell from the bearer token which refresh a request
      // followed.
      ++refreshes;
      reply.json({{"access_token", "access-" + std::to_string(refreshes + 1)},
                  {"refresh_token", "refresh-2"},
                  {"user_id", "U-1"},
                  {"scope", scope},
                  {"device_limit", 2},
                  {"token_version", 4}});
    });
  }

  // Answers "/me/profile" with the statuses in turn (then 200), counting the calls.
  void answerProfileWith(std::vector<std::pair<int, nlohmann::json>> answers) {
    service.onGet("/api/v1/me/profile", [this, answers](const RecordedRequest&, FakeReply& reply) {
      // With a script of 401 and 500, call 0 gets 401, call 1 gets 500 and call 2 onwards the
      // profile. The index is profileCalls itself, so a test that sets a new script must first put
      // it back to 0.
      const std::size_t call = profileCalls++;
      if (call < answers.size()) {
        reply.json(answers[call].second, answers[call].first);
      } else {
        reply.json({{"name", "Ada"}});
      }
    });
  }

  std::size_t countLogged(const std::string& text) const {
    std::size_t count = 0;
    for (const auto& line : logLines) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  testing::FakeTime clock;
  int refreshes = 0;
  std::size_t profileCalls = 0;
};

TEST(ApiBaseUrl, CarriesExactlyOneApiSuffix) {
  // A trailing slash must not lead to a doubled slash before the suffix, and a base that already
  // has the suffix must not get it twice; the last row needs both rules at once.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"https://api.example.com/api/v1", "https://api.example.com/api/v1"},
      {"https://api.example.com", "https://api.example.com/api/v1"},
      {"http://127.0.0.1:8080/api/v1", "http://127.0.0.1:8080/api/v1"},
      {"https://api.example.com/", "https://api.example.com/api/v1"},
      {"https://api.example.com/api/v1/", "https://api.example.com/api/v1"},
  };
  for (const auto& [configured, expected] : cases) {
    EXPECT_EQ(ApiClient::apiBaseUrl(configured), expected) << configured;
    EXPECT_EQ(Env::serviceApiBaseUrl(configured), expected) << configured;
  }
}

TEST(ServiceUrlRefusal, AcceptsHttpsAndLoopbackHttpOnly) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://api.velmora.app/api/v1", true}, {"HTTPS://api.velmora.app", true},
      {"http://127.0.0.1:4000/api/v1", true},   {"http://localhost/api/v1", true},
      {"http://[::1]:9/api/v1", true},          {"http://api.velmora.app/api/v1", false},
      {"http://127.0.0.1.evil.test/", false},   {"http://localhost@evil.test/", false},
      {"ftp://api.velmora.app", false},         {"api.velmora.app/api/v1", false},
  };
  for (const auto& [url, accepted] : cases) {
    EXPECT_EQ(!Env::serviceUrlRefusal(url).has_value(), accepted) << url;
  }
}

// A request stays on the service when its URL is on the base URL's origin, whatever its path under it; a base
// URL that some hook changed is judged by the whole URL.
TEST(ServiceRequestRefusal, OnlyTheServicesOriginIsAccepted) {
  struct Case {
    std::string baseUrl;
    std::string path;
    bool accepted;
  };
  const std::string service = "https://api.velmora.app/api/v1";
  // An origin is scheme, host and port. Letter case and the default port make no difference, so
  // :443 on https matches the service that names no port, while :8443 does not. The path given may
  // not bring a host of its own, either with a scheme or after two slashes.
  const std::vector<Case> cases{
      {service, "/me/profile", true},
      {service, "me/profile", true},
      {service, "", true},
      {service, "@evil.test/x",
       true},  // under the base URL's path: https://api.velmora.app/api/v1/@evil.test/x
      {service + "/", "/me/profile", true},
      {"HTTPS://API.velmora.app:443/other", "/me", true},
      {"https://api.velmora.app:8443/api/v1", "/me", false},
      {"http://api.velmora.app/api/v1", "/me", false},
      {"https://evil.test/api/v1", "/me/profile", false},
      {"https://api.velmora.app@evil.test", "/me", false},
      {service, "https://evil.test/me", false},
      {service, "//evil.test/me", false},
  };
  for (const Case& one : cases) {
    engine::http::HttpRequest request;
    request.baseUrl = one.baseUrl;
    request.path = one.path;
    // Holds a slash and an @, which mean something in the host part of a URL; in the query they
    // must not sway the decision.
    request.query = {{"q", "a/b@c"}};
    EXPECT_EQ(!serviceRequestRefusal(request, service).has_value(), one.accepted) << one.baseUrl << one.path;
  }
}

TEST_F(ApiClientCoreTest, ASignedInRequestCarriesTheCommonHeaders) {
  signIn("access-1");
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"name", "Ada"}});
  });
  const HttpResponse response = runUntilDone(api->get("/me/profile", {{"fields", "name"}}));
  EXPECT_EQ(response.json().at("name"), "Ada");
  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest& request = service.requests().front();
  EXPECT_EQ(request.rawQuery, "fields=name");
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(request.headers.get("X-Client-Platform"), "linux");
  EXPECT_EQ(request.headers.get("Accept-Language"),
            wired.container.read(i18n::effectiveLocaleProvider).tag());
  EXPECT_EQ(request.headers.get("X-App-Locale"), request.headers.get("Accept-Language"));
  EXPECT_FALSE(request.headers.get(ClientVersion::kHeaderName).has_value());
  EXPECT_TRUE(logged("API Request | method=GET; path=/me/profile"));
  EXPECT_TRUE(logged("API Response | method=GET; path=/me/profile; statusCode=200"));
}

TEST_F(ApiClientCoreTest, TheClientVersionIsSentOnceSet) {
  signIn();
  ClientVersion::set("1.0.5+173");
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  runUntilDone(api->get("/me/profile"));
  // The version lives in static state and would outlast this test; the test of the common headers
  // expects the header to be missing, so it is unset again here.
  ClientVersion::set(std::nullopt);
  EXPECT_EQ(service.requests().at(0).headers.get(ClientVersion::kHeaderName), "1.0.5+173");
}

TEST_F(ApiClientCoreTest, WithoutATokenOnlyAccountPathsAreSent) {
  struct Case {
    std::string storedToken;  // empty: none stored; "(empty)": an empty text stored
    std::string path;
    bool sent;
  };
  // An empty token counts as none, so it blocks /me/profile just as a missing one does. The path
  // under /auth is still sent, but without an Authorization header.
  const std::vector<Case> cases{
      {"", "/me/profile", false},
      {"(empty)", "/me/profile", false},
      {"", "/auth/api-keys", true},
  };
  service.onGet("/api/v1/auth/api-keys", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  for (const Case& one : cases) {
    service.clearRequests();
    if (one.storedToken == "(empty)") signIn("");
    if (one.sent) {
      runUntilDone(api->get(one.path));
      ASSERT_EQ(service.requests().size(), 1u) << one.path;
      EXPECT_FALSE(service.requests().front().headers.get("Authorization").has_value());
    } else {
      try {
        runUntilDone(api->get(one.path));
        ADD_FAILURE() << one.path << " was sent";
      } catch (const engine::http::HttpCancelledError& error) {
        EXPECT_EQ(error.message(), "No auth token available");
      }
      EXPECT_TRUE(service.requests().empty()) << one.path;
      EXPECT_FALSE(logged("API Error")) << "a local refusal never reaches the error hook";
    }
  }
  EXPECT_TRUE(logged("API request blocked - no auth token | path=/me/profile"));
}

TEST_F(ApiClientCoreTest, AClientOnPlainHttpToARemoteHostSendsNothing) {
  signIn();
  // Built by hand with its own base URL, as the fixture's api points at the fake service. It
  // shares the container, so the session has a token and the address alone is what stops the
  // request.
  ApiClient remote(wired.container, std::make_shared<AuthApiSession>(wired.container),
                   {.baseUrl = "http://api.velmora.app/api/v1"});
  try {
    runUntilDone(remote.get("/me/profile"));
    ADD_FAILURE() << "sent over plain http";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
  }
  EXPECT_TRUE(logged("The service address was refused; no request will be sent"));
}

// Whatever a feature forwards from an answer, a path never takes the bearer token to another place: an
// absolute URL in any scheme and case, or one that names a host, is refused before anything is sent, even
// when it points back at the service itself.
TEST_F(ApiClientCoreTest, AnAbsoluteUrlAsAPathIsRefusedBeforeAnythingIsSent) {
  signIn("access-1");
  // Answers the very path that is asked for, so a request that did get out would succeed and be
  // recorded here instead of failing for some other reason.
  testing::FakeService elsewhere;
  elsewhere.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  std::string host = elsewhere.baseUrl().substr(std::string("http://").size());
  // Backslashes are covered because many URL parsers read them as slashes, which makes two of them
  // name a host just as // does. The last entry points at the service itself and is refused all
  // the same.
  const std::vector<std::string> paths{
      elsewhere.baseUrl() + "/api/v1/me/profile", "HTTP://" + host + "/api/v1/me/profile",
      "hTtPs://" + host + "/api/v1/me/profile",   "//" + host + "/api/v1/me/profile",
      "\\\\" + host + "/api/v1/me/profile",       "/\\" + host + "/api/v1/me/profile",
      "ftp://" + host + "/api/v1/me/profile",     "javascript:alert(1)",
      service.baseUrl() + "/api/v1/me/profile",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    logLines.clear();
    try {
      runUntilDone(api->get(path));
      ADD_FAILURE() << "sent";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
      EXPECT_EQ(error.message(), "The request was refused: An absolute URL was given as a path");
    }
    EXPECT_TRUE(logged("A request outside the service was refused; nothing was sent"));
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "the token went to another host";
  EXPECT_TRUE(service.requests().empty());
  // A relative path still goes where it always went.
  runUntilDone(api->get("/me/profile"));
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].headers.get("Authorization"), "Bearer access-1");
}

TEST_F(ApiClientCoreTest, A401IsRetriedWithSharedRefreshesAndWaits) {
  struct Case {
    std::string name;
    int unauthorized;  // 401 answers before the first success
    bool succeeds;
    int refreshAsks;
    engine::Clock::Duration waited;
  };
  // The ladder is one request and up to four re-sends. The first re-send goes at once, the second
  // after a refresh ask, the third after an ask and 0.5 s, the fourth after an ask and 1 s. Two
  // 401s therefore end at call three with one ask and no wait; five use up all calls, with three
  // asks and 500 + 1000 = 1500 ms.
  const std::vector<Case> cases{
      {"second retry succeeds", 2, true, 1, 0ms},
      {"all four retries refused", 5, false, 3, 1500ms},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    clock.advance(AuthService::kRefreshCooldown + 1s);  // no cached refresh from the case before
    logLines.clear();
    profileCalls = 0;
    refreshes = 0;
    signInWithRefresh();
    std::vector<std::pair<int, nlohmann::json>> answers(static_cast<std::size_t>(one.unauthorized),
                                                        {401, {{"error", "Unauthorized"}}});
    answerProfileWith(answers);
    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    const engine::Clock::Duration waited = runOnFakeTime(api->get("/me/profile"), response, failure);

    EXPECT_EQ(response.has_value(), one.succeeds);
    // An ask is logged each time the ladder wants a new token, whether or not the service is
    // called for it, so this number may be higher than refreshes: three asks against one refresh
    // in the second case.
    EXPECT_EQ(countLogged("Attempting token refresh before retry"),
              static_cast<std::size_t>(one.refreshAsks));
    EXPECT_EQ(refreshes, 1) << "later asks within the cooldown share the first refresh";
    EXPECT_GE(waited, one.waited);
    EXPECT_LT(waited, one.waited + 200ms);
    if (one.succeeds) {
      EXPECT_EQ(response->json().at("name"), "Ada");
      EXPECT_FALSE(response->request.hasExtra(std::string(ApiClient::kBackoffActiveExtra)));
      EXPECT_EQ(profileCalls, 3u);
      EXPECT_FALSE(logged("401 backoff before retry"));
    } else {
      ASSERT_TRUE(failure);
      try {
        std::rethrow_exception(failure);
      } catch (const HttpError& error) {
        EXPECT_EQ(error.statusCode(), 401);
        EXPECT_FALSE(error.request().hasExtra(std::string(ApiClient::kBackoffActiveExtra)));
      }
      EXPECT_EQ(profileCalls, 5u);
      EXPECT_TRUE(logged("401 backoff before retry | attempt=3; delay_ms=500"));
      EXPECT_TRUE(logged("401 backoff before retry | attempt=4; delay_ms=1000"));
      EXPECT_TRUE(logged("401 retry budget exhausted | attempts=4"));
      EXPECT_TRUE(logged("Unauthorized request observed; keeping local session."));
    }
    // The retried requests carried the refreshed token.
    EXPECT_EQ(sent.back().headers.get("Authorization"), "Bearer access-2");
    sent.clear();
  }
}

// A signed-in start sends several requests at once; when the service refuses them all and the refresh is
// still in its cooldown, each request's ladder keeps its own waits: the first re-send at once, the second
// after the (cached) refresh, then 0.5 s and 1 s. No request's re-send waits for another request's ladder.
TEST_F(ApiClientCoreTest, ConcurrentRefusedRequestsEachResendAtOnce) {
  signInWithRefresh();
  // Spends the refresh up front: the count is now 1 and the cooldown runs, so the asks of the four
  // ladders are met without another call to the service.
  runUntilDone(wired.container.read(authServiceProvider)->refreshSession());
  ASSERT_EQ(refreshes, 1);
  const engine::Clock::TimePoint start = clock.now();
  const std::vector<std::string> paths{"/me/profile", "/me/numbers", "/me/calls", "/me/subscriptions"};
  std::map<std::string, std::vector<engine::Clock::Duration>> arrivals;
  for (const std::string& path : paths) {
    // path and start are copied into the handler, while arrivals is shared by reference and must
    // outlive the requests. The fake clock supplies the times, so two arrivals with no wait
    // between them are exactly equal.
    service.onGet("/api/v1" + path, [this, path, start, &arrivals](const RecordedRequest&, FakeReply& reply) {
      arrivals[path].push_back(clock.now() - start);
      reply.json({{"error", "Unauthorized"}}, 401);
    });
  }
  // Turns a refused request into its status code, so the four outcomes can be read side by side
  // instead of as one exception. An error without a status gives 0, which the comparison with 401
  // would catch.
  const auto statusOf = [](engine::Task<HttpResponse> request) -> engine::Task<int> {
    try {
      co_await std::move(request);
      co_return 200;
    } catch (const HttpError& error) {
      co_return error.statusCode().value_or(0);
    }
  };
  std::optional<std::tuple<int, int, int, int>> statuses;
  std::exception_ptr failure;
  runOnFakeTime(engine::whenAll(statusOf(api->get(paths[0])), statusOf(api->get(paths[1])),
                                statusOf(api->get(paths[2])), statusOf(api->get(paths[3]))),
                statuses, failure);
  ASSERT_FALSE(failure);
  ASSERT_TRUE(statuses);
  EXPECT_EQ(*statuses, std::make_tuple(401, 401, 401, 401));
  EXPECT_EQ(refreshes, 1) << "the asks within the cooldown share the refresh made before";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Counted from its first arrival, a path is asked at about 0, 0, 0, 0.5 and 1.5 s. Each upper
    // bound is 100 ms above the wait; a ladder held up behind another's wait of 0.5 s or more
    // would overstep it.
    const std::vector<engine::Clock::Duration>& times = arrivals[path];
    ASSERT_EQ(times.size(), 5u) << "the request and four re-sends";
    EXPECT_EQ(times[1], times[0]) << "the first re-send follows the refusal at once";
    EXPECT_EQ(times[2], times[1]) << "the second follows the cached refresh at once";
    EXPECT_GE(times[3] - times[2], 500ms);
    EXPECT_LT(times[3] - times[2], 600ms);
    EXPECT_GE(times[4] - times[3], 1000ms);
    EXPECT_LT(times[4] - times[3], 1100ms);
  }
}

TEST_F(ApiClientCoreTest, ARetryThatFailsOtherwiseEndsTheLadderUntouched) {
  struct Case {
    std::string name;
    int status;
    nlohmann::json body;
  };
  // Both fail on the first re-send, call two, after a single 401. The 403 carries a code that
  // would send the user to device management if it came as the first answer.
  const std::vector<Case> cases{
      {"server error", 500, {{"error", "Server text"}}},
      {"device limit", 403, {{"code", "device_limit_exceeded"}, {"error", "Too many devices"}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    profileCalls = 0;
    signInWithRefresh();
    answerProfileWith({{401, nlohmann::json::object()}, {one.status, one.body}});
    wired.router->go("/build");
    drainMainLoop();
    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    runOnFakeTime(api->get("/me/profile"), response, failure);
    ASSERT_TRUE(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), one.status);
      // The generic text is expected although the body has an error text, which would become the
      // message if this were the first answer.
      EXPECT_EQ(error.message(), "The request failed with status " + std::to_string(one.status));
    }
    EXPECT_EQ(profileCalls, 2u);
    EXPECT_EQ(wired.router->location(), "/build") << "a retry's 403 is not acted on";
  }
}

TEST_F(ApiClientCoreTest, ARefreshThatLeavesOnlyDeviceManagementStopsTheRetries) {
  signInWithRefresh("device_mgmt_only");
  // The third 401 is there to be left over: a ladder that went on would use it and bring the count
  // to 3.
  answerProfileWith({{401, {}}, {401, {}}, {401, {}}});
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  runOnFakeTime(api->get("/me/profile"), response, failure);
  ASSERT_TRUE(failure);
  EXPECT_EQ(profileCalls, 2u) << "the first retry ran, then the refresh changed the scope";
  EXPECT_TRUE(logged("Scope changed to device_mgmt_only, redirecting"));
  EXPECT_EQ(wired.router->location(), "/device-management");
  EXPECT_EQ(wired.container.read(postAuthGateProvider)->pending(), PostAuthDestination::deviceManagement);
}

TEST_F(ApiClientCoreTest, The403CodesRouteTheUser) {
  struct Case {
    std::string code;
    bool signedIn;
    std::string location;
    bool gateSet;
  };
  // The same code with and without a session differs only in the gate: the user is taken to the
  // device screen both times, but a pending destination is recorded just for the signed-in one.
  // The last row shows that a code with no route of its own moves nobody.
  const std::vector<Case> cases{
      {"device_limit_exceeded", true, "/device-management", true},
      {"device_limit_exceeded", false, "/device-management", false},
      {"recent_auth_required", true, "/login", false},
      {"account_pending_deletion", true, "/account-deletion", false},
      {"some_other_code", true, "/build", false},
  };
  // Needed for the pending deletion case, where the client asks for the status to fill in the next
  // screen. This reply has no requested_at, which must arrive there as an empty text.
  service.onGet("/api/v1/auth/account/deletion-status", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"status", "pending"}, {"scheduled_for", "2027-01-30T00:00:00Z"}});
  });
  for (const Case& one : cases) {
    SCOPED_TRACE(one.code);
    signIn();
    // Set after signIn so that it has the last word: the second case keeps its token but counts as
    // having no session present.
    wired.container.read(sessionPresenceProvider)->set(one.signedIn);
    // The first case leaves a pending destination, and the second expects none.
    wired.container.read(postAuthGateProvider)->clear();
    wired.router->go("/build");
    drainMainLoop();
    service.onGet("/api/v1/me/profile", [&](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"code", one.code}, {"error", "Refused"}}, 403);
    });
    try {
      runUntilDone(api->get("/me/profile"));
      ADD_FAILURE() << "succeeded";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), 403);
      EXPECT_EQ(error.response()->json().at("code"), one.code) << "the service's body stays for the message";
    }
    // The move may come after the request has already failed, above all for the pending deletion,
    // which needs another request first. The check that follows reports the location actually
    // reached.
    runMainLoopUntil([&] { return wired.router->location() == one.location; }, 2s);
    EXPECT_EQ(wired.router->location(), one.location);
    EXPECT_EQ(wired.container.read(postAuthGateProvider)->pending().has_value(), one.gateSet);
    if (one.code == "recent_auth_required") {
      EXPECT_NE(wired.router->state().extraAs<LoginReason>(), nullptr);
    }
    if (one.code == "account_pending_deletion") {
      EXPECT_EQ(routeExtraText(wired.router->state().extra, "scheduled_for"), "2027-01-30T00:00:00Z");
      EXPECT_EQ(routeExtraText(wired.router->state().extra, "requested_at"), "");
    }
  }
}

TEST_F(ApiClientCoreTest, ANewerServerTokenVersionForcesALogout) {
  struct Case {
    std::int64_t local;
    std::string server;
    bool logout;
  };
  // Only a larger version on the server logs out. A local 0 does not count as older, equal and
  // smaller values change nothing, and the text must be a whole number: "7.5" read up to its point
  // would give 7, more than 6, and force a logout.
  const std::vector<Case> cases{
      {0, "7", false}, {6, "7", true},      {7, "7", false},
      {8, "7", false}, {6, "seven", false}, {6, "7.5", false},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(std::to_string(one.local) + " vs " + one.server);
    signIn();
    wired.preferences->setInt(AuthTokens::kTokenVersionKey, one.local);
    wired.router->go("/build");
    drainMainLoop();
    service.onGet("/api/v1/me/profile", [&](const RecordedRequest&, FakeReply& reply) {
      reply.header("x-token-version", one.server).json({{"ok", true}});
    });
    const HttpResponse response = runUntilDone(api->get("/me/profile"));
    EXPECT_EQ(response.json().at("ok"), true) << "the answer is delivered either way";
    if (one.logout) {
      EXPECT_TRUE(runMainLoopUntil([&] { return wired.router->location() == "/login"; }, 2s));
      EXPECT_TRUE(logged("Token version mismatch: local=6 server=7 — forcing logout"));
    } else {
      // Lets any navigation that is waiting take place first; without it the check could pass
      // merely because a logout had not run yet.
      drainMainLoop();
      EXPECT_EQ(wired.router->location(), "/build");
    }
  }
}

TEST_F(ApiClientCoreTest, TheServicesErrorTextBecomesTheMessage) {
  struct Case {
    nlohmann::json body;
    std::string message;
  };
  // Only a text in error replaces the message; when it is missing or is the number 42, the text
  // built from the status stays. The code is not used as a substitute.
  const std::vector<Case> cases{
      {{{"code", "invalid_phone"}, {"error", "Bad phone"}}, "Bad phone"},
      {{{"code", "invalid_phone"}}, "The request failed with status 400"},
      {{{"code", "invalid_phone"}, {"error", 42}}, "The request failed with status 400"},
  };
  signIn();
  for (const Case& one : cases) {
    service.onPost("/api/v1/me/sms",
                   [&](const RecordedRequest&, FakeReply& reply) { reply.json(one.body, 400); });
    try {
      runUntilDone(api->post("/me/sms", {{"to", "+491701234567"}}));
      ADD_FAILURE() << "succeeded";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.message(), one.message);
      EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
      EXPECT_EQ(error.statusCode(), 400);
    }
  }
  EXPECT_TRUE(logged("API Error | method=POST; path=/me/sms; statusCode=400; errorType=badResponse"));
  EXPECT_FALSE(logged("+491701234567")) << "paths and bodies never reach the log";
}

TEST_F(ApiClientCoreTest, TheGenericOperationsSendTheirBodiesAndQueries) {
  signIn();
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    service.on(method, "/api/v1/me/items/:id",
               [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  }
  runUntilDone(api->get("/me/items/1", {{"a", "b c"}}));
  runUntilDone(api->post("/me/items/2", {{"x", 1}}));
  runUntilDone(api->put("/me/items/3", {{"y", 2}}));
  // del sends its map as a query, whereas the same shape given to post or put becomes the JSON
  // body.
  runUntilDone(api->del("/me/items/4", {{"force", "true"}}));
  const auto& requests = service.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].rawQuery, "a=b%20c");
  EXPECT_EQ(requests[1].json(), nlohmann::json({{"x", 1}}));
  EXPECT_EQ(requests[2].method, "PUT");
  EXPECT_EQ(requests[2].json(), nlohmann::json({{"y", 2}}));
  EXPECT_EQ(requests[3].method, "DELETE");
  EXPECT_EQ(requests[3].rawQuery, "force=true");
  EXPECT_TRUE(requests[3].body.empty());
}

// A POST or PUT without a body sends nothing after the headers, not a JSON null or an empty object; one with
// a body names its type.
TEST_F(ApiClientCoreTest, APostOrPutWithoutABodySendsNoBodyAndNoType) {
  signIn();
  for (const char* method : {"POST", "PUT"}) {
    service.on(method, "/api/v1/me/items/:id", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ok", true}});
    });
  }
  runUntilDone(api->post("/me/items/5"));
  runUntilDone(api->put("/me/items/6"));
  // An empty object is still a body that was given, so it goes out as {} with a type, unlike the
  // two calls above that pass nothing.
  runUntilDone(api->put("/me/items/7", nlohmann::json::object()));
  const auto& requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::pair<const char*, const char*> bodiless[] = {{"POST", "/api/v1/me/items/5"},
                                                          {"PUT", "/api/v1/me/items/6"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(bodiless[i].first);
    EXPECT_EQ(requests[i].method, bodiless[i].first);
    EXPECT_EQ(requests[i].path, bodiless[i].second);
    EXPECT_EQ(requests[i].body, "");
    EXPECT_FALSE(requests[i].headers.get("Content-Type").has_value());
  }
  EXPECT_EQ(requests[2].body, "{}");
  EXPECT_EQ(requests[2].headers.get("Content-Type"), "application/json");
}

// Work that holds the client by itself (a task no provider owns) keeps the object, never the container it
// was made in: a request still on its way when the container goes, or one started after, ends cancelled,
// and nothing it would do next reaches the container that is gone.
TEST(ApiClientLifetime, RequestsOfAClientWhoseContainerWentEndCancelled) {
  FakeService service;
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    // The delay leaves room to drop the container between the arrival of the request and its
    // answer.
    reply.delay(300ms).json({{"name", "Ada"}});
  });
  auto wired = std::make_unique<AuthTestContainer>(
      service, std::vector<engine::Override>{engine::overrideWithValue(
                   apiClientSettingsProvider, std::make_shared<const ApiClientSettings>(
                                                  ApiClientSettings{service.baseUrl() + "/api/v1"}))});
  runUntilDone(wired->keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  // This pointer is what keeps the client alive once the container is reset, so the second request
  // below can still be started on it.
  std::shared_ptr<ApiClient> api = wired->container.read(apiClientProvider);

  struct Outcome {
    bool done = false;
    bool answered = false;
    std::exception_ptr failure;
  };
  const auto fetch = [](std::shared_ptr<ApiClient> client, Outcome& outcome) -> engine::Task<void> {
    try {
      engine::Task<HttpResponse> request = client->get("/me/profile");
      (void)co_await std::move(request);
      outcome.answered = true;
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    outcome.done = true;
  };
  Outcome inFlight;
  engine::spawn(fetch(api, inFlight), "profile in flight");
  // The request must have reached the service first; dropping the container any earlier would test
  // a request that was never sent, which is what the second half covers.
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  wired.reset();
  ASSERT_TRUE(runMainLoopUntil([&] { return inFlight.done; }));
  EXPECT_FALSE(inFlight.answered) << "the answer reached a client whose container is gone";
  EXPECT_THROW(std::rethrow_exception(inFlight.failure), engine::CancelledError);

  Outcome later;
  engine::spawn(fetch(api, later), "profile after the container");
  ASSERT_TRUE(runMainLoopUntil([&] { return later.done; }));
  EXPECT_FALSE(later.answered);
  EXPECT_THROW(std::rethrow_exception(later.failure), engine::CancelledError);
  EXPECT_EQ(service.requests().size(), 1u) << "nothing more was sent";
}

TEST(ApiUnwrapping, EachKindRefusesAnotherJsonType) {
  // Builds a response by hand, so no service is needed. nlohmann's json reads braces around pairs
  // that start with a text as an object, so {{"a", 1}} is an object, while {1, 2} is an array.
  const auto answer = [](nlohmann::json body) {
    HttpResponse response;
    response.statusCode = 200;
    response.data = std::move(body);
    return response;
  };
  EXPECT_EQ(ApiClient::object(answer({{"a", 1}})).at("a"), 1);
  EXPECT_THROW(ApiClient::object(answer(nlohmann::json::array())), JsonTypeError);
  EXPECT_EQ(ApiClient::list(answer({1, 2})).size(), 2u);
  EXPECT_THROW(ApiClient::list(answer({{"a", 1}})), JsonTypeError);
  EXPECT_EQ(ApiClient::memberList(answer({{"items", {1}}}), "items").size(), 1u);
  // A missing member is an empty list, but one of another type is an error, and so is an answer
  // that is not an object at all.
  EXPECT_TRUE(ApiClient::memberList(answer({{"other", 1}}), "items").empty());
  EXPECT_THROW(ApiClient::memberList(answer({{"items", "x"}}), "items"), JsonTypeError);
  EXPECT_THROW(ApiClient::memberList(answer(nlohmann::json::array()), "items"), JsonTypeError);
  HttpResponse text;
  // Plain text is held as a std::string and not as JSON, which has to fail in the same way as JSON
  // of a wrong type.
  text.data = std::string("not json");
  EXPECT_THROW(ApiClient::object(text), JsonTypeError);
}

TEST(ApiSegment, AnIdentifierStaysOneSegment) {
  for (const std::string id : {"a/b", "..", "x?y=1", "+4917", "a#b", "%2F"}) {
    const std::string encoded = ApiClient::segment(id);
    EXPECT_EQ(encoded.find_first_of("/?#"), std::string::npos) << id;
    // Two dots contain none of the characters looked for above, yet a URL parser would take them
    // as a step up the path, so they must be changed as well.
    EXPECT_NE(encoded, "..");
  }
  // With no text there is no segment, and the path would end at its parent.
  EXPECT_THROW(ApiClient::segment(""), ArgumentError);
}

}  // namespace
}  // namespace velmora::testing
