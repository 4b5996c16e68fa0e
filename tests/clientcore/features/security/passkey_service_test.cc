// Adding a passkey: the begin request, the adjusted creation options, and the desktop without an
// authenticator.
#include "clientcore/features/security/state/passkey_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "clientcore/core/errors/auth_error_messages.h"
#include "clientcore/l10n/generated/app_localizations_en.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// A platform authenticator that is there: it keeps the options it was given and answers with a credential
// or fails as told.
class RecordingAuthenticator : public PasskeyAuthenticator {
 public:
  bool isAvailable() const override { return true; }
  // The options are stored before the refusal, so a refused call is recorded too. As this is a
  // coroutine, the exception reaches whoever awaits the task.
  engine::Task<nlohmann::json> createCredential(nlohmann::json creationOptions) override {
    received.push_back(std::move(creationOptions));
    if (refuse) throw std::runtime_error("The user dismissed the passkey prompt");
    co_return nlohmann::json{{"id", "C-1"}, {"type", "public-key"}};
  }
  std::vector<nlohmann::json> received;
  bool refuse = false;
};

// Signs in before each test and serves a begin answer that is complete: a session id in the header
// and the options under publicKey. A test that needs a faulty answer registers the route again.
class PasskeyRegistration : public testing::AuthServiceTest {
 protected:
  PasskeyRegistration() {
    runUntilDone(auth->signIn("ann@example.com", "pw"));
    service.onPost("/api/v1/auth/passkey/register/begin", [](const RecordedRequest&, FakeReply& reply) {
      reply.header("x-webauthn-session", "S-1")
          .json({{"publicKey",
                  {{"challenge", "abc"}, {"authenticatorSelection", {{"userVerification", "required"}}}}}});
    });
  }

  security::PasskeyService passkeys(std::shared_ptr<PasskeyAuthenticator> authenticator) {
    // Aliasing an empty shared_ptr gives a pointer that owns nothing: the fixture keeps ownership
    // of auth, which must outlive the returned service.
    return security::PasskeyService(std::shared_ptr<AuthService>(std::shared_ptr<void>(), auth.get()),
                                    std::move(authenticator));
  }

  // Matches part of a line, so whatever else a log line carries does not matter.
  bool logged(const std::string& text) const {
    return std::any_of(logLines.begin(), logLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
};

TEST_F(PasskeyRegistration, failsAtThePlatformStepOnThisDesktopAfterTheBeginRequest) {
  security::PasskeyService service = passkeys(std::make_shared<UnavailablePasskeyAuthenticator>());
  try {
    runUntilDone(service.registerPasskey());
    // Reached only when nothing was thrown. An exception of another type passes the catch and
    // fails the test as well.
    ADD_FAILURE() << "a passkey was reported as added";
  } catch (const PasskeyUnavailableError& error) {
    EXPECT_EQ(accountErrorMessage(AppLocalizationsEn(), error), "This device doesn’t support passkeys.");
  }
  // The begin request goes out even though the authenticator is unavailable. It is counted before
  // the second service below sends its own.
  EXPECT_EQ(requestsTo("/api/v1/auth/passkey/register/begin").size(), 1u);
  EXPECT_TRUE(logged("Passkey register: invoking platform API"));
  EXPECT_TRUE(logged("Passkey register: platform error"));
  EXPECT_FALSE(std::make_shared<UnavailablePasskeyAuthenticator>()->isAvailable());

  // A null authenticator is accepted and ends in the same error as an unavailable one.
  security::PasskeyService unbound = passkeys(nullptr);
  EXPECT_THROW(runUntilDone(unbound.registerPasskey()), PasskeyUnavailableError);
}

TEST_F(PasskeyRegistration, aBeginWithoutASessionFailsBeforeTheAuthenticatorIsAsked) {
  // Replaces the fixture's answer with one that has options but no session header. The this->
  // tells the fake server from the local passkey service of the same name below.
  this->service.onPost("/api/v1/auth/passkey/register/begin", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"publicKey", {{"challenge", "abc"}}}});
  });
  auto authenticator = std::make_shared<RecordingAuthenticator>();
  security::PasskeyService service = passkeys(authenticator);
  try {
    runUntilDone(service.registerPasskey());
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Missing session ID from passkey register begin");
  }
  // The session is checked first, so the user would see no prompt for a registration that cannot
  // be finished.
  EXPECT_TRUE(authenticator->received.empty());
}

TEST_F(PasskeyRegistration, anAuthenticatorGetsTheAdjustedOptionsAndItsFailureUnchanged) {
  // The test keeps its own reference, so it can read what was received and switch to refusing
  // while the service holds the same object.
  auto authenticator = std::make_shared<RecordingAuthenticator>();
  security::PasskeyService service = passkeys(authenticator);
  // A credential that no step of this build can hand to the service is no added passkey.
  EXPECT_THROW(runUntilDone(service.registerPasskey()), PasskeyUnavailableError);
  ASSERT_EQ(authenticator->received.size(), 1u);
  // The authenticator gets the inner object without the publicKey wrapper. The server's
  // userVerification is kept, and residentKey becomes required here, whereas an empty selection
  // gets preferred in the table below.
  EXPECT_EQ(
      authenticator->received[0],
      (nlohmann::json{
          {"challenge", "abc"},
          {"authenticatorSelection",
           {{"userVerification", "required"}, {"requireResidentKey", false}, {"residentKey", "required"}}}}));

  authenticator->refuse = true;
  try {
    runUntilDone(service.registerPasskey());
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    // The authenticator's own message comes through, neither wrapped nor turned into the
    // unavailable error.
    EXPECT_STREQ(error.what(), "The user dismissed the passkey prompt");
  }
}

// Without a selection none is created, and an empty one gets both keys. Keys already present keep
// their values, as true and discouraged do here. A selection that is a string, or options that are
// an array, stay untouched and do not throw.
TEST(PasskeyCreationOptions, onlyAbsentSelectionKeysAreAdded) {
  const std::pair<nlohmann::json, nlohmann::json> cases[] = {
      {{{"challenge", "abc"}}, {{"challenge", "abc"}}},
      {{{"authenticatorSelection", nlohmann::json::object()}},
       {{"authenticatorSelection", {{"requireResidentKey", false}, {"residentKey", "preferred"}}}}},
      {{{"authenticatorSelection", {{"requireResidentKey", true}, {"residentKey", "discouraged"}}}},
       {{"authenticatorSelection", {{"requireResidentKey", true}, {"residentKey", "discouraged"}}}}},
      {{{"authenticatorSelection", "platform"}}, {{"authenticatorSelection", "platform"}}},
      {nlohmann::json::array(), nlohmann::json::array()},
  };
  for (const auto& [given, expected] : cases) {
    // The patch works in place, so it gets a copy and the given value stays intact for the failure
    // message.
    nlohmann::json options = given;
    security::PasskeyService::patchAuthenticatorSelection(options);
    EXPECT_EQ(options, expected) << given.dump();
  }
}

}  // namespace
}  // namespace velmora
