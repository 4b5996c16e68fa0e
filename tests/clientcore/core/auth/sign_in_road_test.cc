// The second factor, the new-device challenge with its pending verification, and the password reset.
#include <gtest/gtest.h>

#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/auth/pending_verification.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::AuthServiceTest;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// The whole road of a second factor: the refused sign-in yields a challenge token, a wrong backup
// code fails, and the same challenge is then answered with a TOTP code. A failed attempt must not
// use up or lose the challenge on the client's side.
TEST_F(AuthServiceTest, aSecondFactorTurnsTheChallengeIntoASessionWithoutAnEmail) {
  service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "mfa_required"}, {"challenge_token", "C-1"}, {"mfa_type", "totp"}}, 401);
  });
  MFARequiredResponse challenge;
  // Catches the one expected type to get at its response. Should the sign-in succeed, the
  // challenge stays at its defaults and the assertion below stops the test.
  try {
    runUntilDone(auth->signIn("ann@example.com", "pw"));
  } catch (const MFARequiredException& error) {
    challenge = error.response();
  }
  ASSERT_EQ(challenge.challengeToken, "C-1");
  // A sign-in waiting for its second factor must leave nothing in the keyring, or the next start
  // would take it for a session.
  EXPECT_TRUE(keyring->entries().empty());

  service.onPost("/api/v1/auth/mfa/verify", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(sessionBody("U-1", "access-mfa", "refresh-mfa"));
  });
  service.onPost("/api/v1/auth/mfa/verify-backup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "mfa_invalid_backup_code"}}, 401);
  });
  // The 401 of a wrong code surfaces as an AuthException. The body check after it shows that the
  // code went out as backup_code, to an endpoint other than that of the TOTP code.
  EXPECT_THROW(runUntilDone(auth->mfaVerifyBackup("C-1", "ABCD-1234")), AuthException);
  EXPECT_EQ(requestsTo("/api/v1/auth/mfa/verify-backup").at(0).json(),
            (nlohmann::json{{"challenge_token", "C-1"}, {"backup_code", "ABCD-1234"}}));

  const AuthTokenResponse session = runUntilDone(auth->mfaVerify("C-1", "123456"));
  EXPECT_EQ(session.accessToken, "access-mfa");
  EXPECT_EQ(requestsTo("/api/v1/auth/mfa/verify").at(0).json(),
            (nlohmann::json{{"challenge_token", "C-1"}, {"totp_code", "123456"}}));
  EXPECT_EQ(keyring->entries().at("auth_token"), "access-mfa");
  // mfaVerify is given no address and so has none to store, unlike verifyEmail and
  // verifyDeviceChallenge, which are.
  EXPECT_FALSE(preferences->containsKey("auth_email"));
  EXPECT_TRUE(logsHoldNone({"123456", "ABCD-1234", "C-1"}));
}

// Follows the challenge token through its changes: D-1 from the refused sign-in, D-2 after a
// resend, still D-2 after a resend that brings no token, and D-2 in the final answer. The stored
// copy has to keep pace, because after a restart it is the one that gets sent.
TEST_F(AuthServiceTest, aResentDeviceChallengeReplacesTheStoredOneAndIsAnswered) {
  service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "device_challenge_required"},
                {"challenge_token", "D-1"},
                {"user_id", "U-1"},
                {"email_hint", "a***@example.com"},
                {"device_limit", 3},
                {"active_count", 2}},
               403);
  });
  // An optional, so that a sign-in that did not throw is told apart from a challenge with empty
  // fields.
  std::optional<DeviceChallengeException> refused;
  try {
    runUntilDone(auth->signIn("ann@example.com", "pw"));
  } catch (const DeviceChallengeException& error) {
    refused = error;
  }
  ASSERT_TRUE(refused);
  // The fields in order: challenge token, user id, masked address, a device limit of 3 and 2
  // active devices.
  EXPECT_EQ(refused->response(), (DeviceChallengeResponse{"D-1", "U-1", "a***@example.com", 3, 2}));
  // Stores the challenge as pending, which the resend needs: it replaces a stored token that
  // belongs to the same user.
  auth->savePendingDeviceChallenge("ann@example.com", "U-1", "D-1");

  service.onPost("/api/v1/auth/resend-device-challenge", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"challenge_token", "D-2"}});
  });
  EXPECT_EQ(runUntilDone(auth->resendDeviceChallenge("ann@example.com", "U-1", "D-1")), "D-2");
  EXPECT_EQ(preferences->getString(kPendingVerifyChallengeTokenKey), "D-2")
      << "a restart would answer the challenge the service replaced";

  // What follows has to work from the stored state, as after a real restart in the middle of a
  // challenge.
  restart();
  // The service may answer without a new token. Taking the missing value as an empty one would
  // wipe a challenge that is still the current one.
  service.onPost("/api/v1/auth/resend-device-challenge",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(nlohmann::json::object()); });
  EXPECT_EQ(runUntilDone(auth->resendDeviceChallenge("ann@example.com", "U-1", "D-2")), "D-2")
      << "an answer without a token keeps the one sent";
  EXPECT_EQ(preferences->getString(kPendingVerifyChallengeTokenKey), "D-2");

  service.onPost("/api/v1/auth/verify-device-challenge", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(sessionBody("U-1", "access-device", "refresh-device"));
  });
  // The token is read from the preferences instead of written out, so the request checked below
  // proves that the stored copy is the right one.
  const AuthTokenResponse session = runUntilDone(auth->verifyDeviceChallenge(
      "ann@example.com", "654321", "U-1", *preferences->getString(kPendingVerifyChallengeTokenKey)));
  EXPECT_EQ(session.userId, "U-1");
  const nlohmann::json sent = requestsTo("/api/v1/auth/verify-device-challenge").at(0).json();
  EXPECT_EQ(sent.at("challenge_token"), "D-2");
  EXPECT_EQ(sent.at("code"), "654321");
  EXPECT_EQ(sent.at("platform"), "linux");
  EXPECT_EQ(preferences->getString("auth_email"), "ann@example.com");

  // The caller ends the pending state explicitly after the session is there. All four keys go
  // together, since a leftover part would describe a verification that no longer exists.
  auth->clearPendingVerification();
  for (auto key : {kPendingVerifyEmailKey, kPendingVerifyTypeKey, kPendingVerifyUserIdKey,
                   kPendingVerifyChallengeTokenKey}) {
    EXPECT_FALSE(preferences->containsKey(key)) << key;
  }
  EXPECT_TRUE(logsHoldNone({"654321", "D-2", "refresh-device"}));
}

// The resend returns the new token to its caller in any case, but X-9 belongs to U-2 while the
// pending entry is that of U-1. Storing it would pair Ann's verification with a token issued to
// another user.
TEST_F(AuthServiceTest, aResentChallengeOfAnotherUserLeavesThePendingOneAlone) {
  auth->savePendingDeviceChallenge("ann@example.com", "U-1", "D-1");
  service.onPost("/api/v1/auth/resend-device-challenge", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"challenge_token", "X-9"}});
  });
  EXPECT_EQ(runUntilDone(auth->resendDeviceChallenge("bob@example.com", "U-2", "X-1")), "X-9");
  EXPECT_EQ(preferences->getString(kPendingVerifyChallengeTokenKey), "D-1");
}

TEST_F(AuthServiceTest, signUpVerificationAndPasswordResetSendTheirFields) {
  // These four calls succeed on a bare 204 without a body; verify-email is set apart below because
  // it answers with a session.
  for (const char* path : {"/api/v1/auth/signup", "/api/v1/auth/resend-verification",
                           "/api/v1/auth/forgot-password", "/api/v1/auth/reset-password"}) {
    service.onPost(path, [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  }
  service.onPost("/api/v1/auth/verify-email", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(sessionBody("U-5", "access-5", "refresh-5"));
  });
  // Four arguments go in and five fields go out: the client adds store_platform itself.
  runUntilDone(auth->signUp("new@example.com", "S3cret!pw", "Ann", "DE"));
  auth->savePendingVerification("new@example.com");
  runUntilDone(auth->resendVerification("new@example.com"));
  runUntilDone(auth->verifyEmail("new@example.com", "112233"));
  runUntilDone(auth->forgotPassword("new@example.com"));
  runUntilDone(auth->resetPassword("new@example.com", "445566", "N3w!password"));

  EXPECT_EQ(requestsTo("/api/v1/auth/signup").at(0).json(), (nlohmann::json{{"email", "new@example.com"},
                                                                            {"password", "S3cret!pw"},
                                                                            {"name", "Ann"},
                                                                            {"country", "DE"},
                                                                            {"store_platform", "linux"}}));
  // The pending type is "email", which tells this verification from a device challenge stored
  // under the same keys. It is still there after verifyEmail, so clearing it is a separate step.
  EXPECT_EQ(preferences->getString(kPendingVerifyTypeKey), "email");
  EXPECT_EQ(requestsTo("/api/v1/auth/verify-email").at(0).json().at("code"), "112233");
  // The address comes from the argument of verifyEmail and is stored once the session is there.
  EXPECT_EQ(preferences->getString("auth_email"), "new@example.com");
  EXPECT_EQ(
      requestsTo("/api/v1/auth/reset-password").at(0).json(),
      (nlohmann::json{{"email", "new@example.com"}, {"code", "445566"}, {"new_password", "N3w!password"}}));
  // Passwords, one-time codes and the refresh token all passed through requests or answers above,
  // so this check comes last, when the log holds all that those calls wrote.
  EXPECT_TRUE(logsHoldNone({"S3cret!pw", "112233", "445566", "N3w!password", "refresh-5"}));
}

}  // namespace
}  // namespace velmora
