// The account security operations and OAuth sign-in with its account-link refusal.
#include <gtest/gtest.h>

#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/errors/account_deletion_blocked_error.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// Runs the account operations against a fake HTTP service, with a user signed in before each test
// body starts. A test installs a reply for a method and path, runs the asynchronous call to its
// end and then looks at the result, the recorded request, the keyring, the presence flag or the
// logs. Installing a reply for the same route again replaces the earlier one, so the order of
// replies and calls within a test matters.
class AccountSecurity : public testing::AuthServiceTest {
 protected:
  AccountSecurity() { runUntilDone(auth->signIn("ann@example.com", "pw")); }
};

// The last field of the proof picks the key that is sent: true gives "backup_code" in upper case,
// false gives "totp_code" unchanged. Only one of the two is ever in the body.
TEST_F(AccountSecurity, twoFactorProofsAndBackupCodes) {
  EXPECT_EQ((MFAChangeProof{"pw", "abcd-1234", true}.toJson()),
            (nlohmann::json{{"password", "pw"}, {"backup_code", "ABCD-1234"}}));
  EXPECT_EQ((MFAChangeProof{"pw", "123456", false}.toJson()),
            (nlohmann::json{{"password", "pw"}, {"totp_code", "123456"}}));

  service.onPost("/api/v1/auth/mfa/totp/verify-setup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"backup_codes", {"AAAA-1111", "BBBB-2222"}}});
  });
  service.onPost("/api/v1/auth/mfa/backup-codes/regenerate", [](const RecordedRequest&, FakeReply& reply) {
    // A reply that holds no list must raise a decode error. An empty result would hide from the
    // user that the new codes were never received.
    reply.json({{"backup_codes", "not a list"}});
  });
  service.onDelete("/api/v1/auth/mfa/totp",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  EXPECT_EQ(runUntilDone(auth->mfaVerifySetup("123456")),
            (std::vector<std::string>{"AAAA-1111", "BBBB-2222"}));
  EXPECT_THROW(runUntilDone(auth->mfaRegenerateBackupCodes({"pw", "123456", false})),
               engine::JsonDecodeError);
  runUntilDone(auth->mfaDisable({"pw", "abcd", true}));
  // "abcd" was passed in and "ABCD" was sent, so the upper-casing also applies on the real request
  // path.
  EXPECT_EQ(requestsTo("/api/v1/auth/mfa/totp").at(0).json().at("backup_code"), "ABCD");
  EXPECT_TRUE(logsHoldNone({"AAAA-1111", "123456"}));
}

// These calls fall back to a fixed answer when a reply has an unexpected shape. The fallback
// differs by call, and each one is pinned here.
TEST_F(AccountSecurity, answersWithFallbacksNeverFailOnTheirShape) {
  service.onPost("/api/v1/auth/confirm-email-change",
                 [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  EXPECT_TRUE(runUntilDone(auth->confirmEmailChange("1")));
  // Only a literal false turns reauthentication off. Null, the text "no" and the empty 204 reply
  // above all count as true, so an unclear answer leads to a new sign-in.
  for (const auto& [body, expected] :
       std::vector<std::pair<nlohmann::json, bool>>{{{{"reauthenticate", nullptr}}, true},
                                                    {{{"reauthenticate", "no"}}, true},
                                                    {{{"reauthenticate", false}}, false}}) {
    // The handler stays registered after this pass of the loop, so it holds its own copy of the
    // body rather than a reference to the loop variable.
    service.onPost("/api/v1/auth/confirm-email-change",
                   [body = body](const RecordedRequest&, FakeReply& reply) { reply.json(body); });
    EXPECT_EQ(runUntilDone(auth->confirmEmailChange("1")), expected) << body.dump();
  }

  service.onGet("/api/v1/auth/account/deletion-status",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(nlohmann::json::array()); });
  // An array has no status to read and is answered with the status "none".
  EXPECT_EQ(runUntilDone(auth->getDeletionStatus()), (nlohmann::json{{"status", "none"}}));

  service.onGet("/api/v1/auth/account/data-export/download", [](const RecordedRequest&, FakeReply& reply) {
    reply.redirect(302, "https://downloads.example.com/export.zip");
  });
  // The target of the 302 is the result itself; the download is not fetched.
  EXPECT_EQ(runUntilDone(auth->getDataExportDownloadUrl()), "https://downloads.example.com/export.zip");
  service.onGet("/api/v1/auth/account/data-export/download", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"download_url", 5}});
  });
  EXPECT_EQ(runUntilDone(auth->getDataExportDownloadUrl()), std::nullopt);

  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", "yes"}});
  });
  // Here the fallback is false: the text "yes" is not a boolean, so the change is not offered.
  EXPECT_FALSE(runUntilDone(auth->emailChangeAvailable()));
}

TEST_F(AccountSecurity, passkeysAreListedAndRegistrationBeginsWithTheSessionHeader) {
  // The second entry has a number for its credential id and is dropped. The third has an
  // unreadable date but a usable id, so it stays and only its time is missing.
  service.onGet("/api/v1/auth/passkeys", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"passkeys",
          {{{"credential_id", "K1"}, {"display_name", "Laptop"}, {"created_at", "2024-05-01T10:00:00Z"}},
           {{"credential_id", 7}, {"display_name", "Unreadable"}, {"created_at", "2024-05-01T10:00:00Z"}},
           {{"credential_id", "K2"}, {"display_name", "Key"}, {"created_at", "not a date"}}}}});
  });
  // A passkey that does not read is left out; the others are listed.
  const auto passkeys = runUntilDone(auth->getPasskeys());
  // Stops the test on a wrong count, because the next lines index into the list.
  ASSERT_EQ(passkeys.size(), 2u);
  EXPECT_EQ(passkeys[1].credentialId, "K2");
  EXPECT_TRUE(passkeys[0].createdAtTime().has_value());
  EXPECT_FALSE(passkeys[1].createdAtTime().has_value());
  EXPECT_FALSE(passkeys[0].lastUsedAtTime().has_value());

  service.onPost("/api/v1/auth/passkey/register/begin", [](const RecordedRequest&, FakeReply& reply) {
    reply.header("x-webauthn-session", "S-1").json({{"publicKey", {{"challenge", "abc"}}}});
  });
  // The session id arrives in a response header and is merged into the returned JSON, so the
  // caller gets it together with the challenge.
  EXPECT_EQ(runUntilDone(auth->passkeyRegisterBegin()).at("session_id"), "S-1");
  service.onPost("/api/v1/auth/passkey/register/begin",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(nlohmann::json::object()); });
  // Without the header the key is still present and holds null; at() would throw if it were
  // missing.
  EXPECT_TRUE(runUntilDone(auth->passkeyRegisterBegin()).at("session_id").is_null());
}

// The three replies build on each other: both refusals must leave the device signed in, and only
// the accepted deletion clears it.
TEST_F(AccountSecurity, deletionIsBlockedWithItsReasonOrSignsThisDeviceOut) {
  service.onDelete("/api/v1/auth/account", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "credits_remaining"}, {"credits_balance", 120}}, 409);
  });
  try {
    runUntilDone(auth->deleteAccount());
    // Reached only when deleteAccount returns normally, which would otherwise let the test pass
    // without a single check of the error.
    ADD_FAILURE() << "no failure";
  } catch (const AccountDeletionBlockedError& error) {
    EXPECT_EQ(error.code(), "credits_remaining");
    EXPECT_EQ(error.creditsBalance(), 120);
  }
  // A refused deletion must not end the local session.
  EXPECT_EQ(presence.present(), true);

  service.onDelete("/api/v1/auth/account",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(409).body("conflict"); });
  // A 409 with plain text has no reason code to read, so it surfaces as the general AuthException.
  EXPECT_THROW(runUntilDone(auth->deleteAccount()), AuthException);

  service.onDelete("/api/v1/auth/account", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"status", "pending"}});
  });
  // The argument true is sent as "acknowledge_credit_loss", and "pending" already counts as
  // accepted. The local session therefore ends at once, as the presence flag and the empty keyring
  // show.
  EXPECT_EQ(runUntilDone(auth->deleteAccount(true)).at("status"), "pending");
  EXPECT_EQ(requestsTo("/api/v1/auth/account").back().json(),
            (nlohmann::json{{"acknowledge_credit_loss", true}}));
  EXPECT_EQ(presence.present(), false);
  EXPECT_TRUE(keyring->entries().empty());
}

TEST_F(AccountSecurity, oauthSignInStoresTheSessionOrThrowsTheLinkRequest) {
  service.onPost("/api/v1/auth/oauth", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(sessionBody("U-9", "access-9", "refresh-9"));
  });
  // No access token is given here, so the key must be absent from the request and not sent as null
  // or empty.
  runUntilDone(auth->oauthSignIn("apple", "DE", "id-token", {.name = "Ann", .nonce = "raw-nonce"}));
  const nlohmann::json sent = requestsTo("/api/v1/auth/oauth").at(0).json();
  EXPECT_EQ(sent.at("nonce"), "raw-nonce");
  EXPECT_EQ(sent.at("name"), "Ann");
  EXPECT_EQ(sent.at("store_platform"), "linux");
  EXPECT_FALSE(sent.contains("access_token"));
  EXPECT_EQ(keyring->entries().at("auth_user_id"), "U-9");

  service.onPost("/api/v1/auth/oauth", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "oauth_link_required"},
                {"email", "ann@example.com"},
                {"link_token", "L-1"},
                {"user_id", "U-1"}},
               409);
  });
  try {
    runUntilDone(auth->oauthSignIn("google", "DE", "id", {.accessToken = "at"}));
    ADD_FAILURE() << "no link request";
  } catch (const OAuthLinkRequest& link) {
    // Exceptions may be copied while they travel, so copies have to share one token. Taking "L-1"
    // through the original leaves nothing for the copy, and the link can be completed only once.
    const OAuthLinkRequest copy = link;
    EXPECT_EQ(copy.provider(), "google");
    EXPECT_EQ(link.takeToken(), "L-1");
    EXPECT_EQ(copy.takeToken(), std::nullopt) << "a link could be completed twice";
  }

  // The same code without a "link_token" leaves nothing to complete a link with, so the reply
  // becomes an ordinary AuthException that still carries the code.
  service.onPost("/api/v1/auth/oauth", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "oauth_link_required"}, {"email", "ann@example.com"}, {"user_id", "U-1"}}, 409);
  });
  try {
    runUntilDone(auth->oauthSignIn("google", "DE", "id", {}));
    ADD_FAILURE() << "no failure";
  } catch (const AuthException& error) {
    EXPECT_EQ(error.code(), "oauth_link_required");
  }
  // Checked last, so the logs of the successful sign-in and of both refusals are covered.
  EXPECT_TRUE(logsHoldNone({"id-token", "raw-nonce", "L-1", "refresh-9"}));
}

}  // namespace
}  // namespace velmora
