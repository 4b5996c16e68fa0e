/*
 * Checks the local HTTP server that receives the redirect at the end of a browser sign-in: which
 * requests complete the wait, which are refused, and how the wait ends on a timeout, a close or
 * the server's destruction. A test first sets the expected state, then starts a wait in the
 * background and sends requests to the server's own redirect URI. The outcome lands in a
 * PendingWait, which the test inspects beside the HTTP status. The wait finishes on the main loop,
 * so the loop has to run before a test can tell whether a request ended it.
 */
#include "clientcore/core/auth/oauth/browser_loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/auth/oauth/fake_browser.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::oauth {
namespace {

using namespace std::chrono_literals;
using testing::BrowserVisit;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// A wait for the server's redirect, started in the background, and what it ended with.
struct PendingWait {
  // Set last, after the answer or the failure has been stored, so a test that sees true can read
  // either of them.
  bool done = false;
  std::optional<BrowserLoopbackServer::Parameters> answer;
  std::exception_ptr failure;
};

void startWaiting(BrowserLoopbackServer& server, PendingWait& wait, engine::AliveToken& owner) {
  engine::spawn(
      [](BrowserLoopbackServer& s, PendingWait& w) -> engine::Task<void> {
        try {
          // The call and the await are both inside the try, so an exception from either one is
          // kept for the test to rethrow.
          engine::Task<BrowserLoopbackServer::Parameters> redirect = s.waitForRedirect();
          w.answer = co_await std::move(redirect);
        } catch (...) {
          w.failure = std::current_exception();
        }
        w.done = true;
      }(server, wait),
      owner, "waitForRedirect");
}

class BrowserLoopbackServerTest : public ::testing::Test {
 protected:
  // The path is appended directly to a URI that has no trailing slash, so it must begin with "/".
  // The helper needs a live server_, so it cannot be used once that has been reset.
  BrowserVisit visit(const std::string& pathAndQuery) {
    return runUntilDone(browser_.get(server_->redirectUri() + pathAndQuery));
  }

  std::unique_ptr<BrowserLoopbackServer> server_ = BrowserLoopbackServer::bind();
  testing::FakeBrowser browser_;
  PendingWait wait_;
  // Declared last and therefore destroyed first, so the token that owns the background task goes
  // before the wait and the server the task refers to.
  engine::AliveToken alive_;
};

TEST_F(BrowserLoopbackServerTest, bindsTheLoopbackAddressOnAFreePort) {
  EXPECT_GT(server_->port(), 0);
  EXPECT_EQ(server_->redirectUri(), "http://127.0.0.1:" + std::to_string(server_->port()));
  // The first server still holds its port while the second one binds, so the two ports have to
  // differ.
  auto other = BrowserLoopbackServer::bind();
  EXPECT_NE(other->port(), server_->port());
}

TEST_F(BrowserLoopbackServerTest, refusesEveryRedirectButTheExpectedOneWhichCompletesTheWait) {
  // An empty state must not match an expectation that has not been set yet, so even a code with
  // "state=" is refused here.
  EXPECT_EQ(visit("/?code=early&state=").status, 403) << "no state is expected yet";
  server_->expectState("state-1");
  startWaiting(*server_, wait_, alive_);

  struct Case {
    const char* what;
    std::string pathAndQuery;
    int status;
  };
  // Requests with neither a code, an error nor an id token get 204, even with the right state.
  // Those that carry one need exactly the expected state: "state-1x" merely begins with it and
  // gets 403. The path counts as well, so the right state on "/callback" gives 404. The last query
  // holds 40 * 1024 = 40960 characters of code and is refused for its length.
  const std::vector<Case> refused{
      {"the browser's icon request", "/favicon.ico", 204},
      {"a request without parameters", "/", 204},
      {"the state alone", "/?state=state-1", 204},
      {"a code with another state", "/?code=forged&state=state-2", 403},
      {"a code without a state", "/?code=forged", 403},
      {"an error with another state", "/?error=access_denied&state=state-2", 403},
      {"an error without a state", "/?error=access_denied", 403},
      {"an id token with a longer state", "/?id_token=forged&state=state-1x", 403},
      {"the right state on another path", "/callback?code=forged&state=state-1", 404},
      {"a query past the bound", "/?state=state-1&code=" + std::string(40 * 1024, 'c'), 414},
  };
  for (const Case& c : refused) {
    const BrowserVisit answer = visit(c.pathAndQuery);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.body, "") << c.what;
    // Running the loop gives a wrongly completed wait the chance to set done. Without it, the next
    // check could pass too early.
    testing::drainMainLoop();
    EXPECT_FALSE(wait_.done) << c.what << " must not end the wait";
  }

  // The scope parameter shows that the answer holds the whole query of the accepted redirect, not
  // only the code and the state.
  const BrowserVisit accepted = visit("/?code=the-code&state=state-1&scope=email");
  EXPECT_EQ(accepted.status, 200);
  EXPECT_NE(accepted.body.find("You're signed in"), std::string::npos);
  EXPECT_NE(accepted.body.find("You can close this tab and return to Velmora."), std::string::npos);
  EXPECT_NE(accepted.body.find("window.close()"), std::string::npos);
  ASSERT_TRUE(runMainLoopUntil([&] { return wait_.done; }));
  ASSERT_TRUE(wait_.answer);
  EXPECT_EQ(*wait_.answer, (BrowserLoopbackServer::Parameters{
                               {"code", "the-code"}, {"state", "state-1"}, {"scope", "email"}}));

  // A second redirect, even with the right state, is refused and changes nothing.
  EXPECT_EQ(visit("/?code=second&state=state-1").status, 410);
  EXPECT_EQ(visit("/?error=access_denied&state=state-1").status, 410);
  EXPECT_EQ(wait_.answer->at("code"), "the-code");
  // A new wait after the redirect is answered at once with the stored parameters, so neither of
  // the late requests may have replaced them.
  EXPECT_EQ(runUntilDone(server_->waitForRedirect()).at("code"), "the-code") << "the answer stays";
}

TEST_F(BrowserLoopbackServerTest, aForgedErrorDoesNotCancelButTheRealOneDoes) {
  server_->expectState("state-1");
  startWaiting(*server_, wait_, alive_);
  EXPECT_EQ(visit("/?error=access_denied&state=guess").status, 403);
  testing::drainMainLoop();
  EXPECT_FALSE(wait_.done);

  // A real cancellation completes the wait with an answer, not with an exception. The caller has
  // to look for "error" in the parameters to tell it from a successful sign-in.
  const BrowserVisit cancelled = visit("/?error=access_denied&state=state-1");
  EXPECT_EQ(cancelled.status, 200);
  EXPECT_NE(cancelled.body.find("Sign-in cancelled"), std::string::npos);
  EXPECT_NE(cancelled.body.find("You can close this tab and try again in Velmora."), std::string::npos);
  ASSERT_TRUE(runMainLoopUntil([&] { return wait_.done; }));
  ASSERT_TRUE(wait_.answer);
  EXPECT_EQ(wait_.answer->at("error"), "access_denied");
}

TEST_F(BrowserLoopbackServerTest, timesOutOnTheClockAndClosesThePort) {
  // The fake clock has to exist before the wait starts, so that the wait's time limit is measured
  // on it.
  velmora::testing::FakeTime clock;
  server_->expectState("state-1");
  startWaiting(*server_, wait_, alive_);
  // The limit is 180 seconds: after 179 the wait and the port are still open, and the one second
  // added below ends both.
  clock.advance(179s);
  EXPECT_FALSE(wait_.done);
  EXPECT_FALSE(server_->closed());
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return wait_.done; }));
  ASSERT_TRUE(wait_.failure);
  EXPECT_THROW(std::rethrow_exception(wait_.failure), engine::TimeoutError);
  EXPECT_TRUE(server_->closed());
  const BrowserVisit late = visit("/?code=late&state=state-1");
  EXPECT_EQ(late.failure, "connectionError") << "nothing listens on the port any more";
}

TEST_F(BrowserLoopbackServerTest, closingEndsAPendingWait) {
  server_->expectState("state-1");
  startWaiting(*server_, wait_, alive_);
  // The loop runs first so that the wait is really pending when close() comes. It must then end
  // with CancelledError, which lets a caller tell a closed server from a timeout.
  testing::drainMainLoop();
  server_->close();
  ASSERT_TRUE(runMainLoopUntil([&] { return wait_.done; }));
  EXPECT_THROW(std::rethrow_exception(wait_.failure), engine::CancelledError);
  EXPECT_EQ(visit("/?code=late&state=state-1").failure, "connectionError");
}

TEST_F(BrowserLoopbackServerTest, aWaitingCallerFailsWhenTheServerGoesAndNothingResumesIntoIt) {
  server_->expectState("state-1");
  // The URI is copied while the server exists, because the request at the end is sent after
  // server_ has been reset.
  const std::string redirectUri = server_->redirectUri();
  startWaiting(*server_, wait_, alive_);
  testing::drainMainLoop();
  // Destroying the server must end the wait as close() does. The waiting task still has to finish
  // with CancelledError, without touching the server that is gone.
  server_.reset();
  ASSERT_TRUE(runMainLoopUntil([&] { return wait_.done; }));
  EXPECT_THROW(std::rethrow_exception(wait_.failure), engine::CancelledError);
  EXPECT_EQ(runUntilDone(browser_.get(redirectUri + "/?code=late&state=state-1")).failure, "connectionError");
}

}  // namespace
}  // namespace velmora::oauth
