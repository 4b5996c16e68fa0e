// The account service's client and error mapping, and password sign-in with its refusals.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/auth/oauth/oauth_service.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_error_messages.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/platform/passkey_authenticator.h"
#include "clientcore/l10n/generated/app_localizations_en.h"
#include "clientcore/l10n/generated/app_localizations_es.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::AuthServiceTest;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// Drives a real AuthService through sign-in, restart, refusals and signed-in calls, and checks
// where each part of a session ends up: tokens in the keyring, scope and limits in the
// preferences, then the presence flag, user context, log lines and router path. The fixture
// answers sign-in with a full session by default; tests that need a refusal register another reply
// on the route before calling. runUntilDone waits for each call and lets its exception through, so
// failures are caught in the test body. The last two tests need no session and check only how
// codes and exceptions become texts.
TEST_F(AuthServiceTest, signInStoresTheSessionAndSendsTheDevice) {
  // The version is static and so outlives this test; it is cleared again right after the sign-in
  // so that later requests do not carry it.
  ClientVersion::set("3.1.4+15");
  const AuthTokenResponse session = runUntilDone(auth->signIn("ann@example.com", "pa55word!"));
  ClientVersion::set(std::nullopt);

  EXPECT_EQ(session.userId, "U-1");
  const RecordedRequest& sent = service.requests().at(0);
  // Compares the whole body, so an additional field fails the test just as a missing one does.
  EXPECT_EQ(sent.json(), (nlohmann::json{{"email", "ann@example.com"},
                                         {"password", "pa55word!"},
                                         {"device_id", runUntilDone(deviceIds.getOrCreateDeviceId())},
                                         {"platform", "linux"}}));
  EXPECT_EQ(sent.headers.get("X-Velmora-Client-Version"), "3.1.4+15");
  // Signing in is what obtains the token, so this request must go out without one.
  EXPECT_FALSE(sent.headers.contains("Authorization"));

  // The two tokens belong in the keyring and must not show up in the preferences. The user id is
  // kept in both places, while scope, device limit, token version and e-mail are read from the
  // preferences.
  EXPECT_EQ(keyring->entries().at("auth_token"), "access-1");
  EXPECT_EQ(keyring->entries().at("auth_refresh_token"), "refresh-1");
  EXPECT_EQ(keyring->entries().at("auth_user_id"), "U-1");
  EXPECT_EQ(preferences->getString("auth_user_id"), "U-1");
  EXPECT_EQ(preferences->getString("auth_scope"), "full");
  EXPECT_EQ(preferences->getInt("auth_device_limit"), 2);
  EXPECT_EQ(preferences->getInt("auth_token_version"), 4);
  EXPECT_EQ(preferences->getString("auth_email"), "ann@example.com");
  EXPECT_FALSE(preferences->containsKey("auth_token")) << "a token reached the preferences";
  EXPECT_EQ(presence.present(), true);
  // The comparison covers order and number of calls: first the authenticated user, then the
  // context with the e-mail, each exactly once.
  EXPECT_EQ(userContext->calls,
            (std::vector<std::string>{"authenticated U-1", "context ann@example.com U-1"}));
  EXPECT_TRUE(logsHoldNone({"pa55word!", "access-1", "refresh-1"}));
}

// The REST client's rule: the bare origin, with or without a trailing "/", or the origin with "/api/v1"
// all sign in through the same route.
TEST_F(AuthServiceTest, signInReachesTheApiRoutesHoweverTheOriginIsConfigured) {
  for (const std::string& configured : {service.baseUrl(), service.baseUrl() + "/",
                                        service.baseUrl() + "/api/v1", service.baseUrl() + "/api/v1/"}) {
    SCOPED_TRACE(configured);
    // Clears the requests of the round before, so the size of 1 below speaks for this
    // configuration alone and index 0 is its sign-in.
    service.clearRequests();
    auth = makeService(configured);
    EXPECT_EQ(runUntilDone(auth->signIn("ann@example.com", "pw")).userId, "U-1");
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/api/v1/auth/signin");
  }
}

TEST_F(AuthServiceTest, theSignedInFlagRisesOnlyOnceTheSessionCanBeRead) {
  bool keyringHeldTheToken = false;
  std::optional<std::string> scopeSeen;
  // The listener runs at the moment the flag changes and notes what the stores hold just then.
  // Checking after signIn had finished would prove nothing about the order, because by that time
  // everything is stored either way.
  auto subscription = presence.changes().listen([&] {
    keyringHeldTheToken = keyring->entries().count("auth_token") == 1;
    scopeSeen = preferences->getString("auth_scope");
  });
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  EXPECT_TRUE(keyringHeldTheToken) << "the flag was set before the tokens were stored";
  EXPECT_EQ(scopeSeen, "full");
}

TEST_F(AuthServiceTest, aKeyringThatRefusesKeepsTheSessionInMemoryForThisRunOnly) {
  // Set before the sign-in, so the very first attempt to store the tokens is refused.
  keyring->failWritesWith("the keyring is locked");
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  EXPECT_EQ(presence.present(), true);
  EXPECT_EQ(runUntilDone(tokens->getAccessToken()), "access-1");
  EXPECT_EQ(runUntilDone(tokens->getRefreshToken()), "refresh-1");
  // The refusal leaves a mark in the preferences, but the tokens themselves must not be written
  // there as a substitute for the keyring.
  EXPECT_EQ(preferences->getBool("auth_secure_storage_stale"), true);
  EXPECT_FALSE(preferences->containsKey("auth_token"));
  EXPECT_FALSE(preferences->containsKey("auth_refresh_token"));

  // restart() builds new AuthTokens over the same keyring and preferences folder, so whatever
  // lived only in the old object is gone, and a token found now could only have come from storage.
  restart();
  EXPECT_EQ(runUntilDone(tokens->getAccessToken()), std::nullopt) << "a memory-only session outlived the run";
}

// A full disk: the keyring (which writes to the disk too) refuses, the preferences cannot be written, or
// both. The user stays signed in for this run, the failure is logged as one, and nothing claims the tokens
// were persisted.
TEST_F(AuthServiceTest, aSessionThatCannotBeStoredIsReportedAndNeverLoggedAsPersisted) {
  // Two independent switches give four rounds; `name` labels the round in a failure message.
  struct Case {
    const char* name;
    bool keyringRefuses;
    bool diskFull;
  };
  for (const Case& c : {Case{"stored", false, false}, Case{"keyring full", true, false},
                        Case{"preferences cannot be written", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    // A session counts as stored only when both places accept it. "keyring full" has a working
    // disk, yet gives false, the same as "both".
    const bool stored = !c.keyringRefuses && !c.diskFull;
    // The keyring is the same object in all rounds, so a round that should succeed has to lift the
    // refusal explicitly with nullopt.
    keyring->failWritesWith(c.keyringRefuses ? std::optional<std::string>("No space left on device")
                                             : std::nullopt);
    // The service was built on `*tokens`, so it has to go before the tokens it refers to.
    auth.reset();
    tokens.reset();
    std::string folder = testing::makeTempDir("auth-preferences");
    if (c.diskFull) {
      // Puts a regular file where the preferences expect their folder. Nothing can be created
      // beneath a file, so writes fail without having to fill a disk.
      folder += "/not-a-folder";
      ASSERT_TRUE(g_file_set_contents(folder.c_str(), "x", 1, nullptr));
    }
    preferences = std::make_shared<engine::platform::JsonPreferences>(folder);
    tokens = std::make_unique<AuthTokens>(keyring, preferences);
    auth = makeService();
    // Without this, a "Persisted auth tokens" line from the first round would still be found in
    // the later ones.
    logLines.clear();

    runUntilDone(auth->signIn("ann@example.com", "pw"));
    EXPECT_EQ(presence.present(), true);
    EXPECT_EQ(runUntilDone(tokens->getAccessToken()), "access-1");
    // Whatever failed, the user is signed in and the token is readable; the difference shows in
    // this mark and in which of the two log lines appears.
    EXPECT_EQ(auth->sessionStoredForThisRunOnly(), !stored);
    const auto logged = [&](const std::string& text) {
      return std::any_of(logLines.begin(), logLines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // Exactly one of the two messages is expected per round: the first when `stored` is true, the
    // second when it is false.
    EXPECT_EQ(logged("Persisted auth tokens"), stored);
    EXPECT_EQ(logged("Auth tokens could not be stored; the session lasts until the application quits"),
              !stored);

    // Logging out must remove the mark, otherwise a later session that was stored properly would
    // still be reported as lasting for this run only.
    runUntilDone(auth->logout());
    EXPECT_FALSE(auth->sessionStoredForThisRunOnly()) << "the next session starts without the mark";
  }
  // The last round, "both", leaves the keyring refusing writes; this lifts it before the fixture
  // is torn down.
  keyring->failWritesWith(std::nullopt);
}

TEST_F(AuthServiceTest, restartReadsTheSessionBack) {
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  // restart() flushes the preferences before opening them again from the same folder, so the
  // scope, e-mail and token version below come from disk, while the tokens come from the keyring
  // that both runs share.
  restart();
  EXPECT_EQ(runUntilDone(tokens->getAccessToken()), "access-1");
  EXPECT_EQ(runUntilDone(tokens->getRefreshToken()), "refresh-1");
  EXPECT_EQ(runUntilDone(tokens->getUserId()), "U-1");
  EXPECT_EQ(tokens->getScope(), "full");
  EXPECT_EQ(tokens->getEmail(), "ann@example.com");
  EXPECT_EQ(tokens->getTokenVersion(), 4);
}

// Every refusal shape to its exception, code and the text the user sees.
TEST_F(AuthServiceTest, refusalsBecomeTheirAccountExceptions) {
  const AppLocalizationsEn en;
  // `reply` shapes the service's answer and `check` examines the exception it led to. Keeping both
  // as functions lets one table hold refusals with quite different exception types.
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    std::function<void(const std::exception&)> check;
  };
  // Builds the check for a plain AuthException. The strings are captured by value because the
  // parameters are gone once authError returns; `en` may be captured by reference because it lives
  // as long as the table.
  auto authError = [&](std::string code, std::string message, std::string text) {
    return [&en, code, message, text](const std::exception& error) {
      const auto* auth = dynamic_cast<const AuthException*>(&error);
      ASSERT_NE(auth, nullptr) << error.what();
      EXPECT_EQ(auth->code(), code);
      EXPECT_EQ(auth->message(), message);
      EXPECT_EQ(accountErrorMessage(en, error), text);
    };
  };
  // Keeps its own copy of status and body, since the reply is produced later, when the request
  // arrives.
  auto refusal = [](int status, nlohmann::json body) {
    return [status, body](FakeReply& reply) { reply.json(body, status); };
  };
  // The cases show how gaps are filled. Code and message come from the body if present; a missing
  // message falls back to the code, so "brand_new_code" fills both. A missing code becomes
  // "auth_request_failed", as with "Something odd", which survives as the message. A body that is
  // not a JSON object counts as having neither, even if it is an array holding a known code. The
  // user's text follows the code and not the service's message.
  const Case cases[] = {
      {"invalid credentials", refusal(401, {{"code", "invalid_credentials"}, {"error", "Bad login"}}),
       authError("invalid_credentials", "Bad login", "Email or password is incorrect.")},
      {"e-mail not verified", refusal(403, {{"code", "email_not_verified"}}),
       authError("email_not_verified", "email_not_verified",
                 "Verify your email to continue. Check your inbox for the code.")},
      {"error text without code", refusal(400, {{"error", "Something odd"}}),
       authError("auth_request_failed", "Something odd",
                 "Couldn’t complete the request. Check your connection and try again.")},
      {"unknown code", refusal(422, {{"code", "brand_new_code"}}),
       authError("brand_new_code", "brand_new_code",
                 "Couldn’t complete the request. Check your connection and try again.")},
      {"body that is not JSON",
       [](FakeReply& reply) { reply.status(502).body("<html>bad gateway</html>", "text/html"); },
       authError("auth_request_failed", "auth_request_failed",
                 "Couldn’t complete the request. Check your connection and try again.")},
      {"JSON that is not an object", refusal(500, nlohmann::json::array({"invalid_credentials"})),
       authError("auth_request_failed", "auth_request_failed",
                 "Couldn’t complete the request. Check your connection and try again.")},
      {"no answer at all", [](FakeReply& reply) { reply.drop(); },
       authError("auth_request_failed", "auth_request_failed",
                 "Couldn’t complete the request. Check your connection and try again.")},
      {"locked without retry_after", refusal(423, {{"code", "account_locked"}}),
       [&](const std::exception& error) {
         const auto* locked = dynamic_cast<const AccountLockedException*>(&error);
         ASSERT_NE(locked, nullptr) << error.what();
         // Without retry_after the wait defaults to 60 seconds, and the error falls back to the
         // code as it does for other refusals.
         EXPECT_EQ(locked->retryAfterSeconds(), 60);
         EXPECT_EQ(locked->error(), "account_locked");
         EXPECT_EQ(accountErrorMessage(en, error), "Too many failed sign-in attempts. Try again later.");
       }},
      {"locked with retry_after",
       refusal(423, {{"code", "account_locked"}, {"retry_after", 900}, {"error", "Locked"}}),
       [](const std::exception& error) {
         const auto* locked = dynamic_cast<const AccountLockedException*>(&error);
         ASSERT_NE(locked, nullptr) << error.what();
         EXPECT_EQ(locked->retryAfterSeconds(), 900);
         EXPECT_STREQ(error.what(), "AccountLockedException: Locked (retry after 900s)");
       }},
      {"second factor",
       refusal(401, {{"code", "mfa_required"}, {"challenge_token", "C-9"}, {"has_passkey", true}}),
       [](const std::exception& error) {
         const auto* mfa = dynamic_cast<const MFARequiredException*>(&error);
         ASSERT_NE(mfa, nullptr) << error.what();
         // The refusal names no type, so "totp" is filled in; the challenge token and has_passkey
         // are taken from the body.
         EXPECT_EQ(mfa->response(), (MFARequiredResponse{"C-9", "totp", true}));
         EXPECT_STREQ(error.what(), "MFARequiredException: MFA required (type: totp)");
       }},
      {"new device without hint and counts",
       refusal(403, {{"code", "device_challenge_required"}, {"challenge_token", "D-1"}, {"user_id", "U-7"}}),
       [](const std::exception& error) {
         const auto* challenge = dynamic_cast<const DeviceChallengeException*>(&error);
         ASSERT_NE(challenge, nullptr) << error.what();
         // Only the token and user id were sent. The hint becomes "***" and the counts 1 and 0.
         EXPECT_EQ(challenge->response(), (DeviceChallengeResponse{"D-1", "U-7", "***", 1, 0}));
         // The reply holds no e-mail; the exception takes it from the address given to signIn.
         EXPECT_EQ(challenge->email(), "ann@example.com");
       }},
      {"code that is not text", refusal(400, {{"code", 17}}),
       [](const std::exception& error) {
         // A code of the wrong type is a decoding error and is not turned into
         // "auth_request_failed", unlike a body that is no JSON object at all.
         EXPECT_NE(dynamic_cast<const engine::JsonDecodeError*>(&error), nullptr) << error.what();
       }},
      {"second factor without challenge", refusal(401, {{"code", "mfa_required"}}),
       [](const std::exception& error) {
         // The challenge token has no default, in contrast to the type: without it the second step
         // could not be carried out, so decoding fails.
         EXPECT_NE(dynamic_cast<const engine::JsonDecodeError*>(&error), nullptr) << error.what();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the place of the reply set by the fixture or by the round before. `c` may be captured
    // by reference because the table outlives the loop.
    service.onPost("/api/v1/auth/signin", [&c](const RecordedRequest&, FakeReply& reply) { c.reply(reply); });
    try {
      runUntilDone(auth->signIn("ann@example.com", "pw"));
      ADD_FAILURE() << "the refusal was taken for a session";
    } catch (const std::exception& error) {
      c.check(error);
    }
    // The keyring is not cleared between rounds, so an entry written by any refusal would still be
    // here.
    EXPECT_TRUE(keyring->entries().empty()) << "a refusal stored something";
    EXPECT_NE(presence.present(), true);
  }
  // The password is only two letters long, so the closing quote is included to match it as the end
  // of a JSON string and not by chance inside other text.
  EXPECT_TRUE(logsHoldNone({"pw\""}));
}

// The same code is sent with two statuses, and only the 403 may move the user. Both must still
// reach the caller as an AuthException.
TEST_F(AuthServiceTest, aRecentSignInRefusalRoutesToSignInOnlyOnA403) {
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  // Starts from a screen other than /login, so that staying and being moved can be told apart.
  router.go("/settings/security");
  service.onPost("/api/v1/auth/change-password", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "recent_auth_required"}}, 400);
  });
  EXPECT_THROW(runUntilDone(auth->changePassword("old", "new")), AuthException);
  EXPECT_EQ(router.state().path(), "/settings/security");

  service.onPost("/api/v1/auth/change-password", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "recent_auth_required"}}, 403);
  });
  try {
    // The redirect does not replace the failure: the caller still gets the exception with its
    // code, and the router has already moved by the time it is caught.
    runUntilDone(auth->changePassword("old", "new"));
    ADD_FAILURE() << "no failure";
  } catch (const AuthException& error) {
    EXPECT_EQ(error.code(), "recent_auth_required");
  }
  EXPECT_EQ(router.state().path(), "/login");
  // The navigation carries a LoginReason, which tells this visit to /login from an ordinary one.
  ASSERT_NE(router.state().extraAs<LoginReason>(), nullptr);

  // Whether the request moves the user depends on the current path. From /settings/security it led
  // to /login; from /mfa-verify it must not, since the user is already in the middle of signing
  // in.
  router.go("/mfa-verify");
  auth->requestRecentAuthentication();
  EXPECT_EQ(router.state().path(), "/mfa-verify") << "the second-factor screen was left";
}

TEST_F(AuthServiceTest, signedInCallsNeedAStoredTokenAndCarryIt) {
  // EXPECT_THROW sees only the type, so the inner catch checks the code first and then rethrows.
  EXPECT_THROW(
      {
        try {
          runUntilDone(auth->mfaStatus());
        } catch (const AuthException& error) {
          EXPECT_EQ(error.code(), "invalid_token");
          throw;
        }
      },
      AuthException);
  // The missing token is noticed before anything is sent, so "invalid_token" here does not come
  // from the service.
  EXPECT_TRUE(service.requests().empty()) << "a request went out without a token";

  runUntilDone(auth->signIn("ann@example.com", "pw"));
  service.onGet("/api/v1/auth/mfa/status",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(nlohmann::json::object()); });
  // An empty object is a valid status: the missing fields become false and 0.
  EXPECT_EQ(runUntilDone(auth->mfaStatus()), (MFAStatusResponse{false, 0}));
  EXPECT_EQ(requestsTo("/api/v1/auth/mfa/status").at(0).headers.get("Authorization"), "Bearer access-1");
}

TEST(AuthErrorMessages, everyCodeHasItsText) {
  const AppLocalizationsEn en;
  // Texts written out pin the exact English wording, while catalog calls pin only which entry a
  // code leads to. Several codes share one text, such as the three for a wrong code. Matching is
  // by exact case, so "INVALID_CREDENTIALS" ends at the general text, as do the empty and the
  // unknown code.
  const std::pair<const char*, std::string> cases[] = {
      {"recent_auth_required", en.authRecentSignIn()},
      {"email_change_unavailable", en.authEmailChangeUnavailable()},
      {"auth_request_failed", en.authErrorRequestFailed()},
      {"email_exists", en.authErrorEmailExists()},
      {"invalid_credentials", "Email or password is incorrect."},
      {"wrong_provider", en.authErrorWrongProvider()},
      {"weak_password", en.authErrorWeakPassword()},
      {"invalid_code", "That code isn’t right. Check it and try again."},
      {"wrong_code", "That code isn’t right. Check it and try again."},
      {"mfa_invalid_code", "That code isn’t right. Check it and try again."},
      {"max_attempts", en.authErrorMaxAttempts()},
      {"no_password", en.authErrorNoPassword()},
      {"email_taken", en.authErrorEmailTaken()},
      {"expired_code", en.authErrorExpiredCode()},
      {"user_not_found", en.authErrorUserNotFound()},
      {"account_disabled", en.authErrorAccountDisabled()},
      {"invalid_token", en.authErrorInvalidToken()},
      {"passkey_not_supported", en.authErrorPasskeyNotSupported()},
      {"passkeys_disabled", en.authErrorPasskeyNotSupported()},
      {"passkey_registration_failed", en.authErrorPasskeyRegistrationFailed()},
      {"passkey_login_failed", en.authErrorPasskeyLoginFailed()},
      {"device_limit_exceeded", en.authErrorDeviceLimitExceeded()},
      {"account_locked", en.authErrorAccountLocked()},
      {"token_revoked", en.authErrorTokenRevoked()},
      {"mfa_required", en.authErrorMfaRequired()},
      {"mfa_challenge_expired", "This sign-in attempt expired. Sign in again."},
      {"invalid_challenge_token", "This sign-in attempt expired. Sign in again."},
      {"invalid_session", "This sign-in attempt expired. Sign in again."},
      {"missing_session", "This sign-in attempt expired. Sign in again."},
      {"mfa_already_enabled", en.authErrorMfaAlreadyEnabled()},
      {"auth_unavailable", en.authErrorUnavailable()},
      {"unknown_credential", en.authErrorUnknownPasskey()},
      {"mfa_invalid_backup_code", en.authErrorMfaInvalidBackupCode()},
      {"native_auth_sync_failed", "Couldn’t save your sign-in on this device. Try again."},
      {"", en.authErrorRequestFailed()},
      {"INVALID_CREDENTIALS", en.authErrorRequestFailed()},
      {"something_else", "Couldn’t complete the request. Check your connection and try again."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(getAuthErrorMessage(en, code), text) << code;

  // The text is passed on unchanged, while what() on the same exception puts "Exception: " in
  // front; showing what() to the user would expose that prefix.
  EXPECT_EQ(accountErrorMessage(en, UserFacingException("Shown as is")), "Shown as is");
  // An exception of no known kind gives no text at all, which leaves the caller to tell it apart
  // from a failure that has a message of its own.
  EXPECT_EQ(accountErrorMessage(en, std::runtime_error("other")), std::nullopt);
  EXPECT_STREQ(UserFacingException("Shown as is").what(), "Exception: Shown as is");
  // The constructor takes the message first and the code second; what() shows the message.
  EXPECT_STREQ(AuthException("Bad login", "invalid_credentials").what(), "AuthException: Bad login");
}

// The failures of a sign-in method this desktop or build leaves out, as the shared error notification shows
// them.
TEST(AuthErrorMessages, unavailableSignInMethodsHaveCatalogTexts) {
  // A build without OAuth client ids: the provider buttons fail before any browser opens.
  oauth::OAuthService oauthWithoutIds(nullptr, oauth::GoogleDesktopAuthSettings{},
                                      oauth::AppleDesktopAuthSettings{});
  // Kept as exception_ptr so that each failure retains its real type and can be thrown again once
  // per catalog.
  std::vector<std::exception_ptr> failures;
  // Each lambda has a type of its own, so both are wrapped in std::function to fit into one list.
  for (auto attempt : {std::function<void()>([&] { runUntilDone(oauthWithoutIds.getGoogleCredentials()); }),
                       std::function<void()>([&] { runUntilDone(oauthWithoutIds.getAppleCredentials()); })}) {
    try {
      attempt();
      ADD_FAILURE() << "a sign-in without a client id started";
    } catch (const oauth::OAuthNotConfiguredError&) {
      failures.push_back(std::current_exception());
    }
  }
  // With an empty list the loops below would pass without having checked anything, so the test
  // stops here.
  ASSERT_EQ(failures.size(), 2u);

  const AppLocalizationsEn en;
  const AppLocalizationsEs es;
  // Two languages show that the text comes from the catalog passed in and is not a fixed English
  // string.
  for (const AppLocalizations* catalog : std::initializer_list<const AppLocalizations*>{&en, &es}) {
    for (const std::exception_ptr& failure : failures) {
      try {
        // Rethrowing gives back the original object, so accountErrorMessage can still recognize
        // its type through the std::exception reference.
        std::rethrow_exception(failure);
      } catch (const std::exception& error) {
        EXPECT_EQ(accountErrorMessage(*catalog, error), catalog->authErrorRequestFailed()) << error.what();
      }
    }
    EXPECT_EQ(accountErrorMessage(*catalog, PasskeyUnavailableError()),
              catalog->authErrorPasskeyNotSupported());
    // A general OAuthError gets no text, even though the missing client ids above do; the two must
    // stay distinguishable.
    EXPECT_EQ(accountErrorMessage(*catalog, oauth::OAuthError("Google Sign-In state mismatch")), std::nullopt)
        << "a failed attempt is no missing sign-in method";
  }
  EXPECT_EQ(accountErrorMessage(en, PasskeyUnavailableError()), "This device doesn’t support passkeys.");
}

}  // namespace
}  // namespace velmora
