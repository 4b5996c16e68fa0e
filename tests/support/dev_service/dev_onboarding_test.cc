// The development service's onboarding side through the real account service and REST client: a fresh
// account meets the consent gate and then the first run, its accept is recorded so that the gate lets it
// through, a privacy policy renewed two minutes after the start is asked for again at the app's first recheck
// fifteen minutes on (on the engine's fake clock), and its readiness reads as the app reads it.
#include "tests/support/dev_service/dev_onboarding.h"

#include <gtest/gtest.h>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/navigation/consent_recheck.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/features/legal/state/consent_rules.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using testing::DevAccount;
using testing::runUntilDone;

class DevOnboarding : public testing::ApiClientTest {
 protected:
  std::shared_ptr<ApiClient> api() { return wired.container.read(apiClientProvider); }
  BasicProfile profile() { return BasicProfile::fromJson(runUntilDone(api()->getProfile())); }
};

TEST_F(DevOnboarding, AFreshAccountMeetsTheGateThenTheFirstRun) {
  DevAccount account(service, {.password = "pw", .seedProfile = testing::freshDemoProfile});
  runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "pw"));
  const BasicProfile fresh = profile();
  EXPECT_FALSE(fresh.hasMandatoryConsents());
  EXPECT_EQ(legal::outdatedMandatoryConsents(fresh),
            (std::set<std::string, std::less<>>{"terms_of_service"}));
  EXPECT_TRUE(fresh.shouldAskFirstRunOutcomes());
  EXPECT_FALSE(fresh.hasRespondedToFirstRunOutcomes());
  // The gate's write, as the app sends it, is kept as accepted records.
  runUntilDone(api()->updateProfile(legal::mandatoryConsentUpdate(fresh)));
  const BasicProfile accepted = profile();
  EXPECT_TRUE(accepted.hasMandatoryConsents());
  EXPECT_EQ(accepted.consents.at("terms_of_service").version, testing::kDevNewTermsVersion);
}

TEST_F(DevOnboarding, APrivacyPolicyRenewedWhileTheAppRunsIsAskedForAtTheNextRecheck) {
  velmora::testing::FakeTime clock;
  DevAccount account(service, {.password = "pw"});
  std::vector<std::string> announced;
  testing::DevConsentRenewal renewal(account, testing::kDevConsentRenewalDelay,
                                     [&](const std::string& line) { announced.push_back(line); });
  runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "pw"));
  // The app's recheck starts with the signed-in shell.
  ConsentRecheck recheck(clock);
  struct Step {
    const char* name;
    std::chrono::seconds wait;
    bool published;
    bool due;
  };
  const Step steps[] = {
      {"just before the renewal", testing::kDevConsentRenewalDelay - std::chrono::seconds(1), false, false},
      {"the renewal, between two rechecks", std::chrono::seconds(1), true, false},
      {"the first return fifteen minutes on", ConsentRecheck::kInterval - testing::kDevConsentRenewalDelay,
       true, true},
  };
  for (const Step& step : steps) {
    clock.advance(step.wait);
    EXPECT_EQ(renewal.published(), step.published) << step.name;
    EXPECT_EQ(announced.size(), step.published ? 1u : 0u) << step.name;
    EXPECT_EQ(recheck.onResumed(), step.due) << step.name;
    const BasicProfile now = profile();
    EXPECT_EQ(now.hasMandatoryConsents(), !step.published) << step.name;
    PostAuthGate gate;
    if (step.due) {
      EXPECT_TRUE(ConsentRecheck::enforce(now, gate)) << step.name;
      EXPECT_EQ(gate.pending(), PostAuthDestination::legalConsent) << step.name;
      EXPECT_EQ(legal::outdatedMandatoryConsents(now),
                (std::set<std::string, std::less<>>{"privacy_policy"}));
    }
  }
  // Agreeing again records the renewed version, and the gate lets the account through.
  runUntilDone(api()->updateProfile(legal::mandatoryConsentUpdate(profile())));
  const BasicProfile agreed = profile();
  EXPECT_TRUE(agreed.hasMandatoryConsents());
  EXPECT_EQ(agreed.consents.at("privacy_policy").version, testing::kDevRenewedPrivacyVersion);
}

TEST_F(DevOnboarding, ACancelledRenewalPublishesNothing) {
  velmora::testing::FakeTime clock;
  DevAccount account(service, {.password = "pw"});
  { testing::DevConsentRenewal renewal(account, std::chrono::seconds(5)); }
  clock.advance(std::chrono::minutes(1));
  runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "pw"));
  EXPECT_TRUE(profile().hasMandatoryConsents());
}

TEST_F(DevOnboarding, TheReadinessReadsAsTheAppReadsIt) {
  DevAccount account(service, {.password = "pw"});
  testing::serveDevReadiness(service, DevAccount::kApiPrefix, account.userId());
  runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "pw"));
  const onboarding::WorkflowReadiness readiness = runUntilDone(onboarding::loadWorkflowReadiness(
      *api(), account.userId(), [](std::string) -> engine::Task<std::optional<bool>> { co_return false; },
      onboarding::detail::systemWallClock));
  EXPECT_EQ(readiness.stage(VelmoraCapability::meetingRecorder), onboarding::WorkflowStage::ready);
  EXPECT_EQ(readiness.stage(VelmoraCapability::calling), onboarding::WorkflowStage::ready);
  EXPECT_EQ(readiness.stage(VelmoraCapability::sms), onboarding::WorkflowStage::number);
  EXPECT_EQ(readiness.stage(VelmoraCapability::recruitingOutreach), onboarding::WorkflowStage::subscription);
}

}  // namespace
}  // namespace velmora
