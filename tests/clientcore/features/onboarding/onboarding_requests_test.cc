// The first run's own request against the fake service through the real ApiClient: the capabilities chosen,
// normalised and in the fixed order, and a choice without its primary refused before anything is sent.

#include "clientcore/features/onboarding/api/onboarding_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Drives updateFirstRunPreferences as a signed-in client and checks both ends of it: the request
// that leaves and the error that comes back. Table rows hand the call to expectCase as a lambda,
// together with the method, route and body it must produce. The refusal test runs the same call
// directly, expects it to throw, and then looks for any trace of a request. Signing in happens in
// the fixture's constructor, before each test body.
class OnboardingRequestsTest : public EndpointTest {
 protected:
  OnboardingRequestsTest() { signIn(); }
};

TEST_F(OnboardingRequestsTest, TheFirstRunChoiceIsSentNormalisedToTheProfile) {
  // Live call notes have no name of their own in the body: {liveCallNotes, sms} goes out as
  // calling and sms. The primary is mapped the same way, so it still matches an entry of the list.
  const EndpointCase rows[] = {
      {.name = "live call notes become calling",
       .call =
           [](ApiClient& api) {
             return noResult(onboarding::updateFirstRunPreferences(
                 unowned(api), {VelmoraCapability::liveCallNotes, VelmoraCapability::sms},
                 VelmoraCapability::liveCallNotes));
           },
       .method = "POST",
       .route = "/me/profile",
       .url = "/me/profile",
       .body = json{{"preferred_capabilities", {"calling", "sms"}},
                    {"primary_capability", "calling"},
                    {"first_run_outcomes_version", 1}}},
      {.name = "the fixed order whatever the order given, a repeat sent once",
       .call =
           [](ApiClient& api) {
             // Seven entries go in and six come out: the second sms is dropped, and
             // ai_receptionist moves from third place to first. Being primary doesn't move
             // meeting_recorder to the front.
             return noResult(onboarding::updateFirstRunPreferences(
                 unowned(api),
                 {VelmoraCapability::sms, VelmoraCapability::recruitingOutreach,
                  VelmoraCapability::aiReceptionist, VelmoraCapability::meetingRecorder,
                  VelmoraCapability::aiAssistant, VelmoraCapability::calling, VelmoraCapability::sms},
                 VelmoraCapability::meetingRecorder));
           },
       .method = "POST",
       .route = "/me/profile",
       .url = "/me/profile",
       .body = json{{"preferred_capabilities",
                     {"ai_receptionist", "ai_assistant", "meeting_recorder", "recruiting_outreach", "calling",
                      "sms"}},
                    {"primary_capability", "meeting_recorder"},
                    {"first_run_outcomes_version", 1}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(OnboardingRequestsTest, AChoiceWithoutItsPrimaryIsRefusedBeforeSending) {
  struct Case {
    std::string name;
    std::vector<VelmoraCapability> preferred;
    VelmoraCapability primary;
  };
  // In the last row the primary counts as calling, which {aiReceptionist} doesn't contain, so
  // mapping it can't rescue the choice.
  const Case cases[] = {
      {"primary not chosen", {VelmoraCapability::sms}, VelmoraCapability::calling},
      {"nothing chosen", {}, VelmoraCapability::aiAssistant},
      {"live call notes as primary without calling or notes",
       {VelmoraCapability::aiReceptionist},
       VelmoraCapability::liveCallNotes},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    try {
      runUntilDone(onboarding::updateFirstRunPreferences(api, one.preferred, one.primary));
      // Non-fatal, so the remaining rows still run.
      ADD_FAILURE() << "the choice was accepted";
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.name(), "primaryCapability");
      EXPECT_STREQ(error.what(), "must be included in preferredCapabilities");
    }
  }
  // Checked once after the loop, so a request from any of the three rows would show here.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(sent.empty());
}

TEST_F(OnboardingRequestsTest, ARefusedChoiceFailsWithTheServicesStatus) {
  // The choice itself is valid and passes the local check, so the failure has to come from the 409
  // reply.
  const std::optional<engine::http::HttpError> refused = httpErrorOf(
      "POST", "/me/profile", replyJson({{"error", "conflict"}}, 409),
      noResult(onboarding::updateFirstRunPreferences(api, {VelmoraCapability::sms}, VelmoraCapability::sms)));
  // Stops the test here if no error came back, since the next line dereferences the optional.
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->statusCode(), 409);
}

}  // namespace
}  // namespace velmora::testing
