// The interceptor chain: hooks run in the order they were added, each step (pass on, resolve, reject) goes
// where it should, and an error hook can send the request again through the whole chain.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/http/function_interceptor.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;
using namespace std::chrono_literals;

class InterceptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sends the `X-Step` header back in the body, so a test can see what the request hooks had
    // made of it by the time it was sent.
    service.onGet("/ok", [](const RecordedRequest& request, FakeReply& reply) {
      reply.json({{"seen", request.headers.get("X-Step").value_or("")}});
    });
    // The 500 turns the request into a failure and so brings the error hooks into play.
    service.onGet("/fail", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"error", "nope"}}, 500);
    });
  }

  // An interceptor that logs each hook it runs as "<name>:<hook>" and passes everything on.
  std::shared_ptr<HttpInterceptor> recorder(std::string name) {
    // `name` is captured by value because the hooks run long after this call has returned. `log`
    // is reached through `this`, so recorders in one chain write to one list and their entries
    // show the order across interceptors.
    return std::make_shared<FunctionInterceptor>(
        [this, name](HttpRequest request) -> Task<RequestStep> {
          log.push_back(name + ":request");
          // Appends to what earlier hooks left: no header becomes `a`, and a following recorder
          // `b` makes it `ab`. The reverse order would give `ba`.
          request.headers.set("X-Step", request.headers.get("X-Step").value_or("") + name);
          co_return RequestStep::next(std::move(request));
        },
        [this, name](HttpResponse response) -> Task<ResponseStep> {
          log.push_back(name + ":response");
          co_return ResponseStep::next(std::move(response));
        },
        [this, name](HttpError error) -> Task<ErrorStep> {
          log.push_back(name + ":error");
          co_return ErrorStep::next(std::move(error));
        });
  }

  // Builds a response without the service. It copies the request, so hooks can pass one they still
  // hold, and the caller picks a status that tells this answer from a real one.
  HttpResponse cannedResponse(const HttpRequest& request, int status) {
    HttpResponse response;
    response.statusCode = status;
    response.request = request;
    response.data = nlohmann::json{{"canned", true}};
    return response;
  }

  // /me answers a request that carries the token "fresh" and refuses every other with a 401.
  void serveOnlyTheFreshToken() {
    service.onGet("/me", [](const RecordedRequest& request, FakeReply& reply) {
      if (request.headers.get("Authorization") == "Bearer fresh") {
        reply.json({{"user", "u1"}});
      } else {
        reply.json({{"code", "unauthorized"}}, 401);
      }
    });
  }

  // The answer after one refresh: the first request went with the old token, the second with the fresh one.
  void expectOneRefreshedRetry(const HttpResponse& response, int refreshes) {
    // Expects `/me` to be the only traffic of the fixture so far, since the requests are counted
    // from the start and read by index.
    EXPECT_EQ(response.json()["user"], "u1");
    EXPECT_EQ(refreshes, 1);
    // Fatal, because the next two lines index into the list. It leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[0].headers.get("Authorization"), "Bearer old");
    EXPECT_EQ(service.requests()[1].headers.get("Authorization"), "Bearer fresh");
  }

  // From now on /me refuses every token: the retry that fails again is not retried once more (its marker
  // ends the loop), and its 401 reaches the caller after two requests. `check` looks at that error.
  void expectNoSecondRetry(const std::function<void(const HttpError&)>& check = {}) {
    service.onGet("/me", [](const RecordedRequest&, FakeReply& reply) { reply.json({{"code", "x"}}, 401); });
    // Forgets the requests of the successful round, so that the count at the end covers this call
    // alone: the first attempt and one retry.
    service.clearRequests();
    try {
      runUntilDone(client.get("/me"));
      ADD_FAILURE() << "a 401 after the retry must reach the caller";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), 401);
      // `check` is empty by default, and calling an empty `std::function` throws.
      if (check) check(error);
    }
    EXPECT_EQ(service.requests().size(), 2u);
  }

  FakeService service;
  // Declared after `service`, whose address it needs for its own initialization.
  HttpClient client{{.baseUrl = service.baseUrl()}};
  std::vector<std::string> log;
};

TEST_F(InterceptorTest, hooksRunInTheOrderTheyWereAdded) {
  client.addInterceptor(recorder("a"));
  client.addInterceptor(recorder("b"));
  HttpResponse response = runUntilDone(client.get("/ok"));
  EXPECT_EQ(response.json()["seen"], "ab");  // both request hooks changed the request, in order
  // The response hooks run in the same order as the request hooks, not in reverse as nested
  // wrappers would.
  EXPECT_EQ(log, (std::vector<std::string>{"a:request", "b:request", "a:response", "b:response"}));

  log.clear();
  EXPECT_THROW(runUntilDone(client.get("/fail")), HttpError);
  // A 500 never reaches the response hooks; the chain goes straight from the request hooks to the
  // error hooks.
  EXPECT_EQ(log, (std::vector<std::string>{"a:request", "b:request", "a:error", "b:error"}));
}

// Two interceptors are chained: `a` acts in one hook per case, and `b` only records. What `b` logs
// shows how far control went past the step `a` took.
TEST_F(InterceptorTest, eachStepOfEachHookGoesWhereItShould) {
  enum class Hook { request, response, error };
  struct Case {
    const char* name;
    Hook hook;
    // One enum labels the action for all three hooks. The lambdas below translate it into the step
    // type of the hook they belong to.
    RequestStep::Action action;
    const char* path;
    bool sent;
    bool succeeds;
    std::vector<std::string> log;
  };
  using A = RequestStep::Action;
  // A request hook that resolves or rejects ends the whole chain: nothing is sent and not even the
  // error hooks run. A rejecting response hook instead enters the error hooks from the first one,
  // so `a` sees the error it made itself. An error hook that resolves or rejects keeps the error
  // from `b`.
  const std::vector<Case> cases = {
      {"request resolves", Hook::request, A::resolve, "/ok", false, true, {"a:request"}},
      {"request rejects", Hook::request, A::reject, "/ok", false, false, {"a:request"}},
      {"response resolves",
       Hook::response,
       A::resolve,
       "/ok",
       true,
       true,
       {"a:request", "b:request", "a:response"}},
      {"response rejects",
       Hook::response,
       A::reject,
       "/ok",
       true,
       false,
       {"a:request", "b:request", "a:response", "a:error", "b:error"}},
      {"error resolves", Hook::error, A::resolve, "/fail", true, true, {"a:request", "b:request", "a:error"}},
      {"error rejects", Hook::error, A::reject, "/fail", true, false, {"a:request", "b:request", "a:error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A client of its own for each case, as interceptors are added to a client and those of
    // earlier cases would still run.
    HttpClient chained({.baseUrl = service.baseUrl()});
    log.clear();
    service.clearRequests();
    auto makeError = [](const HttpRequest& request) {
      return HttpError(HttpErrorKind::cancelled, "rejected by a hook", request);
    };
    // The hooks capture the loop's locals by reference. This holds because `runUntilDone` finishes
    // the request within the same iteration.
    auto acting = std::make_shared<FunctionInterceptor>(
        [&](HttpRequest request) -> Task<RequestStep> {
          log.push_back("a:request");
          // In the hooks that the case does not name, the interceptor passes its input on, so
          // exactly one step per case departs from the normal path.
          if (c.hook != Hook::request) co_return RequestStep::next(std::move(request));
          // The service never answers 299, so this status proves that the response came from the
          // hook.
          if (c.action == A::resolve) co_return RequestStep::resolve(cannedResponse(request, 299));
          co_return RequestStep::reject(makeError(request));
        },
        [&](HttpResponse response) -> Task<ResponseStep> {
          log.push_back("a:response");
          if (c.hook != Hook::response) co_return ResponseStep::next(std::move(response));
          if (c.action == A::resolve) co_return ResponseStep::resolve(cannedResponse(response.request, 299));
          co_return ResponseStep::reject(makeError(response.request));
        },
        [&](HttpError error) -> Task<ErrorStep> {
          log.push_back("a:error");
          if (c.hook != Hook::error) co_return ErrorStep::next(std::move(error));
          if (c.action == A::resolve) co_return ErrorStep::resolve(cannedResponse(error.request(), 299));
          // On `/fail` the error that arrives describes the 500. The new message lets the test see
          // that the hook's error replaced it.
          co_return ErrorStep::reject(makeError(error.request()));
        });
    chained.addInterceptor(acting);
    auto quiet = std::make_shared<FunctionInterceptor>(
        [&](HttpRequest request) -> Task<RequestStep> {
          log.push_back("b:request");
          co_return RequestStep::next(std::move(request));
        },
        [&](HttpResponse response) -> Task<ResponseStep> {
          log.push_back("b:response");
          co_return ResponseStep::next(std::move(response));
        },
        [&](HttpError error) -> Task<ErrorStep> {
          log.push_back("b:error");
          co_return ErrorStep::next(std::move(error));
        });
    chained.addInterceptor(quiet);

    // Set only after the await returns. The checks inside the two branches would pass for
    // whichever outcome came, so the flag is what ties the outcome to the case.
    bool succeeded = false;
    try {
      HttpResponse response = runUntilDone(chained.get(c.path));
      succeeded = true;
      EXPECT_EQ(response.statusCode, 299);
    } catch (const HttpError& error) {
      EXPECT_EQ(error.message(), "rejected by a hook");
    }
    EXPECT_EQ(succeeded, c.succeeds);
    // With a resolved or rejected request the service must not have seen anything; otherwise it
    // sees one request.
    EXPECT_EQ(service.requests().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(InterceptorTest, anErrorHookSendsTheRequestAgainAfterARefresh) {
  std::string token = "old";
  serveOnlyTheFreshToken();
  int refreshes = 0;
  client.addInterceptor(std::make_shared<FunctionInterceptor>(
      [&](HttpRequest request) -> Task<RequestStep> {
        // Reads `token` each time a request passes, so the second pass picks up the value that the
        // error hook has put there.
        request.headers.set("Authorization", "Bearer " + token);
        co_return RequestStep::next(std::move(request));
      },
      nullptr,
      [&](HttpError error) -> Task<ErrorStep> {
        // The nested `fetch` below runs through this same hook. Without the marker, a retry that
        // also got a 401 would refresh and fetch again without end.
        if (error.statusCode() != 401 || error.request().extra<bool>("retrying").value_or(false)) {
          co_return ErrorStep::next(std::move(error));
        }
        ++refreshes;
        token = "fresh";
        // A copy, so `error` stays whole while the retry is under way.
        HttpRequest again = error.request();
        again.extras["retrying"] = true;
        try {
          // Sends the request through the client again from inside the hook. The outer request
          // stays suspended here until the inner one has run its whole chain.
          HttpResponse response = co_await client.fetch(std::move(again));
          co_return ErrorStep::resolve(std::move(response));
        } catch (HttpError& failed) {
          // The retry's failure replaces the first one, so the caller is told about the latest
          // attempt.
          error = std::move(failed);
        }
        co_return ErrorStep::next(std::move(error));
      }));

  HttpResponse response = runUntilDone(client.get("/me"));
  expectOneRefreshedRetry(response, refreshes);
  // The response carries the request that produced it, here the marked retry and not the original.
  EXPECT_TRUE(response.request.extra<bool>("retrying").value_or(false));

  // Back to the old token, so this round starts like the first. Two requests result: the unmarked
  // 401 leads to a refresh, the marked one is passed on.
  token = "old";
  expectNoSecondRetry();
}

TEST_F(InterceptorTest, anErrorHookRetriesThroughTheWholeChain) {
  std::string token = "old";
  serveOnlyTheFreshToken();
  int refreshes = 0;
  client.addInterceptor(std::make_shared<FunctionInterceptor>(
      [&](HttpRequest request) -> Task<RequestStep> {
        log.push_back("auth:request");
        request.headers.set("Authorization", "Bearer " + token);
        co_return RequestStep::next(std::move(request));
      },
      nullptr,
      [&](HttpError error) -> Task<ErrorStep> {
        log.push_back("auth:error");
        // Here the mere presence of the key counts, not its value.
        if (error.statusCode() != 401 || error.request().hasExtra("retried")) {
          co_return ErrorStep::next(std::move(error));
        }
        ++refreshes;
        token = "fresh";
        // Moves the request out instead of copying it, since the error is dropped once a retry is
        // returned.
        HttpRequest again = std::move(error.request());
        again.extras["retried"] = true;
        // Hands the request back for the client to send, where the previous test calls `fetch`
        // itself. No inner request has to be awaited in the hook, and no error caught.
        co_return ErrorStep::retry(std::move(again));
      }));
  // Added after the retrying interceptor, so an error reaches it only when that one passes it on.
  client.addInterceptor(recorder("later"));

  HttpResponse response = runUntilDone(client.get("/me"));
  expectOneRefreshedRetry(response, refreshes);
  EXPECT_TRUE(response.request.hasExtra("retried"));
  // The retry runs every request hook again, and the hooks after the retrying one see only its outcome.
  EXPECT_EQ(log, (std::vector<std::string>{"auth:request", "later:request", "auth:error", "auth:request",
                                           "later:request", "later:response"}));

  token = "stale";
  log.clear();
  expectNoSecondRetry([](const HttpError& error) { EXPECT_TRUE(error.request().hasExtra("retried")); });
  // The second 401 carries the marker, so this time `auth` passes it on and `later` is the last
  // hook to run.
  EXPECT_EQ(log.back(), "later:error");
}

TEST_F(InterceptorTest, aClientClosedWhileAHookAwaitsEndsTheRequestCancelled) {
  // A hook that awaits (a refresh, a keyring read) may outlive the client: its owner rebuilt it at sign-out.
  // Whatever the hook then decides, nothing more is sent and the caller learns that the client closed.
  enum class Hook { request, response, errorRetry, errorResolve, errorNext };
  struct Case {
    const char* name;
    Hook hook;
    const char* path;
    // How many requests the service has seen by the end. The request hook pauses before sending,
    // hence 0. For the retrying hook, a 2 would mean that the retry went out after the client was
    // gone.
    std::size_t sent;
  };
  const std::vector<Case> cases = {
      {"request hook", Hook::request, "/ok", 0},
      {"response hook", Hook::response, "/ok", 1},
      {"error hook that retries", Hook::errorRetry, "/fail", 1},
      {"error hook that resolves", Hook::errorResolve, "/fail", 1},
      {"error hook that passes the error on", Hook::errorNext, "/fail", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets the one-second pause in the hook end when the test advances the clock, and not before.
    velmora::testing::FakeTime clock;
    service.clearRequests();
    // Held by pointer so that the test can destroy it in the middle of a request.
    auto owned = std::make_unique<HttpClient>(HttpClientOptions{.baseUrl = service.baseUrl()});
    bool inHook = false;
    // Sets the flag before it suspends. Once the main loop has seen `inHook`, the hook is known to
    // be inside its sleep.
    auto pause = [&]() -> Task<void> {
      inHook = true;
      co_await sleepFor(1s);
    };
    owned->addInterceptor(std::make_shared<FunctionInterceptor>(
        [&](HttpRequest request) -> Task<RequestStep> {
          if (c.hook == Hook::request) co_await pause();
          co_return RequestStep::next(std::move(request));
        },
        [&](HttpResponse response) -> Task<ResponseStep> {
          if (c.hook == Hook::response) co_await pause();
          co_return ResponseStep::next(std::move(response));
        },
        [&](HttpError error) -> Task<ErrorStep> {
          co_await pause();
          if (c.hook == Hook::errorResolve)
            co_return ErrorStep::resolve(cannedResponse(error.request(), 200));
          if (c.hook == Hook::errorNext) co_return ErrorStep::next(std::move(error));
          co_return ErrorStep::retry(std::move(error.request()));
        }));
    // Comes after the pausing interceptor, so anything it logs once the client is closed shows a
    // chain that kept running.
    owned->addInterceptor(recorder("after"));

    std::optional<HttpError> failure;
    bool done = false;
    // Started in the background, because `runUntilDone` would not return while the hook sleeps and
    // the client has to be destroyed in that time. The references it takes stay valid, as the test
    // waits for `done` before the iteration ends.
    spawn(
        [](Task<HttpResponse> request, std::optional<HttpError>& failure, bool& done) -> Task<void> {
          try {
            (void)co_await std::move(request);
          } catch (const HttpError& error) {
            failure.emplace(error);
          }
          // Set on success and on failure alike. Without a `failure`, `done` would mean that the
          // closed client still delivered a response.
          done = true;
        }(owned->get(c.path), failure, done),
        "awaiting screen");
    ASSERT_TRUE(runMainLoopUntil([&] { return inHook; }));
    // Outside the request case, `after:request` was logged on the way to the pausing hook.
    // Clearing here leaves only what runs after the closing.
    log.clear();
    // Destroys the client while the hook is suspended. The interceptor's coroutine still has to
    // resume afterwards and return its step.
    owned.reset();
    clock.advance(1s);
    ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), HttpErrorKind::cancelled);
    EXPECT_EQ(failure->message(), "The HTTP client was closed");
    EXPECT_EQ(service.requests().size(), c.sent);
    // The streamed text is evaluated only when the check fails, so `front()` is never called on an
    // empty list.
    EXPECT_TRUE(log.empty()) << "a hook after the awaiting one ran: " << log.front();
  }
}

// An interceptor that names only some of its hooks has only those called, whatever else it overrides; a
// function interceptor names the hooks it was given functions for.
TEST_F(InterceptorTest, theChainCallsOnlyTheHooksAnInterceptorNames) {
  // Overrides all three hooks but passes only `requestHook` to the base class. The other two log
  // as well, so a call to either of them would show up.
  class RequestsOnly final : public HttpInterceptor {
   public:
    explicit RequestsOnly(std::vector<std::string>& log) : HttpInterceptor(requestHook), log_(log) {}
    Task<RequestStep> onRequest(HttpRequest request) override {
      log_.push_back("only:request");
      co_return RequestStep::next(std::move(request));
    }
    Task<ResponseStep> onResponse(HttpResponse response) override {
      log_.push_back("only:response");
      co_return ResponseStep::next(std::move(response));
    }
    Task<ErrorStep> onError(HttpError error) override {
      log_.push_back("only:error");
      co_return ErrorStep::next(std::move(error));
    }

   private:
    std::vector<std::string>& log_;
  };
  auto only = std::make_shared<RequestsOnly>(log);
  // A default-constructed function counts as not given, which `has()` reports as a hook that is
  // not named.
  auto errorsOnly = std::make_shared<FunctionInterceptor>(FunctionInterceptor::RequestHook{},
                                                          FunctionInterceptor::ResponseHook{},
                                                          [this](HttpError error) -> Task<ErrorStep> {
                                                            log.push_back("fn:error");
                                                            co_return ErrorStep::next(std::move(error));
                                                          });
  EXPECT_TRUE(only->has(HttpInterceptor::requestHook));
  EXPECT_FALSE(only->has(HttpInterceptor::responseHook));
  EXPECT_FALSE(errorsOnly->has(HttpInterceptor::requestHook));
  EXPECT_TRUE(errorsOnly->has(HttpInterceptor::errorHook));
  EXPECT_TRUE(recorder("all")->has(HttpInterceptor::responseHook));
  client.addInterceptor(only);
  client.addInterceptor(errorsOnly);
  client.addInterceptor(recorder("b"));

  HttpResponse response = runUntilDone(client.get("/ok"));
  // Neither of the first two interceptors touches the header, so only the recorder's name comes
  // back.
  EXPECT_EQ(response.json()["seen"], "b");
  EXPECT_EQ(log, (std::vector<std::string>{"only:request", "b:request", "b:response"}));
  log.clear();
  EXPECT_THROW(runUntilDone(client.get("/fail")), HttpError);
  EXPECT_EQ(log, (std::vector<std::string>{"only:request", "b:request", "fn:error", "b:error"}));
}

TEST_F(InterceptorTest, extrasTravelFromTheOptionsToResponseAndError) {
  std::vector<std::string> seen;
  client.addInterceptor(std::make_shared<FunctionInterceptor>([&](HttpRequest request) -> Task<RequestStep> {
    seen.push_back(request.extra<std::string>("span").value_or("-"));
    // Stored as an `int`, and read back below under that same type.
    request.extras["startedBy"] = 7;
    co_return RequestStep::next(std::move(request));
  }));
  // The `std::string` is spelled out because a lookup goes by the stored type. A bare literal is a
  // `const char*`, not the string that the hook asks for.
  HttpResponse ok = runUntilDone(client.get("/ok", {.extras = {{"span", std::string("s1")}}}));
  EXPECT_EQ(ok.request.extra<int>("startedBy"), 7);
  // The same in place, looked up by a view of the key.
  const std::string_view span = "span";
  // Fatal, since the next line dereferences the pointer.
  ASSERT_NE(ok.request.findExtra<std::string>(span), nullptr);
  EXPECT_EQ(*ok.request.findExtra<std::string>(span), "s1");
  // A wrong type and a missing key give the same null pointer, so a caller cannot tell the two
  // apart by this result.
  EXPECT_EQ(ok.request.findExtra<int>(span), nullptr);
  EXPECT_EQ(ok.request.findExtra<int>("absent"), nullptr);
  try {
    runUntilDone(client.get("/fail", {.extras = {{"span", std::string("s2")}}}));
  } catch (const HttpError& error) {
    EXPECT_EQ(error.request().extra<std::string>("span"), "s2");
    EXPECT_EQ(error.request().extra<int>("startedBy"), 7);
    EXPECT_FALSE(error.request().extra<int>("span"));  // present, but of another type
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"s1", "s2"}));
}

}  // namespace
}  // namespace velmora::engine::http
