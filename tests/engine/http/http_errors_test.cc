// Every way a request fails, and the kind it is reported with: refused and dropped connections, timeouts,
// statuses refused by the status rule, cancellation by token, by a time limit and by the owner going.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/async/alive_token.h"
#include "engine/async/failure_is.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_client.h"
#include "engine/http/http_failure.h"
#include "engine/http/soup_exchange.h"
#include "tests/engine/http/raw_http_server.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;

// Runs the request to its end and returns the HttpError it failed with. An exception of another
// type passes through and fails the test, so each use also asserts that the failure is an
// HttpError.
HttpError failureOf(Task<HttpResponse> task) {
  try {
    runUntilDone(std::move(task));
  } catch (const HttpError& error) {
    return error;
  }
  // A request that succeeds ends here, so a test can't go on with an error that never happened.
  throw std::runtime_error("the request did not fail");
}

// A request started in the background, for tests that act while it is in flight.
struct InFlight {
  bool done = false;
  // Set once the wrapping coroutine gets past its co_await, whether by result or by HttpError. It
  // stays false if the coroutine is destroyed while suspended, which the owner test relies on.
  bool resumed = false;
  std::optional<HttpError> error;
};

// Starts the request without waiting and returns the state that it fills in. The state is shared
// because the coroutine and the test may each outlive the other's interest in it.
std::shared_ptr<InFlight> startInBackground(Task<HttpResponse> task, AliveToken* owner = nullptr) {
  auto state = std::make_shared<InFlight>();
  // The task and the state are passed as parameters and not captured: parameters are moved into
  // the coroutine's frame, while captures would live in this temporary lambda, which is gone
  // before the coroutine resumes.
  auto body = [](Task<HttpResponse> inner, std::shared_ptr<InFlight> out) -> Task<void> {
    try {
      (void)co_await std::move(inner);
    } catch (const HttpError& error) {
      out->error.emplace(error);
    }
    out->resumed = true;
    out->done = true;
  }(std::move(task), state);
  // With an owner, the coroutine's life is tied to the token, and destroying the token ends it.
  // Without one it runs until the request finishes.
  if (owner) {
    spawn(std::move(body), *owner, "in-flight");
  } else {
    spawn(std::move(body), "in-flight");
  }
  return state;
}

class HttpErrorsTest : public ::testing::Test {
 protected:
  FakeService service;
  // No path in the base URL here, so routes and requested paths are the same.
  HttpClient client{{.baseUrl = service.baseUrl()}};
};

TEST_F(HttpErrorsTest, aRefusedPortIsAConnectionError) {
  const std::string refusedUrl = FakeService::refusedBaseUrl();
  HttpClient refused({.baseUrl = refusedUrl});
  // The extra is not looked up on the server; it is attached to the request so that the error can
  // hand it back, as the last expectation checks.
  HttpError error = failureOf(refused.get("/anything", {.extras = {{"trace", std::string("t-1")}}}));
  EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
  // Nothing answered, so there is no response to read. The error still carries the request with
  // its method and full URL.
  EXPECT_FALSE(error.response());
  EXPECT_EQ(error.request().method, "GET");
  EXPECT_EQ(error.request().url(), refusedUrl + "/anything");
  EXPECT_EQ(error.request().extra<std::string>("trace"), "t-1");
}

TEST_F(HttpErrorsTest, aDroppedConnectionIsAConnectionError) {
  service.onPost("/drop", [](const RecordedRequest&, FakeReply& reply) { reply.drop(); });
  HttpError error = failureOf(client.post("/drop", nlohmann::json{{"a", 1}}));
  EXPECT_EQ(error.kind(), HttpErrorKind::connectionError) << error.message();
  // At least one and not exactly one: the test leaves open whether a dropped request is tried
  // again.
  EXPECT_GE(service.requests().size(), 1u);
}

TEST_F(HttpErrorsTest, anAnswerLaterThanTheReceiveTimeoutIsAReceiveTimeout) {
  // Created before the request starts, so that the timeout is measured on the clock that the test
  // moves.
  velmora::testing::FakeTime clock;
  service.onGet("/slow", [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json({}); });
  auto request = startInBackground(client.get("/slow", {.receiveTimeout = 500ms}));
  // The clock may move only after the server has the request; from then on the client is waiting
  // for the answer, which is the wait the receive timeout covers.
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  // One millisecond short of the limit of 500 ms, then the last one: 499 must not end the request
  // and 500 must.
  clock.advance(499ms);
  EXPECT_FALSE(request->done);
  clock.advance(1ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return request->done; }));
  ASSERT_TRUE(request->error);
  EXPECT_EQ(request->error->kind(), HttpErrorKind::receiveTimeout);
}

TEST_F(HttpErrorsTest, aStatusTheRuleRefusesIsABadResponseWithTheDecodedBody) {
  service.onGet("/json", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "boom"}, {"error", "Something broke"}}, 500);
  });
  service.onGet("/text",
                [](const RecordedRequest&, FakeReply& reply) { reply.status(503).body("down for a bit"); });
  service.onGet("/ok", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });

  HttpError json = failureOf(client.get("/json"));
  EXPECT_EQ(json.kind(), HttpErrorKind::badResponse);
  EXPECT_EQ(json.statusCode(), 500);
  EXPECT_EQ(json.response()->json()["error"], "Something broke");
  // withMessage() gives an error with another text and leaves the rest in place: the next line
  // still finds status 500 on it.
  EXPECT_EQ(json.withMessage("Something broke").message(), "Something broke");
  EXPECT_EQ(json.withMessage("x").statusCode(), 500);

  HttpError text = failureOf(client.get("/text"));
  EXPECT_EQ(text.statusCode(), 503);
  EXPECT_EQ(std::get<std::string>(text.response()->data), "down for a bit");

  // The rule replaces the default one, so even a 200 becomes a bad response when just 201 is
  // accepted. The kind follows the rule and not the class of the status.
  HttpError refusedOk =
      failureOf(client.get("/ok", {.validateStatus = [](int status) { return status == 201; }}));
  EXPECT_EQ(refusedOk.kind(), HttpErrorKind::badResponse);
  EXPECT_EQ(refusedOk.statusCode(), 200);
}

// The status and the code that callers sort a failure by, read from the failure as it travels (an
// exception_ptr): only an answer of the service has them, and only a JSON object's string "code" is a code.
TEST_F(HttpErrorsTest, aFailuresStatusAndCodeAreThoseOfTheServicesAnswer) {
  service.onGet("/signed-out", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "unauthorized"}}, 401);
  });
  service.onGet("/none", [](const RecordedRequest&, FakeReply& reply) { reply.status(404).body("none"); });
  service.onGet("/number-code", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", 7}}, 409);
  });
  // The list holds a string that could pass for a code, but it isn't the "code" member of an
  // object, so no code may be reported.
  service.onGet("/list", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(nlohmann::json::array({"job_history_retained"}), 409);
  });
  HttpClient refused({.baseUrl = FakeService::refusedBaseUrl()});
  // Catches any exception and keeps it as an exception_ptr, the form the functions under test
  // take. A request that succeeded would yield a null pointer and then miss its expected status.
  auto failed = [](Task<HttpResponse> task) {
    try {
      runUntilDone(std::move(task));
    } catch (...) {
      return std::current_exception();
    }
    return std::exception_ptr();
  };
  struct Case {
    const char* name;
    std::exception_ptr failure;
    std::optional<int> status;
    std::optional<std::string> code;
  };
  // The requests run while this table is built, one after another, so by the loop below each
  // failure is already complete. The last three rows have no HTTP answer behind them: no
  // connection, a foreign exception and a null pointer.
  const Case cases[] = {
      {"a 401 with a code", failed(client.get("/signed-out")), 401, "unauthorized"},
      {"a 404 of text", failed(client.get("/none")), 404, std::nullopt},
      {"a code that is no string", failed(client.get("/number-code")), 409, std::nullopt},
      {"a body that is no object", failed(client.get("/list")), 409, std::nullopt},
      {"no answer", failed(refused.get("/anything")), std::nullopt, std::nullopt},
      {"another failure", std::make_exception_ptr(std::runtime_error("disk full")), std::nullopt,
       std::nullopt},
      {"no failure", std::exception_ptr(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(httpStatusOf(c.failure), c.status);
    // An empty optional compares unequal to 401, so the rows without a status expect false here.
    EXPECT_EQ(hasHttpStatus(c.failure, 401), c.status == 401);
    EXPECT_EQ(httpErrorCodeOf(c.failure), c.code);
    // A status implies an HttpError, but not the reverse: "no answer" is the one row that is an
    // HttpError without a status, hence the exception by name.
    EXPECT_EQ(failureIs<HttpError>(c.failure), c.status.has_value() || std::string(c.name) == "no answer");
    EXPECT_FALSE(failureIs<std::logic_error>(c.failure));
  }
}

TEST_F(HttpErrorsTest, anInvalidUrlIsUnknownAndNothingIsSent) {
  // One base URL parses but has a scheme other than http, the other can't be parsed at all. Both
  // have to surface as HttpError, because failureOf() lets other exception types through.
  HttpClient broken({.baseUrl = "ftp://127.0.0.1"});
  EXPECT_EQ(failureOf(broken.get("/x")).kind(), HttpErrorKind::unknown);
  HttpClient garbage({.baseUrl = "http://[not a host"});
  EXPECT_EQ(failureOf(garbage.get("/x")).kind(), HttpErrorKind::unknown);
}

TEST_F(HttpErrorsTest, cancellingTheTokenCancelsTheRequestInFlight) {
  service.onGet("/hang", [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json({}); });
  CancelToken token;
  auto request = startInBackground(client.get("/hang", {.cancelToken = token}));
  // Cancelling before the server has seen the request would test a different case, the one of a
  // request that was never sent.
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  token.cancel();
  EXPECT_FALSE(request->done);  // never resumed inside cancel()
  ASSERT_TRUE(runMainLoopUntil([&] { return request->done; }));
  ASSERT_TRUE(request->error);
  EXPECT_EQ(request->error->kind(), HttpErrorKind::cancelled);
  // The server learns of the closed connection on a later turn of the main loop than the client's
  // own failure, so it is waited for and not checked at once.
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
}

TEST_F(HttpErrorsTest, aTokenCancelledBetweenBodyChunksFailsInsteadOfTruncating) {
  const std::string big(200 * 1024, 'x');
  service.onGet("/big", [big](const RecordedRequest&, FakeReply& reply) { reply.body(big, "text/plain"); });
  CancelToken token;
  // The options hold a copy of the token, yet cancelling the local one from the progress callback
  // reaches the request. By then a part of the body has arrived, and returning that part as a
  // success would pass off a truncated text as whole.
  HttpOptions options{
      .responseType = ResponseType::text,
      .cancelToken = token,
      .onReceiveProgress = [&](std::uint64_t, std::optional<std::uint64_t>) { token.cancel(); }};
  EXPECT_EQ(failureOf(client.get("/big", options)).kind(), HttpErrorKind::cancelled);
}

TEST_F(HttpErrorsTest, anAlreadyCancelledTokenSendsNothing) {
  CancelToken token;
  token.cancel();
  // No route is registered for this path; the empty request list below, not the kind alone, shows
  // that the token is looked at before sending.
  EXPECT_EQ(failureOf(client.get("/never", {.cancelToken = token})).kind(), HttpErrorKind::cancelled);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(HttpErrorsTest, aTimeLimitAroundTheRequestAbortsIt) {
  velmora::testing::FakeTime clock;
  service.onGet("/hang", [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json({}); });
  bool timedOut = false;
  bool done = false;
  // The coroutine takes the client and both flags as reference parameters, since captures would
  // vanish with the temporary lambda. The references hold because the test waits for done before
  // its locals go.
  spawn(
      [](HttpClient& http, bool& timedOut, bool& done) -> Task<void> {
        try {
          (void)co_await withTimeout(http.get("/hang"), 2s);
        } catch (const TimeoutError&) {
          // The time limit shows up as TimeoutError and not as an HttpError, so code that sets a
          // limit from outside has to catch that type as well.
          timedOut = true;
        }
        done = true;
      }(client, timedOut, done),
      "timeout");
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  clock.advance(2s);
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  EXPECT_TRUE(timedOut);
  // Throwing to the caller isn't enough: the request underneath has to be aborted too, or it would
  // go on waiting for the server after nobody wants the answer.
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
}

TEST_F(HttpErrorsTest, anOwnerDestroyedMidRequestCancelsItAndNothingResumes) {
  service.onGet("/hang", [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json({}); });
  auto owner = std::make_unique<AliveToken>();
  auto request = startInBackground(client.get("/hang"), owner.get());
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  // Destroying the token in mid-request is the act under test; the server must then see the
  // connection dropped although no cancel token was given.
  owner.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
  // Gives any resumption still queued the chance to run; without it the two expectations below
  // could pass merely because it was too early.
  velmora::testing::drainMainLoop();
  EXPECT_FALSE(request->resumed);
  // Not even a cancelled error is delivered, since the code that would receive it belongs to the
  // owner that is gone. Destroying the client, tested next, does deliver one.
  EXPECT_FALSE(request->error);
}

TEST_F(HttpErrorsTest, destroyingTheClientAbortsItsRequests) {
  service.onGet("/hang", [](const RecordedRequest&, FakeReply& reply) { reply.delay(60s).json({}); });
  // Held by pointer so that the test can destroy the client while its request is still open.
  auto own = std::make_unique<HttpClient>(HttpClientOptions{.baseUrl = service.baseUrl()});
  auto request = startInBackground(own->get("/hang"));
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == 1; }));
  own.reset();
  ASSERT_TRUE(runMainLoopUntil([&] { return request->done; }));
  // The waiting coroutine outlives the client and has to be resumed, or it would hang for good; it
  // sees the loss of the client as a cancellation.
  EXPECT_EQ(request->error->kind(), HttpErrorKind::cancelled);
}

TEST(HttpErrorTexts, quoteNothingThePeerSent) {
  // The peer's bytes carry a marker; no error text may repeat any of it.
  const std::string marker = "PEER-SECRET-4711";
  struct Case {
    const char* name;
    std::string answer;
    HttpErrorKind kind;
    std::string message;
  };
  // The marker is placed in a different spot in each answer: the redirect target, the status line,
  // the body, and the reason phrase together with the body. It is 16 bytes long, so the third
  // answer falls 84 short of its declared 100, while the last one's length of 16 is exact.
  const std::vector<Case> cases = {
      {"a redirect to a file",
       "HTTP/1.1 302 Found\r\nLocation: file:///etc/" + marker + "\r\nContent-Length: 0\r\n\r\n",
       HttpErrorKind::unknown, "The response redirected to a location that is not http or https"},
      {"a garbled head", "HTTP/1.1 2" + marker + "\r\n\r\n", HttpErrorKind::connectionError,
       "The response could not be read"},
      {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + marker,
       HttpErrorKind::connectionError, "The connection ended before the whole response body arrived"},
      {"an error body", "HTTP/1.1 500 " + marker + "\r\nContent-Length: 16\r\n\r\n" + marker,
       HttpErrorKind::badResponse, "The request failed with status 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and client for each row, so a connection broken by one answer can't affect the
    // next.
    testing::RawHttpServer raw;
    raw.answer("/x", c.answer);
    HttpClient client({.baseUrl = raw.baseUrl()});
    HttpError error = failureOf(client.get("/x", {.responseType = ResponseType::text}));
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_EQ(error.message(), c.message);
    // what() is searched as well as message(), because it is the text that generic exception
    // handlers log.
    EXPECT_EQ(std::string(error.what()).find(marker), std::string::npos);
  }
}

TEST(HttpErrorKinds, gioAndSoupErrorsMapToKindsByPhase) {
  using detail::classifyError;
  using detail::ExchangePhase;
  struct Case {
    // GLib error codes are numbered separately within each domain, so a code means nothing without
    // its domain.
    GQuark domain;
    int code;
    ExchangePhase phase;
    HttpErrorKind kind;
  };
  // The phase matters where one code has several meanings. G_IO_ERROR_TIMED_OUT becomes a
  // connection, send or receive timeout depending on it, with the body phase counted as receiving;
  // G_IO_ERROR_FAILED is a connection error while connecting but unknown once the body is being
  // read.
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, ExchangePhase::connecting, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ExchangePhase::connecting, HttpErrorKind::connectionTimeout},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ExchangePhase::sending, HttpErrorKind::sendTimeout},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ExchangePhase::receiving, HttpErrorKind::receiveTimeout},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ExchangePhase::body, HttpErrorKind::receiveTimeout},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, ExchangePhase::receiving, HttpErrorKind::cancelled},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, ExchangePhase::connecting, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, ExchangePhase::connecting, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, ExchangePhase::receiving, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, ExchangePhase::body, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_FAILED, ExchangePhase::connecting, HttpErrorKind::connectionError},
      {G_IO_ERROR, G_IO_ERROR_FAILED, ExchangePhase::body, HttpErrorKind::unknown},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, ExchangePhase::connecting,
       HttpErrorKind::connectionError},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, ExchangePhase::connecting, HttpErrorKind::connectionError},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, ExchangePhase::receiving,
       HttpErrorKind::connectionError},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, ExchangePhase::receiving,
       HttpErrorKind::unknown},
  };
  for (const Case& c : cases) {
    // The function is called directly, without a network, which allows pairs of code and phase
    // that would be hard to provoke with a real server.
    EXPECT_EQ(classifyError(c.domain, c.code, c.phase), c.kind)
        << g_quark_to_string(c.domain) << " " << c.code << " in phase " << static_cast<int>(c.phase);
  }
}

}  // namespace
}  // namespace velmora::engine::http
