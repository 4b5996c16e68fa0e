// A cancelled request is the engine's one cancellation type: callers, retry() and spawn() catch it as
// CancelledError, and it is still an HttpError of kind cancelled for the code that looks at HTTP failures.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/errors.h"
#include "engine/async/retry.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using velmora::testing::runUntilDone;

// How a request ended, seen through both types.
struct Seen {
  // Both flags stay false and the text empty when the request succeeds, so a request that was not
  // cancelled fails the checks that follow.
  bool asCancelled = false;
  bool asHttpCancelled = false;
  std::string text;
};

// Turns the end of a request into plain data. CancelledError is caught first, because the handler
// for std::exception would take it too.
Task<Seen> observe(Task<HttpResponse> request) {
  Seen seen;
  try {
    (void)co_await std::move(request);
  } catch (const CancelledError& error) {
    seen.asCancelled = true;
    seen.text = error.what();
    // Looks for the HTTP side of the same exception object. The pointer form gives null when there
    // is none, so a cancellation without it is recorded and not thrown on.
    if (const auto* http = dynamic_cast<const HttpError*>(&error)) {
      seen.asHttpCancelled = http->kind() == HttpErrorKind::cancelled;
    }
  } catch (const std::exception& error) {
    // An HttpError that is not a cancellation ends up here, and its text explains the failed
    // check.
    seen.text = error.what();
  }
  co_return seen;
}

TEST(HttpCancellation, EveryWayOfCancellingARequestIsACancelledError) {
  FakeService service;
  service.onGet("/slow", [](const RecordedRequest&, FakeReply& reply) {
    // Long enough that the answer cannot come before the cancellation.
    reply.delay(5s).json({{"ok", true}});
  });
  struct Case {
    const char* name;
    std::function<Task<HttpResponse>(HttpClient&)> start;
  };
  const std::vector<Case> cases = {
      {"its token",
       [](HttpClient& client) {
         CancelToken token;
         HttpOptions options;
         options.cancelToken = token;
         auto request = client.get("/slow", std::move(options));
         // The options hold a copy of the token, and cancelling this one reaches it. The request
         // may not even have been sent yet, as nothing has awaited it so far.
         token.cancel();
         return request;
       }},
  };
  for (const Case& c : cases) {
    HttpClient client({.baseUrl = service.baseUrl()});
    const Seen seen = runUntilDone(observe(c.start(client)));
    EXPECT_TRUE(seen.asCancelled) << c.name << ": " << seen.text;
    EXPECT_TRUE(seen.asHttpCancelled) << c.name;
  }
}

// The awaiting chain is cancelled (its spawn's stop token), or the client goes, while the request waits for
// its answer.
TEST(HttpCancellation, AChainCancelledOrAClientClosedMidRequestIsACancelledError) {
  FakeService service;
  service.onGet("/slow", [](const RecordedRequest&, FakeReply& reply) {
    reply.delay(5s).json({{"ok", true}});
  });
  for (const bool closeClient : {false, true}) {
    // Held by pointer so that one of the two rounds can destroy the client while its request
    // waits.
    auto client = std::make_unique<HttpClient>(HttpClientOptions{.baseUrl = service.baseUrl()});
    CancelToken stop;
    // Lives until the end of the round. If it went earlier, the coroutine would not be resumed and
    // nothing would be seen.
    AliveToken owner;
    std::optional<Seen> seen;
    spawn(
        [](Task<HttpResponse> request, std::optional<Seen>& out) -> Task<void> {
          out = co_await observe(std::move(request));
        }(client->get("/slow"), seen),
        owner, "request", stop);
    // Once the service has recorded the request, it is surely under way, so what follows cancels a
    // request in flight and not one still to be sent.
    ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return service.requests().size() == 1; }));
    if (closeClient) {
      client.reset();
    } else {
      stop.cancel();
    }
    ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return seen.has_value(); }));
    EXPECT_TRUE(seen->asCancelled) << closeClient << ": " << seen->text;
    EXPECT_TRUE(seen->asHttpCancelled) << closeClient;
    // The next round again waits for a count of exactly 1.
    service.clearRequests();
  }
}

TEST(HttpCancellation, RetryDoesNotRetryACancelledRequest) {
  FakeService service;
  int calls = 0;
  service.onGet("/flaky", [&calls](const RecordedRequest&, FakeReply& reply) {
    ++calls;
    reply.json({{"error", "busy"}}, 503);
  });
  HttpClient client({.baseUrl = service.baseUrl()});
  CancelToken token;
  // Leaves room for three more attempts after the second, so it is the cancellation that ends the
  // retrying and not the limit.
  RetryPolicy policy{.maxAttempts = 5, .initialDelay = 10ms, .jitter = 0.0};
  auto attempt = [&]() -> Task<HttpResponse> {
    // Attempts one and two each get a 503. Before the third, calls is 2 and the token is
    // cancelled, so that request starts out cancelled.
    if (calls == 2) token.cancel();
    HttpOptions options;
    options.cancelToken = token;
    return client.get("/flaky", std::move(options));
  };
  const Seen seen = runUntilDone(observe(retry(attempt, policy)));
  EXPECT_TRUE(seen.asCancelled) << seen.text;
  // The third attempt never reached the service, and a fourth was not made.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmora::engine::http
