// The checks after a sign-in: the deletion notice, completing or dropping an account link, and the hold of a
// session limited to device management.
#include "clientcore/core/auth/finish_sign_in_checks.h"

#include <gtest/gtest.h>

#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/l10n/generated/app_localizations_en.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// Records the notices in the order they were shown.
class RecordingNotices : public SignInNotices {
 public:
  // Both kinds go into one list with a prefix, so a single comparison checks the kind, the text
  // and the order, and also that nothing else was shown.
  void showError(const std::string& message) override { shown.push_back("error: " + message); }
  void showSuccess(const std::string& message) override { shown.push_back("success: " + message); }
  std::vector<std::string> shown;
};

class FinishSignInChecks : public testing::AuthServiceTest {
 protected:
  FinishSignInChecks() {
    // Every test starts signed in, with the router at "/build". The link endpoint accepts by
    // default, and a test that needs a refusal registers its own reply for the same path.
    runUntilDone(auth->signIn("ann@example.com", "pw"));
    service.onPost("/api/v1/auth/oauth/link", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"linked", true}});
    });
  }

  // The response is built by hand, so a test can choose a user and a scope that differ from those
  // of the sign-in in the constructor.
  static AuthTokenResponse session(const std::string& userId, const std::string& scope = "full") {
    AuthTokenResponse response;
    response.accessToken = "access-1";
    response.refreshToken = "refresh-1";
    response.userId = userId;
    response.scope = scope;
    return response;
  }

  // The result is true when the checks have gone to a screen themselves, so the caller must not
  // navigate. With false the caller goes on by itself, even if a notice was shown.
  bool check(std::optional<OAuthLinkRequest> link, AuthTokenResponse response) {
    return runUntilDone(finishSignInChecks({en, notices}, *auth, std::move(link), std::move(response)));
  }

  AppLocalizationsEn en;
  RecordingNotices notices;
};

TEST_F(FinishSignInChecks, aFullSessionOfTheLinkedUserCompletesTheLinkOnce) {
  // The link is passed by copy to both checks, yet the second one sends nothing. Copies of a link
  // share the token, so taking it through one copy uses it up for all of them.
  const OAuthLinkRequest link("apple", "ann@example.com", "U-1", "L-7");
  EXPECT_FALSE(check(link, session("U-1")));

  const auto sent = requestsTo("/api/v1/auth/oauth/link");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (nlohmann::json{{"link_token", "L-7"}}));
  EXPECT_EQ(sent[0].headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"success: You can now sign in with Apple."}));
  EXPECT_EQ(router.state().path(), "/build") << "the caller goes on by itself";

  EXPECT_FALSE(check(link, session("U-1")));
  EXPECT_EQ(requestsTo("/api/v1/auth/oauth/link").size(), 1u) << "a link was completed twice";
  EXPECT_TRUE(logsHoldNone({"L-7"}));
}

TEST_F(FinishSignInChecks, aLinkThatCannotBeCompletedLeavesTheUserSignedInWithANotice) {
  // This reply replaces the accepting one from the constructor. A refused link is no failed
  // sign-in: the check still gives false, the session stays present and the user only sees the
  // notice.
  service.onPost("/api/v1/auth/oauth/link", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "link_expired"}, {"error", "expired"}}, 400);
  });
  EXPECT_FALSE(check(OAuthLinkRequest("google", "ann@example.com", "U-1", "L-8"), session("U-1")));
  EXPECT_EQ(notices.shown,
            (std::vector<std::string>{"error: You’re signed in, but Google could not be linked. Start a new "
                                      "linking request from the sign-in screen."}));
  EXPECT_EQ(presence.present(), true);
  EXPECT_EQ(router.state().path(), "/build");
}

TEST_F(FinishSignInChecks, aSessionThatCouldNotBeStoredIsToldToTheUser) {
  EXPECT_FALSE(check(std::nullopt, session("U-1")));
  EXPECT_TRUE(notices.shown.empty()) << "a stored session has nothing to tell";

  // The logout comes before the keyring starts refusing writes, so the refusal hits only the
  // second sign-in. Both checks get the same response, so the notice has to come from what the
  // auth service knows about storing its session.
  runUntilDone(auth->logout());
  keyring->failWritesWith("No space left on device");
  runUntilDone(auth->signIn("ann@example.com", "pw"));
  EXPECT_FALSE(check(std::nullopt, session("U-1")));
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"error: " + en.authErrorNativeAuthSyncFailed()}));
  EXPECT_EQ(presence.present(), true) << "the user stays signed in for this run";
  EXPECT_EQ(router.state().path(), "/build");
}

TEST_F(FinishSignInChecks, aSessionOfAnotherUserDropsTheLink) {
  const std::string failed =
      "error: You’re signed in, but Google could not be linked. Start a new linking request from the "
      "sign-in screen.";
  // The link belongs to U-2 and the session to U-1, so the link is dropped whatever the scope.
  // With "full" the check gives false and stays on "/build"; with "device_mgmt_only" it still goes
  // to the device screen, but without the link.
  struct Case {
    const char* scope;
    bool navigates;
    const char* path;
  };
  for (const Case& c :
       {Case{"full", false, "/build"}, Case{"device_mgmt_only", true, "/device-management"}}) {
    // Both passes use one fixture, so the notices and the route are reset first. Otherwise the
    // second pass would also see the notice of the first.
    notices.shown.clear();
    router.go("/build");
    const OAuthLinkRequest link("google", "bob@example.com", "U-2", "L-9");
    EXPECT_EQ(check(link, session("U-1", c.scope)), c.navigates) << c.scope;
    // The check worked on a copy, and this tests the original. Dropping a link therefore has to
    // void the shared token, not just let go of the copy.
    EXPECT_FALSE(link.hasToken()) << c.scope;
    EXPECT_EQ(notices.shown, std::vector<std::string>{failed}) << c.scope;
    EXPECT_EQ(router.state().path(), c.path) << c.scope;
    EXPECT_FALSE(router.state().extra.has_value()) << c.scope << ": the dropped link travelled on";
  }
  EXPECT_TRUE(requestsTo("/api/v1/auth/oauth/link").empty()) << "another user's account was linked";
}

TEST_F(FinishSignInChecks, aLimitedSessionIsHeldOnTheDeviceLimitScreenWithTheLink) {
  EXPECT_TRUE(
      check(OAuthLinkRequest("apple", "ann@example.com", "U-1", "L-3"), session("U-1", "device_mgmt_only")));
  EXPECT_EQ(router.state().path(), "/device-management");
  // A limited session cannot complete the link yet, so the link travels as the extra of the route
  // with its token unused. Taking the token here proves that the check did not spend it.
  const auto* carried = router.state().extraAs<OAuthLinkRequest>();
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->takeToken(), "L-3") << "the link is completed once a full session exists";
  EXPECT_EQ(gate.pending(), PostAuthDestination::deviceManagement);
  EXPECT_TRUE(requestsTo("/api/v1/auth/oauth/link").empty());
  EXPECT_TRUE(notices.shown.empty());

  router.go("/build");
  // Without a link the hold is the same, but the route must carry no extra at all, not an empty
  // link.
  EXPECT_TRUE(check(std::nullopt, session("U-1", "device_mgmt_only")));
  EXPECT_EQ(router.state().path(), "/device-management");
  EXPECT_FALSE(router.state().extra.has_value());
}

TEST_F(FinishSignInChecks, aPendingDeletionGoesToTheNoticeBeforeAnythingElse) {
  // Three checks could apply to this response: a pending deletion, a limited scope and a link of
  // the same user. The deletion notice wins, so the gate holds no pending destination and no link
  // request is sent.
  AuthTokenResponse response = session("U-1", "device_mgmt_only");
  response.deletionScheduledFor = "2026-01-30T00:00:00Z";
  const OAuthLinkRequest link("google", "ann@example.com", "U-1", "L-4");
  EXPECT_TRUE(check(link, response));
  EXPECT_EQ(router.state().path(), "/account-deletion");
  EXPECT_EQ(routeExtraText(router.state().extra, "scheduled_for"), "2026-01-30T00:00:00Z");
  EXPECT_EQ(routeExtraText(router.state().extra, "requested_at"), "");
  EXPECT_EQ(gate.pending(), std::nullopt);
  EXPECT_TRUE(requestsTo("/api/v1/auth/oauth/link").empty());

  router.go("/build");
  // Both fields have to be reset. With the limited scope left in place the check would go to the
  // device screen and give true, which would hide how the empty date is treated.
  response.deletionScheduledFor = "";
  response.scope = "full";
  EXPECT_FALSE(check(std::nullopt, response)) << "an empty date is no pending deletion";
  EXPECT_EQ(router.state().path(), "/build");
  EXPECT_TRUE(notices.shown.empty());
}

// A value that is no text, a missing key, an extra that is not a map and an empty extra all read
// as "", so callers can ask for a text without first checking what the route carries.
TEST(RouteExtraText, readsTextsOfAKeyedExtraOnly) {
  const RouteExtraMap extra{{"scheduled_for", std::string("2026-01-30")}, {"count", 3}};
  EXPECT_EQ(routeExtraText(extra, "scheduled_for"), "2026-01-30");
  EXPECT_EQ(routeExtraText(extra, "count"), "");
  EXPECT_EQ(routeExtraText(extra, "missing"), "");
  EXPECT_EQ(routeExtraText(std::any(std::string("plain")), "scheduled_for"), "");
  EXPECT_EQ(routeExtraText(std::any(), "scheduled_for"), "");
}

}  // namespace
}  // namespace velmora
