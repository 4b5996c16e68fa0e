// The Google and Apple browser flows end to end: a fake browser that follows the authorization page to the
// loopback redirect (through the recording URL launcher), Google's token endpoint on the fake service, and
// OAuthService on top, with the log lines each step writes.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "clientcore/core/auth/oauth/oauth_service.h"
#include "clientcore/core/auth/oauth/oauth_service_provider.h"
#include "clientcore/core/auth/oauth/pkce.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/sha256.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/clientcore/core/auth/oauth/fake_browser.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"

namespace velmora::oauth {
namespace {

using namespace std::chrono_literals;
using testing::BrowserVisit;
using testing::FakeReply;
using testing::parameterNamesInOrder;
using testing::queryOf;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using testing::withoutQuery;
using testing::withQuery;
using Parameters = engine::http::QueryParameters;

// These credential strings differ from one another, so a substring found in a log line or an
// answer points to exactly one of them.
constexpr const char* kGoogleClientId =
    "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
constexpr const char* kGoogleSecret = "GOCSPX-abcdefghijklmnopqrstuvwx_-12";
constexpr const char* kGoogleIdToken = "google-id-token-eyJhbGciOi";
constexpr const char* kGoogleAccessToken = "ya29.google-access-token";
constexpr const char* kAppleIdToken = "apple-id-token-eyJraWQiOi";

// What a spawned sign-in ended with.
template <typename T>
struct Outcome {
  // Set last, after either value or failure, so a waiter that sees it true can read the other two
  // fields.
  bool done = false;
  std::optional<T> value;
  // Null unless the task threw.
  std::exception_ptr failure;
};

// Runs a sign-in without blocking, so a test can move the clock or drop the service while it is
// pending. The coroutine lambda has no captures: the task moves into the coroutine frame as a
// parameter, whereas captures would die with the temporary closure at the first suspension. The
// outcome is held by reference and must outlive the coroutine.
template <typename T>
void startInBackground(engine::Task<T> task, Outcome<T>& outcome, engine::AliveToken& owner) {
  engine::spawn(
      [](engine::Task<T> inner, Outcome<T>& out) -> engine::Task<void> {
        try {
          out.value = co_await std::move(inner);
        } catch (...) {
          // Catching everything carries the exception over to the test, which checks its type or
          // text, instead of letting it leave the spawned coroutine.
          out.failure = std::current_exception();
        }
        out.done = true;
      }(std::move(task), outcome),
      owner, "signIn");
}

// Rethrowing is how the object behind an exception_ptr is reached. The pointer must not be null;
// assertions that stream this text evaluate it only when they fail, and there that means a failure
// is present. Something not derived from std::exception passes through to the caller.
std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Wires a real OAuthService to a recording launcher, a fake token endpoint and a fake browser. A
// launch hook stands for the user: it reads the launched URL and sends the browser to the loopback
// server, which completes the pending sign-in. Log lines are collected on the side, so each test
// can check both the result and what was written about it.
class DesktopAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown has to replace it before logs_ is destroyed;
    // otherwise a later log line would write into a dead object.
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      logs_.push_back(std::string(entry.name) + ": " + std::string(entry.line));
    });
    // The default answer is a successful exchange. Tests that need another one register their own
    // handler for the same path.
    service_.onPost("/token", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(
          {{"id_token", kGoogleIdToken}, {"access_token", kGoogleAccessToken}, {"token_type", "Bearer"}});
    });
  }
  void TearDown() override { setLocalDevLogSink({}); }

  GoogleDesktopAuthSettings googleSettings() const {
    // The launcher merely records the authorization URL, so that host is never contacted; the
    // token origin must be the fake service because the code exchange really goes out over HTTP.
    return {.clientId = kGoogleClientId,
            .clientSecret = kGoogleSecret,
            .authorizationOrigin = "https://accounts.example.test",
            .tokenOrigin = service_.baseUrl()};
  }
  AppleDesktopAuthSettings appleSettings() const {
    // The API base shows up just in the redirect_uri sent to Apple. The fake relay skips that host
    // and calls the loopback directly.
    return {.clientId = "app.velmora.web",
            .apiBaseUrl = "https://api.example.test/api/v1",
            .authorizationOrigin = "https://appleid.example.test"};
  }
  OAuthService makeService() { return OAuthService(launcher_, googleSettings(), appleSettings()); }

  // The user's browser: once the authorization page opens, it comes back to the loopback server with the
  // parameters `redirect` makes of the launched page's query (Google sends them to redirect_uri).
  void browserRedirectsTo(std::function<Parameters(std::map<std::string, std::string>&)> redirect) {
    // The callback is copied into the hook because the launch happens later, while the sign-in
    // runs, when the caller's argument is gone.
    launcher_->onLaunch([this, redirect](const std::string& url) {
      auto query = queryOf(url);
      // The launched redirect_uri has no trailing slash, so one is added before the query. open()
      // requests the page in the background, which lets the hook return and the sign-in go on to
      // receive the redirect.
      browser_.open(withQuery(query["redirect_uri"] + "/", redirect(query)));
    });
  }
  // Apple's relay: it reads the loopback port from the state and forwards Apple's answer there.
  void relayRedirectsWith(std::function<Parameters(const std::string& state)> answer) {
    launcher_->onLaunch([this, answer](const std::string& url) {
      const std::string state = queryOf(url)["state"];
      // The state has the form dt.<port>.<random>. For dt.49152.abc the second dot is at index 8,
      // so 8 - 3 = 5 characters are taken from index 3, giving 49152.
      const std::string port = state.substr(3, state.find('.', 3) - 3);
      browser_.open(withQuery("http://127.0.0.1:" + port + "/", answer(state)));
    });
  }

  // Reads the first page launched in the test, not the latest; at() throws when nothing was
  // launched.
  std::string launchedRedirectUri() const { return queryOf(launcher_->launched().at(0))["redirect_uri"]; }
  // Whether something still listens where the launched page would redirect to.
  bool loopbackStillListens(const std::string& redirectUri) {
    // The browser accepts any status, so even a refusal of this unknown state counts as listening.
    // Only a request that got no answer sets failure, which is what a closed server yields.
    return !runUntilDone(browser_.get(redirectUri + "/?code=late&state=late")).failure.has_value();
  }
  // Returns pointers to the service's records rather than copies, so they must be used before
  // clearRequests() or a further request changes the list.
  std::vector<const RecordedRequest*> tokenRequests() const {
    std::vector<const RecordedRequest*> found;
    for (const auto& request : service_.requests()) {
      if (request.path == "/token") found.push_back(&request);
    }
    return found;
  }
  // Matches a substring, so a test can give just the start of a line and leave out fields whose
  // values are masked.
  bool logged(const std::string& text) const {
    for (const auto& line : logs_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Covers the lines collected up to the call, hence its place at the end of a test; clearing
  // logs_ beforehand would narrow what it checks.
  void expectNoSecretLogged(const std::vector<std::string>& secrets) const {
    for (const auto& line : logs_) {
      for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }

  testing::FakeService service_;
  // Shared with the services under test, so the fixture can still read the launched pages after a
  // service is gone.
  std::shared_ptr<testing::RecordingUrlLauncher> launcher_ =
      std::make_shared<testing::RecordingUrlLauncher>();
  testing::FakeBrowser browser_;
  std::vector<std::string> logs_;
  // Owner of the sign-ins started in the background. As the last member it is destroyed first,
  // before the browser, launcher and service those sign-ins use.
  engine::AliveToken alive_;
};

TEST_F(DesktopAuthTest, googleSignInWithPkceAndTheLoopbackRedirect) {
  browserRedirectsTo([](auto& page) {
    return Parameters{{"state", page["state"]}, {"code", "4/auth-code"}};
  });
  OAuthService oauth = makeService();
  // runUntilDone drives the main loop until the sign-in ends, so launch, redirect and token
  // exchange all happen inside this call.
  const std::optional<GoogleCredentials> credentials = runUntilDone(oauth.getGoogleCredentials());

  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->idToken, kGoogleIdToken);
  EXPECT_EQ(credentials->accessToken, kGoogleAccessToken);
  EXPECT_TRUE(credentials->hasAny());

  ASSERT_EQ(launcher_->launched().size(), 1u);
  const std::string& page = launcher_->launched()[0];
  EXPECT_EQ(withoutQuery(page), "https://accounts.example.test/o/oauth2/v2/auth");
  // Order is checked on the raw text because queryOf returns a sorted map, which loses it.
  EXPECT_EQ(parameterNamesInOrder(page),
            (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                      "code_challenge_method", "state", "prompt"}));
  auto query = queryOf(page);
  EXPECT_EQ(query["client_id"], kGoogleClientId);
  EXPECT_TRUE(std::regex_match(query["redirect_uri"], std::regex(R"(http://127\.0\.0\.1:[0-9]+)")));
  EXPECT_EQ(query["response_type"], "code");
  EXPECT_EQ(query["scope"], "openid email profile");
  EXPECT_EQ(query["code_challenge_method"], "S256");
  // An S256 challenge is the SHA-256 digest in unpadded base64url: 32 bytes are 256 bits, and at 6
  // bits a character that takes 43 characters.
  EXPECT_EQ(query["code_challenge"].size(), 43u);
  EXPECT_EQ(query["state"].size(), 43u);
  EXPECT_EQ(query["prompt"], "select_account");

  const auto tokens = tokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0]->method, "POST");
  EXPECT_EQ(tokens[0]->headers.get("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(parameterNamesInOrder(tokens[0]->body),
            (std::vector<std::string>{"client_id", "code", "code_verifier", "redirect_uri", "grant_type",
                                      "client_secret"}));
  // A form body has the syntax of a query, so a dummy URL in front lets queryOf decode it.
  auto form = queryOf("http://form/?" + tokens[0]->body);
  EXPECT_EQ(form["client_id"], kGoogleClientId);
  EXPECT_EQ(form["code"], "4/auth-code");
  // OAuth requires the exchange to repeat the redirect_uri of the authorization request, random
  // port included.
  EXPECT_EQ(form["redirect_uri"], query["redirect_uri"]);
  EXPECT_EQ(form["grant_type"], "authorization_code");
  EXPECT_EQ(form["client_secret"], kGoogleSecret);
  // PKCE allows verifiers of 43 to 128 characters, so 86 is within range.
  EXPECT_EQ(form["code_verifier"].size(), 86u);
  // Hashing the verifier from the token request must give the challenge sent to the browser
  // earlier; this ties the two requests to the same sign-in.
  EXPECT_EQ(Pkce::challengeFor(form["code_verifier"]), query["code_challenge"])
      << "the verifier of the challenge";

  // The credentials can be ready before the browser has finished reading its page, so the loop
  // runs on until the visit is recorded.
  ASSERT_TRUE(runMainLoopUntil([&] { return browser_.visits().size() == 1; }));
  EXPECT_EQ(browser_.visits()[0].status, 200);
  EXPECT_NE(browser_.visits()[0].body.find("You're signed in"), std::string::npos);
  EXPECT_FALSE(loopbackStillListens(query["redirect_uri"]));

  EXPECT_TRUE(logged("GoogleDesktopAuth: Google Desktop Sign-In: opening browser"));
  // The logger keeps the values of token-named keys out of the line, these flags included.
  EXPECT_TRUE(logged("GoogleDesktopAuth: Google Desktop Sign-In: success | hasIdToken="));
  // The code is searched for without its 4/ prefix, so it would also be found in a percent-encoded
  // form, where the slash becomes %2F.
  expectNoSecretLogged(
      {kGoogleSecret, "auth-code", form["code_verifier"], kGoogleIdToken, kGoogleAccessToken});
}

TEST_F(DesktopAuthTest, aForgedGoogleRedirectIsRefusedAndTheSignInGoesOn) {
  // Three redirects reach the same loopback server. The two with the wrong state must neither end
  // the wait nor supply a code, and the third must still complete it.
  launcher_->onLaunch([this](const std::string& url) {
    auto page = queryOf(url);
    // Another page makes the browser call the loopback first, with a code of its own and a guessed state.
    browser_.open(withQuery(page["redirect_uri"] + "/", {{"state", "guessed"}, {"code", "attacker-code"}}));
    // An error with a wrong state must be refused too; otherwise any page could cancel the sign-in
    // by reporting access_denied.
    browser_.open(withQuery(page["redirect_uri"] + "/", {{"state", "guessed"}, {"error", "access_denied"}}));
    browser_.open(withQuery(page["redirect_uri"] + "/", {{"state", page["state"]}, {"code", "user-code"}}));
  });
  OAuthService oauth = makeService();
  const auto credentials = runUntilDone(oauth.getGoogleCredentials());
  ASSERT_TRUE(credentials);
  ASSERT_EQ(tokenRequests().size(), 1u);
  EXPECT_EQ(queryOf("http://form/?" + tokenRequests()[0]->body)["code"], "user-code");
  ASSERT_TRUE(runMainLoopUntil([&] { return browser_.visits().size() == 3; }));
  // Refusals are counted instead of checked by position, because visits are recorded in the order
  // they finish, which need not be the order they were opened.
  int refused = 0;
  for (const BrowserVisit& visit : browser_.visits()) refused += visit.status == 403 ? 1 : 0;
  EXPECT_EQ(refused, 2);
}

TEST_F(DesktopAuthTest, googleOutcomesThatAreNotCredentials) {
  struct Case {
    const char* what;
    std::function<Parameters(std::map<std::string, std::string>&)> redirect;
    std::function<void(FakeReply&)> tokenReply;  // none: the default answer
    std::optional<std::string> failure;          // none: the sign-in yields no credentials
    // Zero shows that the flow stopped before the exchange, one that the code was sent a single
    // time without a retry.
    std::size_t tokenRequests;
    // The default lets cases that keep the standard settings leave this field out.
    std::function<void(GoogleDesktopAuthSettings&)> settings = {};
  };
  const auto withCode = [](auto& page) {
    return Parameters{{"state", page["state"]}, {"code", "4/auth-code"}};
  };
  const std::vector<Case> cases{
      {"the user denied access",
       [](auto& page) {
         return Parameters{{"state", page["state"]}, {"error", "access_denied"}};
       },
       {},
       std::nullopt,
       0},
      {"a redirect with an empty code",
       [](auto& page) {
         return Parameters{{"state", page["state"]}, {"code", ""}};
       },
       {},
       std::nullopt,
       0},
      {"Google refused the code", withCode,
       [](FakeReply& reply) {
         // The description holds markup, and the expected message has just the status: text from
         // the endpoint does not get into the error.
         reply.json({{"error", "invalid_grant"}, {"error_description", "Bad Request <script>x</script>"}},
                    400);
       },
       std::string("Google token exchange failed (400)"), 1},
      {"Google answered without a JSON object", withCode,
       [](FakeReply& reply) { reply.body("<html>maintenance</html>", "text/html"); },
       std::string("Google token exchange failed: the answer is not a JSON object"), 1},
      {"a token endpoint that is not https",
       withCode,
       {},
       std::string("Google token exchange refused: the endpoint is not https"),
       0,
       [](GoogleDesktopAuthSettings& s) { s.tokenOrigin = "http://oauth2.example.test"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The service is shared by all cases, so the records are cleared to make the request count
    // belong to this case alone.
    service_.clearRequests();
    if (c.tokenReply) {
      // A handler set here stays for the cases after it. The last case sets none but makes no
      // token request, so the leftover does not matter.
      service_.onPost("/token", [reply = c.tokenReply](const RecordedRequest&, FakeReply& r) { reply(r); });
    }
    browserRedirectsTo(c.redirect);
    GoogleDesktopAuthSettings settings = googleSettings();
    if (c.settings) c.settings(settings);
    OAuthService oauth(launcher_, settings, appleSettings());
    Outcome<std::optional<GoogleCredentials>> outcome;
    startInBackground(oauth.getGoogleCredentials(), outcome, alive_);
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done; }));
    if (c.failure) {
      ASSERT_TRUE(outcome.failure);
      EXPECT_EQ(failureText(outcome.failure), *c.failure);
    } else {
      ASSERT_FALSE(outcome.failure) << failureText(outcome.failure);
      // Two optionals are nested: the outer one says the task returned, the inner one is the
      // sign-in's own result, empty for a cancel.
      EXPECT_EQ(*outcome.value, std::nullopt);
    }
    EXPECT_EQ(tokenRequests().size(), c.tokenRequests);
    // The launcher keeps pages from earlier cases, so back() is the page of this one. The server
    // must be closed after failures as well as after cancels.
    EXPECT_FALSE(loopbackStillListens(queryOf(launcher_->launched().back())["redirect_uri"]));
  }
  EXPECT_TRUE(logged("GoogleDesktopAuth: Google Desktop Sign-In: access_denied"));
  expectNoSecretLogged({kGoogleSecret, "auth-code", "invalid_grant"});
}

TEST_F(DesktopAuthTest, googleFailsToStartWithoutAClientIdABrowserOrAnHttpsPage) {
  struct Case {
    const char* what;
    std::function<void(GoogleDesktopAuthSettings&)> settings;
    std::optional<std::string> launchFailure;
    std::string failure;
    // A launch that fails still counts as one, since the launcher was asked. The http page gives
    // zero: it is rejected before the launcher sees it, though the error text is the same.
    std::size_t launched;
  };
  const std::vector<Case> cases{
      {"no client id in this build", [](GoogleDesktopAuthSettings& s) { s.clientId.clear(); }, std::nullopt,
       "Sign-in with Google is not configured in this build", 0},
      {"no browser opens", [](GoogleDesktopAuthSettings&) {}, std::string("no handler for https"),
       "Could not open the system browser for Google Sign-In", 1},
      {"an authorization page over http",
       [](GoogleDesktopAuthSettings& s) { s.authorizationOrigin = "http://accounts.example.test"; },
       std::nullopt, "Could not open the system browser for Google Sign-In", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A launcher per case keeps the launch count and the forced failure from carrying over.
    auto launcher = std::make_shared<testing::RecordingUrlLauncher>();
    launcher->failLaunchesWith(c.launchFailure);
    GoogleDesktopAuthSettings settings = googleSettings();
    c.settings(settings);
    OAuthService oauth(launcher, settings, appleSettings());
    Outcome<std::optional<GoogleCredentials>> outcome;
    startInBackground(oauth.getGoogleCredentials(), outcome, alive_);
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(failureText(outcome.failure), c.failure);
    EXPECT_EQ(launcher->launched().size(), c.launched);
    if (!launcher->launched().empty()) {
      EXPECT_FALSE(loopbackStillListens(queryOf(launcher->launched()[0])["redirect_uri"]));
    }
  }
  // Beyond the message, callers can tell a missing configuration by its exception type and
  // provider. Without ADD_FAILURE the test would pass if nothing were thrown.
  try {
    OAuthService unconfigured(launcher_, GoogleDesktopAuthSettings{}, appleSettings());
    (void)runUntilDone(unconfigured.getGoogleCredentials());
    ADD_FAILURE() << "an unconfigured build signed in";
  } catch (const OAuthNotConfiguredError& error) {
    EXPECT_EQ(error.provider(), "google");
  }
}

TEST_F(DesktopAuthTest, appleSignInThroughTheServiceRelay) {
  const std::string user = R"({"name":{"firstName":"Ada","lastName":""},"email":"ada@example.test"})";
  // Capturing user by reference works because the hook runs inside the runUntilDone call below,
  // while the string is in scope.
  relayRedirectsWith([&](const std::string& state) {
    return Parameters{{"state", state}, {"code", "apple-code"}, {"id_token", kAppleIdToken}, {"user", user}};
  });
  OAuthService oauth = makeService();
  const std::optional<AppleCredentials> credentials = runUntilDone(oauth.getAppleCredentials());

  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->idToken, kAppleIdToken);
  // The empty last name adds no trailing space.
  EXPECT_EQ(credentials->name, "Ada");
  EXPECT_EQ(credentials->rawNonce.size(), 43u);

  ASSERT_EQ(launcher_->launched().size(), 1u);
  const std::string& page = launcher_->launched()[0];
  EXPECT_EQ(withoutQuery(page), "https://appleid.example.test/auth/authorize");
  EXPECT_EQ(parameterNamesInOrder(page),
            (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "response_mode", "scope",
                                      "state", "nonce"}));
  auto query = queryOf(page);
  EXPECT_EQ(query["client_id"], "app.velmora.web");
  EXPECT_EQ(query["redirect_uri"], "https://api.example.test/api/v1/auth/apple/callback/desktop");
  EXPECT_EQ(query["response_type"], "code id_token");
  EXPECT_EQ(query["response_mode"], "form_post");
  EXPECT_EQ(query["scope"], "name email");
  EXPECT_TRUE(std::regex_match(query["state"], std::regex(R"(dt\.[0-9]+\.[A-Za-z0-9_-]{43})")))
      << query["state"];
  // Apple is sent the SHA-256 of the nonce while the caller gets the raw value, so whoever
  // receives both can hash the raw nonce and compare it with the one in the ID token.
  EXPECT_EQ(query["nonce"], utils::sha256Hex(credentials->rawNonce))
      << "the request carries the nonce's hash";

  ASSERT_TRUE(runMainLoopUntil([&] { return browser_.visits().size() == 1; }));
  EXPECT_EQ(browser_.visits()[0].status, 200);
  // Apple's redirect_uri names the API, not the loopback, so the port has to come from the state.
  const std::string port = query["state"].substr(3, query["state"].find('.', 3) - 3);
  EXPECT_FALSE(loopbackStillListens("http://127.0.0.1:" + port));
  EXPECT_TRUE(logged("AppleDesktopAuth: Apple Desktop Sign-In: opening browser"));
  EXPECT_TRUE(logged("AppleDesktopAuth: Apple Desktop Sign-In: success | hasName=true"));
  expectNoSecretLogged({kAppleIdToken, "apple-code", credentials->rawNonce});
}

// Four spellings of the base must give one redirect_uri: a trailing slash is not doubled, and
// /api/v1 is added when absent but not repeated.
TEST_F(DesktopAuthTest, appleSendsItsAnswerToTheRestBaseHoweverTheOriginIsConfigured) {
  relayRedirectsWith([&](const std::string& state) {
    return Parameters{{"state", state}, {"code", "apple-code"}, {"id_token", kAppleIdToken}};
  });
  for (const char* configured : {"https://api.example.test", "https://api.example.test/",
                                 "https://api.example.test/api/v1", "https://api.example.test/api/v1/"}) {
    SCOPED_TRACE(configured);
    // Launches add up over the loop, so the check is for one more than before rather than a fixed
    // number.
    const std::size_t before = launcher_->launched().size();
    AppleDesktopAuthSettings settings = appleSettings();
    settings.apiBaseUrl = configured;
    OAuthService oauth(launcher_, googleSettings(), settings);
    ASSERT_TRUE(runUntilDone(oauth.getAppleCredentials()));
    ASSERT_EQ(launcher_->launched().size(), before + 1);
    EXPECT_EQ(queryOf(launcher_->launched().back())["redirect_uri"],
              "https://api.example.test/api/v1/auth/apple/callback/desktop");
  }
}

// An ID token is what makes credentials here: a code alone yields none, while a token without a
// code is enough. A missing or unreadable user parameter costs the name, not the sign-in.
TEST_F(DesktopAuthTest, appleOutcomesThatAreNotCredentialsOrHaveNoName) {
  struct Case {
    const char* what;
    std::function<Parameters(const std::string& state)> answer;
    bool credentials;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases{
      {"the user cancelled at Apple",
       [](const std::string& state) {
         return Parameters{{"state", state}, {"error", "user_cancelled_authorize"}};
       },
       false, std::nullopt},
      {"an answer without an id token",
       [](const std::string& state) {
         return Parameters{{"state", state}, {"code", "apple-code"}};
       },
       false, std::nullopt},
      {"a user parameter that is not JSON",
       [](const std::string& state) {
         return Parameters{{"state", state}, {"id_token", kAppleIdToken}, {"user", "{not json"}};
       },
       true, std::nullopt},
      {"no user parameter (a later sign-in)",
       [](const std::string& state) {
         return Parameters{{"state", state}, {"id_token", kAppleIdToken}};
       },
       true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    relayRedirectsWith(c.answer);
    OAuthService oauth = makeService();
    const auto credentials = runUntilDone(oauth.getAppleCredentials());
    ASSERT_EQ(credentials.has_value(), c.credentials);
    if (credentials) {
      EXPECT_EQ(credentials->name, c.name);
    }
  }
  EXPECT_TRUE(logged("AppleDesktopAuth: Apple Desktop Sign-In: user_cancelled_authorize"));
  EXPECT_TRUE(logged("AppleDesktopAuth: Apple Desktop Sign-In: success | hasName=false"));
}

TEST(AppleDesktopAuth, nameFromTheRelayedUserParameter) {
  struct Case {
    std::string user;
    std::optional<std::string> name;
  };
  // Parts that are empty or not strings are skipped and the rest are joined with a space, so a
  // firstName of 7 leaves Lovelace. Input of the wrong shape gives no name instead of throwing,
  // and so do 300 nested arrays and an 8000-character name, although both are well-formed JSON.
  const std::vector<Case> cases{
      {R"({"name":{"firstName":"Ada","lastName":"Lovelace"}})", "Ada Lovelace"},
      {R"({"name":{"firstName":"Ada","lastName":""}})", "Ada"},
      {R"({"name":{"firstName":"","lastName":"Lovelace"}})", "Lovelace"},
      {R"({"name":{"firstName":"","lastName":""}})", std::nullopt},
      {R"({"name":{"firstName":7,"lastName":"Lovelace"}})", "Lovelace"},
      {R"({"name":"Ada Lovelace"})", std::nullopt},
      {R"({"email":"ada@example.test"})", std::nullopt},
      {R"(["Ada"])", std::nullopt},
      {"{not json", std::nullopt},
      {"", std::nullopt},
      {std::string(300, '[') + std::string(300, ']'), std::nullopt},
      {R"({"name":{"firstName":")" + std::string(8000, 'a') + R"("}})", std::nullopt},
  };
  for (const Case& c : cases) {
    // The input is cut to 60 characters so that a failure on the long cases stays readable.
    EXPECT_EQ(AppleDesktopAuth::nameFromUserParameter(c.user), c.name) << c.user.substr(0, 60);
  }
}

TEST_F(DesktopAuthTest, timeOutsAreLoggedAndTreatedAsCancel) {
  // Declared before any sign-in starts, so that the timers they set follow this clock and the test
  // need not wait in real time.
  velmora::testing::FakeTime clock;
  OAuthService oauth = makeService();

  // Nobody comes back from the browser.
  Outcome<std::optional<GoogleCredentials>> google;
  startInBackground(oauth.getGoogleCredentials(), google, alive_);
  ASSERT_TRUE(runMainLoopUntil([&] { return launcher_->launched().size() == 1; }));
  // The two steps pin the limit: still pending at 179 s, ended at 179 + 1 = 180 s. The clock moves
  // only once the page is open, so the wait for the redirect is under way.
  clock.advance(179s);
  EXPECT_FALSE(google.done);
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return google.done; }));
  ASSERT_FALSE(google.failure) << failureText(google.failure);
  EXPECT_EQ(*google.value, std::nullopt);
  EXPECT_TRUE(logged("OAuthService: Google Desktop Sign-In: timed out (treated as cancel)"));
  EXPECT_FALSE(loopbackStillListens(launchedRedirectUri()));

  Outcome<std::optional<AppleCredentials>> apple;
  startInBackground(oauth.getAppleCredentials(), apple, alive_);
  ASSERT_TRUE(runMainLoopUntil([&] { return launcher_->launched().size() == 2; }));
  clock.advance(180s);
  ASSERT_TRUE(runMainLoopUntil([&] { return apple.done; }));
  ASSERT_FALSE(apple.failure) << failureText(apple.failure);
  EXPECT_EQ(*apple.value, std::nullopt);
  EXPECT_TRUE(logged("OAuthService: Apple Desktop Sign-In: timed out (treated as cancel)"));

  // Google's token endpoint does not answer within 30 s.
  service_.onPost("/token", [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
  browserRedirectsTo([](auto& page) {
    return Parameters{{"state", page["state"]}, {"code", "4/auth-code"}};
  });
  // The first part already logged the same timeout line; without clearing, the last check would
  // pass on that old entry.
  logs_.clear();
  Outcome<std::optional<GoogleCredentials>> slow;
  startInBackground(oauth.getGoogleCredentials(), slow, alive_);
  // Waiting until the request has reached the service makes the 30 s count from a pending
  // exchange. The sign-ins before it got no code, so this is the first token request.
  ASSERT_TRUE(runMainLoopUntil([&] { return tokenRequests().size() == 1; }));
  clock.advance(29s);
  EXPECT_FALSE(slow.done);
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return slow.done; }));
  ASSERT_FALSE(slow.failure) << failureText(slow.failure);
  EXPECT_EQ(*slow.value, std::nullopt);
  EXPECT_TRUE(logged("OAuthService: Google Desktop Sign-In: timed out (treated as cancel)"));
}

TEST_F(DesktopAuthTest, aSignInEndsWithItsServiceAndNothingResumesIntoIt) {
  // Held by pointer so the test can destroy the service while its sign-in is still waiting for the
  // browser.
  auto oauth = std::make_shared<OAuthService>(launcher_, googleSettings(), appleSettings());
  Outcome<std::optional<GoogleCredentials>> outcome;
  startInBackground(oauth->getGoogleCredentials(), outcome, alive_);
  ASSERT_TRUE(runMainLoopUntil([&] { return launcher_->launched().size() == 1; }));
  const std::string redirectUri = launchedRedirectUri();
  // This drops the sole reference. The pending task must then end with CancelledError, unlike a
  // user's cancel or a timeout, which return an empty result, and its loopback server must close.
  oauth.reset();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done; }));
  EXPECT_THROW(std::rethrow_exception(outcome.failure), engine::CancelledError);
  EXPECT_FALSE(loopbackStillListens(redirectUri));
}

TEST_F(DesktopAuthTest, theProviderBuildsTheServiceFromItsDependencies) {
  relayRedirectsWith([](const std::string& state) {
    return Parameters{{"state", state}, {"id_token", "t"}};
  });
  auto dependencies = std::make_shared<const OAuthDependencies>(
      OAuthDependencies{.urlLauncher = launcher_, .google = googleSettings(), .apple = appleSettings()});
  // The override supplies the dependencies, and the service provider builds the service from them
  // when first read.
  engine::ProviderContainer container({engine::overrideWithValue(oauthDependenciesProvider, dependencies)});
  const std::shared_ptr<OAuthService> oauth = container.read(oauthServiceProvider);
  EXPECT_EQ(oauth, container.read(oauthServiceProvider)) << "one service per container";
  EXPECT_TRUE(runUntilDone(oauth->getAppleCredentials()));

  // Without a launcher (no plugin provided one) the browser cannot be opened, and the sign-in says so.
  engine::ProviderContainer bare;
  try {
    (void)runUntilDone(bare.read(oauthServiceProvider)->getAppleCredentials());
    ADD_FAILURE() << "signed in without a browser";
  } catch (const OAuthError& error) {
    EXPECT_STREQ(error.what(), "Could not open the system browser for Apple Sign-In");
  }
}

}  // namespace
}  // namespace velmora::oauth
