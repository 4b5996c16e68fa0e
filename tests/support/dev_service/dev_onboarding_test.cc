// The development service's onboarding side through the real account service and REST client: a fresh
// account meets the consent gate and then the first run, its accept is recorded so that the gate lets it
// through, and its readiness reads as the app reads it.
#include "tests/support/dev_service/dev_onboarding.h"

#include <gtest/gtest.h>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/models/basic_profile.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/features/onboarding/state/consent_rules.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"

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
  EXPECT_EQ(onboarding::outdatedMandatoryConsents(fresh),
            (std::set<std::string, std::less<>>{"terms_of_service"}));
  EXPECT_TRUE(fresh.shouldAskFirstRunOutcomes());
  EXPECT_FALSE(fresh.hasRespondedToFirstRunOutcomes());
  // The gate's write, as the app sends it, is kept as accepted records.
  runUntilDone(api()->updateProfile(onboarding::mandatoryConsentBody(fresh)));
  const BasicProfile accepted = profile();
  EXPECT_TRUE(accepted.hasMandatoryConsents());
  EXPECT_EQ(accepted.consents.at("terms_of_service").version, testing::kDevNewTermsVersion);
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
