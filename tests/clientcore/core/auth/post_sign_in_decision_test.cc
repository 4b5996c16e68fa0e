// The one post-sign-in rule as a table: every question its callers ask (a sign-in answer, a stored session
// before and after the profile), and the first match of the rule list for each.
#include "clientcore/core/auth/post_sign_in_decision.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using nlohmann::json;

// A consent in the form the service stores it; a test withdraws it by merging in a withdrawn_at or
// removes it by merging in null.
json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
}

// A profile holding every mandatory consent, with `overrides` merged in.
BasicProfile profile(json overrides = json::object()) {
  json body = {{"user_id", "U-1"},
               {"consents",
                {{"terms_of_service", accepted("1")},
                 {"privacy_policy", accepted("1")},
                 {"eula", accepted("1")},
                 {"ai_processing", accepted("1")},
                 {"age_18_plus", accepted("18")}}}};
  // A merge patch goes down into nested objects and deletes a key whose override is null.
  // Overriding {"consents": {"eula": null}} therefore drops that one consent and keeps the other
  // four, and {"eula": {"withdrawn_at": ...}} keeps the version and acceptance date beside the
  // withdrawal.
  body.merge_patch(overrides);
  return BasicProfile::fromJson(body);
}

// Facts as a sign-in answer gives them. The source matters as much as the values: a deletion date
// or an unknown scope decides differently here than in a stored session.
PostSignInFacts answer(std::string scope, std::optional<std::string> deletion = std::nullopt,
                       std::optional<std::string> userId = "U-1") {
  return {.source = PostSignInSource::signInAnswer,
          .scope = std::move(scope),
          .userId = std::move(userId),
          .deletionScheduledFor = std::move(deletion)};
}

// Facts of a stored session before any profile fetch. Neither the profile nor profileUnavailable
// is set, which is what makes a full session with a user id decide for Step::profile.
PostSignInFacts stored(std::string scope, std::optional<std::string> userId = "U-1") {
  return {.source = PostSignInSource::storedSession, .scope = std::move(scope), .userId = std::move(userId)};
}

// A stored full session after a successful fetch. `answered` is the locally kept first-run answer,
// and the cases below show the profile outranking it: a kept true still leads to firstRun when the
// service asks, and a kept false still leads to home when the profile holds an outcome.
PostSignInFacts withProfile(BasicProfile read, std::optional<bool> answered = std::nullopt) {
  PostSignInFacts facts = stored("full");
  facts.profile = std::move(read);
  facts.firstRunAnswered = answered;
  return facts;
}

// A stored full session after a failed fetch, where the local answer is all there is to go by.
// Just an explicit false opens the first-run question; nullopt and true both lead to home.
PostSignInFacts withoutProfile(std::optional<bool> answered) {
  PostSignInFacts facts = stored("full");
  facts.profileUnavailable = true;
  facts.firstRunAnswered = answered;
  return facts;
}

TEST(PostSignInDecision, theFirstMatchingRuleDecides) {
  using Step = PostSignInStep;
  using Record = FirstRunRecord;
  // A case that names a step alone also expects the default record, so a rule that starts writing
  // a first-run record where none was expected fails here.
  struct Case {
    const char* name;
    PostSignInFacts facts;
    PostSignInDecision decision;
  };
  // A deletion date on a stored session must not lead to the notice; the rule looks at the source,
  // and this case goes on to the profile.
  PostSignInFacts deletionOfAStoredSession = stored("full");
  deletionOfAStoredSession.deletionScheduledFor = "2026-01-30T00:00:00Z";
  // This profile lacks a consent and would lead to legalConsent by itself. With the limited scope
  // set below, the case proves that the device rule is asked first.
  PostSignInFacts limitedWithAProfile = withProfile(profile({{"consents", {{"eula", nullptr}}}}));
  limitedWithAProfile.scope = "device_mgmt_only";
  // Rows overlap on purpose: several match more than one rule, and the expected step is that of
  // the earlier rule. Moving a rule in the list shows up in those rows, such as a deletion date
  // together with the device_mgmt_only scope.
  const std::vector<Case> cases{
      // The service's answer to a sign-in.
      {"an answer scheduling a deletion", answer("full", "2026-01-30T00:00:00Z"), {Step::deletionNotice}},
      {"the deletion goes before the device limit",
       answer("device_mgmt_only", "2026-01-30"),
       {Step::deletionNotice}},
      {"an empty deletion date is none", answer("full", ""), {Step::startUp}},
      {"an answer limited to device management", answer("device_mgmt_only"), {Step::deviceManagement}},
      {"an answer of another scope than full", answer("limited"), {Step::deviceManagement}},
      {"an answer without a scope", answer(""), {Step::deviceManagement}},
      {"a full answer", answer("full"), {Step::startUp}},
      {"a full answer without a user id goes on to the start-up screen",
       answer("full", std::nullopt, ""),
       {Step::startUp}},
      // The stored session.
      {"a stored deletion date is not the answer's", deletionOfAStoredSession, {Step::profile}},
      {"a stored session limited to device management", stored("device_mgmt_only"), {Step::deviceManagement}},
      {"device management whatever the user id",
       stored("device_mgmt_only", std::nullopt),
       {Step::deviceManagement}},
      {"device management before the profile", limitedWithAProfile, {Step::deviceManagement}},
      {"a stored session of another scope counts as full", stored("limited"), {Step::profile}},
      {"no user id", stored("full", std::nullopt), {Step::signIn}},
      {"an empty user id", stored("full", ""), {Step::signIn}},
      {"a full session before the profile", stored("full"), {Step::profile}},
      // After the profile fetch.
      {"a failed fetch with the question open", withoutProfile(false), {Step::firstRun}},
      {"a failed fetch with nothing stored", withoutProfile(std::nullopt), {Step::home}},
      {"a failed fetch with the question answered", withoutProfile(true), {Step::home}},
      {"a missing consent",
       withProfile(profile({{"consents", {{"age_18_plus", nullptr}}}}), false),
       {Step::legalConsent}},
      {"a withdrawn consent",
       withProfile(profile({{"consents", {{"eula", {{"withdrawn_at", "2025-02-01T00:00:00Z"}}}}}})),
       {Step::legalConsent}},
      {"the question answered by its version",
       withProfile(profile({{"first_run_outcomes_version", 1}}), false),
       {Step::home, Record::answered}},
      {"the question answered in the capabilities",
       withProfile(profile({{"preferred_capabilities", {"sms"}}})),
       {Step::home, Record::answered}},
      {"the service asks the question", withProfile(profile(), true), {Step::firstRun, Record::asked}},
      {"the question switched off",
       withProfile(profile({{"first_run_outcomes_enabled", false}})),
       {Step::home, Record::bypassed}},
      {"another first-run variant",
       withProfile(profile({{"first_run_variant", "direct"}}), false),
       {Step::home, Record::bypassed}},
  };
  for (const Case& c : cases) {
    // Puts the case name into each failure message, since the facts themselves are not printed.
    SCOPED_TRACE(c.name);
    const PostSignInDecision decided = decidePostSignIn(c.facts);
    EXPECT_EQ(decided.step, c.decision.step);
    EXPECT_EQ(decided.record, c.decision.record);
  }
}

// Maps each step to what the gate is given. nullopt stands for the steps that leave the gate out,
// such as profile, after which the decision is asked again with the fetched facts.
TEST(PostSignInDecision, theGateHoldsOnlyTheStepsThatEndTheDecision) {
  using Step = PostSignInStep;
  struct Case {
    Step step;
    std::optional<PostAuthDestination> held;
  };
  // One row for each step named in this test; a new step needs a row of its own here, as nothing
  // in the loop notices a missing one.
  for (const Case& c : std::vector<Case>{{Step::deletionNotice, std::nullopt},
                                         {Step::deviceManagement, PostAuthDestination::deviceManagement},
                                         {Step::startUp, std::nullopt},
                                         {Step::signIn, PostAuthDestination::login},
                                         {Step::profile, std::nullopt},
                                         {Step::legalConsent, PostAuthDestination::legalConsent},
                                         {Step::firstRun, PostAuthDestination::firstRun},
                                         {Step::home, PostAuthDestination::home}}) {
    // The step is printed as its number because a scoped enum has no stream output of its own.
    EXPECT_EQ(gateDestination(c.step), c.held) << static_cast<int>(c.step);
  }
}

// The stored scope is compared exactly. Any other text, the empty one included, counts as a full
// session, whereas a sign-in answer must say "full" to escape the device limit.
TEST(PostSignInDecision, onlyTheDeviceManagementScopeLimitsAStoredSession) {
  EXPECT_TRUE(storedScopeManagesDevicesOnly("device_mgmt_only"));
  // Near misses: other case, a trailing space and a mere prefix, which would pass if the
  // comparison folded case, trimmed or matched by prefix.
  for (const char* scope : {"full", "", "DEVICE_MGMT_ONLY", "device_mgmt_only ", "device_mgmt"})
    EXPECT_FALSE(storedScopeManagesDevicesOnly(scope)) << scope;
}

}  // namespace
}  // namespace velmora
