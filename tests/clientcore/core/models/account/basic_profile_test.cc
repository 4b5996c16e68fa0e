// The account profile: its reading (strict keys fail the whole profile, tolerant ones never do) and the
// consent and first-run rules the post-sign-in decision stands on.
#include "clientcore/core/models/account/basic_profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json consent(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
}

// A profile holding every mandatory consent at the versions given (or "v1"), with `overrides` merged in.
json consentingProfile(json overrides = json::object()) {
  json profile = {{"user_id", "U-1"},
                  {"consents",
                   {{"terms_of_service", consent("2025-01-31")},
                    {"privacy_policy", consent("2025-01-31")},
                    {"eula", consent("3")},
                    {"ai_processing", consent("1")},
                    {"age_18_plus", consent("18")}}},
                  {"current_consent_versions", {{"terms_of_service", "2025-01-31"}, {"eula", "3"}}}};
  profile.merge_patch(overrides);
  return profile;
}

TEST(BasicProfile, anEmptyObjectTakesEveryDefault) {
  const BasicProfile p = BasicProfile::fromJson(json::object());
  EXPECT_EQ(p, BasicProfile{});
  EXPECT_EQ(p.userId, "");
  EXPECT_TRUE(p.firstRunOutcomesEnabled);
  EXPECT_EQ(p.firstRunVariant, "question");
  EXPECT_EQ(p.aiVoice, "Puck");
  EXPECT_EQ(p.webMeetingComputerAudio, std::nullopt);
  EXPECT_EQ(p.primaryCapability, std::nullopt);
  EXPECT_EQ(p.locale, std::nullopt);
  EXPECT_FALSE(p.voicemailEnabled);
  EXPECT_FALSE(p.muteAllNotifications);
  EXPECT_TRUE(p.reminderMinutesBefore.empty());
  EXPECT_TRUE(p.consents.empty());
  EXPECT_TRUE(p.shouldAskFirstRunOutcomes());
  EXPECT_FALSE(p.hasRespondedToFirstRunOutcomes());
  EXPECT_FALSE(p.hasMandatoryConsents());
  EXPECT_EQ(BasicProfile::fromJson(
                testing::parseJson(R"({"name":null,"first_run_outcomes_enabled":null,"ai_voice":null})")),
            BasicProfile{})
      << "null is missing";
}

TEST(BasicProfile, readsWhatTheServiceSends) {
  const BasicProfile p = BasicProfile::fromJson(testing::parseJson(R"({
    "user_id": "U-7", "name": "Ada", "email": "ada@example.org", "timezone": "Europe/Berlin",
    "voicemail_enabled": true, "reminder_minutes_before": [5, 15, -1],
    "auto_recording_inbound_enabled": true, "auto_recording_outbound_enabled": false,
    "web_meeting_computer_audio": false, "primary_capability": "calling",
    "preferred_capabilities": ["calling", "sms"], "first_run_outcomes_version": 2,
    "first_run_outcomes_enabled": false, "first_run_variant": "direct",
    "google_connected": true, "google_email": "ada@gmail.test", "notion_workspace_name": "Lab",
    "ai_voice": "Kore", "ai_model": "m-2", "mute_sms_notifications": true,
    "quiet_hours_enabled": true, "quiet_hours_start": "22:00", "quiet_hours_end": "7",
    "locale": "pt_BR", "locale_source": 5, "first_run_completed_at": {"not": "a date"},
    "voice_recognition_sample_url": null, "unknown_key": [1, 2]
  })"));
  EXPECT_EQ(p.userId, "U-7");
  EXPECT_EQ(p.name, "Ada");
  EXPECT_TRUE(p.voicemailEnabled);
  EXPECT_EQ(p.reminderMinutesBefore, (std::vector<std::int64_t>{5, 15, -1}));
  EXPECT_TRUE(p.autoRecordingInboundEnabled);
  EXPECT_EQ(p.webMeetingComputerAudio, false);
  EXPECT_EQ(p.primaryCapability, VelmoraCapability::calling);
  EXPECT_EQ(p.firstRunOutcomesVersion, 2);
  EXPECT_FALSE(p.firstRunOutcomesEnabled);
  EXPECT_EQ(p.firstRunVariant, "direct");
  EXPECT_EQ(p.googleEmail, "ada@gmail.test");
  EXPECT_EQ(p.aiVoice, "Kore");
  EXPECT_TRUE(p.muteSmsNotifications);
  EXPECT_EQ(p.quietHoursStart, "22:00");
  EXPECT_EQ(p.quietHoursEnd, "7");
  ASSERT_TRUE(p.accountLocale().has_value());
  EXPECT_EQ(p.accountLocale()->tag(), "pt-BR");
  EXPECT_FALSE(p.shouldAskFirstRunOutcomes());
  EXPECT_TRUE(p.hasRespondedToFirstRunOutcomes());
}

TEST(BasicProfile, aStrictKeyOfAnotherTypeFailsTheWholeProfile) {
  const std::vector<std::string> cases{
      R"([])",
      R"("profile")",
      R"({"name": 3})",
      R"({"voicemail_enabled": "true"})",
      R"({"reminder_minutes_before": [5, 2.5]})",
      R"({"reminder_minutes_before": [5, "10"]})",
      R"({"reminder_minutes_before": "5"})",
      R"({"web_meeting_computer_audio": "yes"})",
      R"({"primary_capability": 5})",
      R"({"first_run_variant": false})",
      R"({"consents": []})",
      R"({"consents": {"eula": {"version": 3}}})",
      R"({"voice_recognition_sample_url": 5})",
      R"({"ai_voice": {"name": "Puck"}})",
      R"({"quiet_hours_start": 2200})",
  };
  for (const std::string& text : cases) {
    EXPECT_THROW(BasicProfile::fromJson(testing::parseJson(text)), engine::JsonDecodeError) << text;
  }
}

TEST(BasicProfile, aFailureNamesWhereNeverWhat) {
  // Consent types come from the service: the failure names the entry's place, not its key or value.
  try {
    BasicProfile::fromJson(
        testing::parseJson(R"({"consents": {"ok": {}, "\u202eEvil-Type": {"version": ["Bearer abc"]}}})"));
    FAIL() << "the consent version is a list";
  } catch (const engine::JsonDecodeError& error) {
    const std::string text = error.what();
    EXPECT_EQ(error.path(), "$.consents[1].version") << text;
    EXPECT_EQ(text.find("Evil"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bearer"), std::string::npos) << text;
  }
}

TEST(BasicProfile, tolerantKeysNeverFail) {
  struct Case {
    const char* name;
    std::string json;
    std::int64_t outcomesVersion;
    std::vector<VelmoraCapability> preferred;
    std::map<std::string, std::string> currentVersions;
    std::optional<std::string> locale;
  };
  const std::vector<Case> cases{
      {"outcomes version as a text", R"({"first_run_outcomes_version": "2"})", 2, {}, {}, std::nullopt},
      {"outcomes version with a fraction", R"({"first_run_outcomes_version": 1.9})", 1, {}, {}, std::nullopt},
      {"outcomes version of letters", R"({"first_run_outcomes_version": "two"})", 0, {}, {}, std::nullopt},
      {"outcomes version as a bool", R"({"first_run_outcomes_version": true})", 0, {}, {}, std::nullopt},
      {"capabilities with repeats, strangers and numbers",
       R"({"preferred_capabilities": ["sms", "warp", 3, "calling", "sms", "live_call_notes"]})",
       0,
       {VelmoraCapability::sms, VelmoraCapability::calling, VelmoraCapability::liveCallNotes},
       {},
       std::nullopt},
      {"capabilities that are no list", R"({"preferred_capabilities": "sms"})", 0, {}, {}, std::nullopt},
      {"current versions keep non-empty texts",
       R"({"current_consent_versions": {"terms_of_service": "2025-01-31", "eula": 3, "privacy_policy": ""}})",
       0,
       {},
       {{"terms_of_service", "2025-01-31"}},
       std::nullopt},
      {"current versions that are no object",
       R"({"current_consent_versions": [1]})",
       0,
       {},
       {},
       std::nullopt},
      {"a locale number is its text", R"({"locale": 12})", 0, {}, {}, "12"},
      {"an empty locale", R"({"locale": ""})", 0, {}, {}, std::nullopt},
      {"an unknown capability as primary", R"({"primary_capability": "warp"})", 0, {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const BasicProfile p = BasicProfile::fromJson(testing::parseJson(c.json));
    EXPECT_EQ(p.firstRunOutcomesVersion, c.outcomesVersion) << c.name;
    EXPECT_EQ(p.preferredCapabilities, c.preferred) << c.name;
    EXPECT_EQ(p.currentConsentVersions, c.currentVersions) << c.name;
    EXPECT_EQ(p.locale, c.locale) << c.name;
    EXPECT_EQ(p.primaryCapability, std::nullopt) << c.name;
  }
  EXPECT_EQ(BasicProfile::fromJson(testing::parseJson(R"({"locale": 12})")).accountLocale(), std::nullopt);
  EXPECT_EQ(BasicProfile::fromJson(testing::parseJson(R"({"locale": "sv-SE"})")).accountLocale(),
            std::nullopt);
}

TEST(BasicProfile, consentEntriesAreAcceptedWithdrawnOrNeither) {
  const BasicProfile p = BasicProfile::fromJson(testing::parseJson(R"({"consents": {
    "accepted":  {"version": "1", "accepted_at": "2025-01-01T00:00:00Z"},
    "withdrawn": {"version": "1", "accepted_at": "2025-01-01T00:00:00Z", "withdrawn_at": "2025-02-01T00:00:00Z"},
    "biometric": {"version": "1", "withdrawn_at": "2025-02-01T00:00:00Z"},
    "no_version": {"accepted_at": "2025-01-01T00:00:00Z"},
    "not_object": "yes",
    "bad_dates": {"version": "1", "accepted_at": "yesterday", "withdrawn_at": 5}
  }})"));
  struct Case {
    const char* type;
    bool accepted;
    bool withdrawn;
    bool current;
    bool outdated;
  };
  const std::vector<Case> cases{
      {"accepted", true, false, true, false},     {"withdrawn", false, true, false, false},
      {"biometric", false, true, false, false},   {"no_version", false, false, false, false},
      {"not_object", false, false, false, false}, {"bad_dates", true, false, true, false},
  };
  for (const Case& c : cases) {
    const ConsentEntry& entry = p.consents.at(c.type);
    EXPECT_EQ(entry.isAccepted(), c.accepted) << c.type;
    EXPECT_EQ(entry.isWithdrawn(), c.withdrawn) << c.type;
    EXPECT_EQ(p.isConsentCurrent(c.type), c.current) << c.type;
    EXPECT_EQ(p.isConsentOutdated(c.type), c.outdated) << c.type;
  }
  EXPECT_EQ(p.consents.at("accepted").acceptedAt,
            utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 1 / 1)));
  EXPECT_EQ(p.consents.at("bad_dates").acceptedAt, std::nullopt);
  EXPECT_FALSE(p.hasBiometricConsent()) << "a withdrawn biometric consent";
  EXPECT_FALSE(p.isConsentCurrent("missing"));
  EXPECT_FALSE(p.isConsentOutdated("missing"));
}

TEST(BasicProfile, mandatoryConsentsMustAllBeCurrent) {
  struct Case {
    const char* name;
    json overrides;
    bool mandatory;
  };
  const std::vector<Case> cases{
      {"all five current", json::object(), true},
      {"no required versions at all", {{"current_consent_versions", nullptr}}, true},
      {"terms older than required",
       {{"current_consent_versions", {{"terms_of_service", "2025-02-01"}}}},
       false},
      {"terms newer than required",
       {{"current_consent_versions", {{"terms_of_service", "2024-12-31"}}}},
       true},
      {"eula 10 meets 9 as numbers",
       {{"consents", {{"eula", consent("10")}}}, {"current_consent_versions", {{"eula", "9"}}}},
       true},
      {"age missing", {{"consents", {{"age_18_plus", nullptr}}}}, false},
      {"age 17 whatever the service requires",
       {{"consents", {{"age_18_plus", consent("17")}}}, {"current_consent_versions", {{"age_18_plus", "1"}}}},
       false},
      {"age 21", {{"consents", {{"age_18_plus", consent("21")}}}}, true},
      {"privacy withdrawn",
       {{"consents",
         {{"privacy_policy", {{"version", "2025-01-31"}, {"withdrawn_at", "2025-03-01T00:00:00Z"}}}}}},
       false},
      {"ai processing without a version", {{"consents", {{"ai_processing", {{"version", ""}}}}}}, false},
      {"eula of an unreadable version", {{"consents", {{"eula", consent("latest")}}}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BasicProfile::fromJson(consentingProfile(c.overrides)).hasMandatoryConsents(), c.mandatory)
        << c.name;
  }
  const BasicProfile outdated = BasicProfile::fromJson(
      consentingProfile({{"current_consent_versions", {{"terms_of_service", "2026-01-01"}}}}));
  EXPECT_TRUE(outdated.isConsentOutdated("terms_of_service"));
}

TEST(BasicProfile, theVersionToRecordFollowsTheService) {
  const BasicProfile p = BasicProfile::fromJson(testing::parseJson(
      R"({"current_consent_versions": {"age_18_plus": "21", "terms_of_service": "2025-09-01"}})"));
  EXPECT_EQ(p.consentVersionToRecord("age_18_plus"), "18");
  EXPECT_EQ(p.consentVersionToRecord("terms_of_service"), "2025-09-01");
  EXPECT_EQ(p.consentVersionToRecord("eula"), "2026-05-16");
}

TEST(BasicProfile, theFirstRunQuestionIsAskedAndAnsweredByTheProfile) {
  struct Case {
    std::string json;
    bool ask;
    bool responded;
  };
  const std::vector<Case> cases{
      {R"({})", true, false},
      {R"({"first_run_outcomes_enabled": false})", false, false},
      {R"({"first_run_variant": "direct"})", false, false},
      {R"({"first_run_variant": "Question"})", false, false},
      {R"({"first_run_outcomes_version": 1})", true, true},
      {R"({"first_run_outcomes_version": -3})", true, false},
      {R"({"preferred_capabilities": ["sms"]})", true, true},
      {R"({"preferred_capabilities": ["warp"]})", true, false},
  };
  for (const Case& c : cases) {
    const BasicProfile p = BasicProfile::fromJson(testing::parseJson(c.json));
    EXPECT_EQ(p.shouldAskFirstRunOutcomes(), c.ask) << c.json;
    EXPECT_EQ(p.hasRespondedToFirstRunOutcomes(), c.responded) << c.json;
  }
}

}  // namespace
}  // namespace velmora
