// The requests only the settings pages send, against the fake service through the real ApiClient: the
// method, the URL as it left the client, the body and the headers of each, and the record it reads from the
// answer; and the typed profile update, whose members each go under their own key.

#include "clientcore/features/settings/api/settings_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/account/profile_update.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Sends the settings requests through the client and compares what left it and what was read back
// with tables of expected values. Each table row holds a callable that gets the client, so one
// loop can run requests with different arguments and results. clipJson awaits a clip request and
// turns its record into JSON, with "url" present only when the clip has one, because the rows
// compare results as JSON. The fixture tests sign in before their first request. ProfileUpdate is
// first checked on its own through toJson, empty and overlaps, then once more as the body of
// updateProfile.
engine::Task<json> clipJson(engine::Task<settings::StoredVoiceClip> reading) {
  const settings::StoredVoiceClip clip = co_await std::move(reading);
  co_return clip.url ? json{{"url", *clip.url}} : json::object();
}

class SettingsRequestsTest : public EndpointTest {};

TEST_F(SettingsRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  // The route is the path with the id as given, the URL is the path as sent; they differ only in
  // the last row. An address of "" and one of 3 both read as no address, not as a failure, so
  // those rows expect an empty object. The deletion is answered with an array to show that its
  // answer is not read as a record. The recovery's reply repeats the key that the request sent,
  // which the call needs in order to succeed.
  const EndpointCase cases[] = {
      {.name = "the voicemail greeting",
       .call = [](ApiClient& api) { return clipJson(settings::getVoicemailGreeting(unowned(api))); },
       .method = "GET",
       .route = "/me/voicemail/greeting",
       .url = "/me/voicemail/greeting",
       .reply = {{"state", "default"}, {"url", "https://cdn/g.wav"}},
       .result = {{"url", "https://cdn/g.wav"}}},
      {.name = "a greeting without an address",
       .call = [](ApiClient& api) { return clipJson(settings::getVoicemailGreeting(unowned(api))); },
       .method = "GET",
       .route = "/me/voicemail/greeting",
       .url = "/me/voicemail/greeting",
       .reply = {{"url", ""}},
       .result = json::object()},
      {.name = "the voice sample, whose address is not a text",
       .call = [](ApiClient& api) { return clipJson(settings::getVoiceRecognitionSample(unowned(api))); },
       .method = "GET",
       .route = "/me/voice-recognition/sample",
       .url = "/me/voice-recognition/sample",
       .reply = {{"status", "ready"}, {"url", 3}},
       .result = json::object()},
      {.name = "the voice sample",
       .call = [](ApiClient& api) { return clipJson(settings::getVoiceRecognitionSample(unowned(api))); },
       .method = "GET",
       .route = "/me/voice-recognition/sample",
       .url = "/me/voice-recognition/sample",
       .reply = {{"url", "https://cdn/s.wav"}},
       .result = {{"url", "https://cdn/s.wav"}}},
      {.name = "deleting the voice sample ignores the answer",
       .call = [](ApiClient& api) { return noResult(settings::deleteVoiceRecognitionSample(unowned(api))); },
       .method = "DELETE",
       .route = "/me/voice-recognition/sample",
       .url = "/me/voice-recognition/sample",
       .reply = json::array()},
      {.name = "the default greeting's recovery sends no body under the fixed key",
       .call =
           [](ApiClient& api) { return noResult(settings::recoverDefaultVoicemailGreeting(unowned(api))); },
       .method = "POST",
       .route = "/me/voicemail/default/recover",
       .url = "/me/voicemail/default/recover",
       .reply = {{"state", "applied"}},
       .replyHeaders = {{"Idempotency-Key", "hfdgifwsf-qwsfyml-t9"}},
       .headers = {{"Idempotency-Key", "hfdgifwsf-qwsfyml-t9"}}},
      {.name = "a device's mute",
       .call =
           [](ApiClient& api) {
             // The flag goes out as passed, with no inversion: true becomes {"muted": true}. The
             // switches on the page show the opposite, so the inversion has to happen before this
             // call.
             return noResult(settings::setDeviceNotificationsMuted(unowned(api), "dev-2", true));
           },
       .method = "PATCH",
       .route = "/me/devices/dev-2/notifications",
       .url = "/me/devices/dev-2/notifications",
       .body = json{{"muted", true}}},
      {.name = "a device's mute keeps a hostile id inside its segment",
       .call =
           [](ApiClient& api) {
             // Sent raw, the slash would start a new segment, the question mark a query and the
             // hash a fragment. Escaped, "a/b?c#d" becomes a%2Fb%3Fc%23d and stays one segment
             // before /notifications. The row also shows that false is sent and not left out.
             return noResult(settings::setDeviceNotificationsMuted(unowned(api), "a/b?c#d", false));
           },
       .method = "PATCH",
       .route = "/me/devices/a/b?c#d/notifications",
       .url = "/me/devices/a%2Fb%3Fc%23d/notifications",
       .body = json{{"muted", false}}},
  };
  for (const EndpointCase& one : cases) {
    // A question mark in the route picks out the row with the hostile id. That row goes to
    // expectSentAsData, which gets only the name, the call and the escaped URL. Any new row whose
    // route contains a question mark takes this branch too.
    if (one.route.find('?') != std::string::npos) {
      expectSentAsData({one.name, one.call, one.url});
    } else {
      expectCase(one);
    }
  }
}

TEST_F(SettingsRequestsTest, WrongAnswersFail) {
  signIn();
  // The answer here is the bare text "default" where an object is expected. It has to fail as a
  // type error, unlike an object whose url has the wrong type, which reads as a clip without an
  // address.
  EXPECT_EQ(messageIf<JsonTypeError>(failureOf("GET", "/me/voicemail/greeting", replyJson("default"),
                                               settings::getVoicemailGreeting(api))),
            kNotAnObject);
  // A recovery answered without the fixed key is never taken for the recovery's own.
  EXPECT_EQ(messageIf<FormatError>(failureOf("POST", "/me/voicemail/default/recover",
                                             replyJson({{"state", "applied"}}),
                                             settings::recoverDefaultVoicemailGreeting(api))),
            "Greeting response identity could not be verified.");
}

// Needs no service and no sign-in: the update is built in memory and its JSON is compared
// directly.
TEST(ProfileUpdate, EachMemberGoesUnderItsOwnKey) {
  struct Case {
    const char* name;
    ProfileUpdate update;
    json body;
  };
  // Has all three members set, so the row that uses it shows both dates written back in the same
  // UTC form they were parsed from. The "eula" entry beside it has neither date and must come out
  // with its version alone.
  ConsentEntry withdrawn{.version = "2026-05-16",
                         .acceptedAt = utils::parseUtcInstant("2026-06-02T10:00:00Z"),
                         .withdrawnAt = utils::parseUtcInstant("2026-07-01T08:00:00Z")};
  // Whether a member was set decides if it is sent, not its value. A switch set to false, a model
  // set to "" and an empty reminder list all appear in the body, while a default update gives {}.
  // Consents take two shapes under the one key "consents": full records become objects, and
  // consents accepted now become plain version texts.
  const Case cases[] = {
      {"nothing", {}, json::object()},
      {"the locale", {.locale = "pt-BR"}, {{"locale", "pt-BR"}}},
      {"a switch turned off is sent as false", {.voicemailEnabled = false}, {{"voicemail_enabled", false}}},
      {"the AI selection",
       {.aiModel = "gpt-live", .aiVoice = "echo"},
       {{"ai_model", "gpt-live"}, {"ai_voice", "echo"}}},
      {"an empty text is sent", {.aiModel = ""}, {{"ai_model", ""}}},
      {"recording",
       {.autoRecordingInboundEnabled = true, .autoRecordingOutboundEnabled = false},
       {{"auto_recording_inbound_enabled", true}, {"auto_recording_outbound_enabled", false}}},
      {"the mutes",
       {.muteAllNotifications = true,
        .muteCallNotifications = true,
        .muteSmsNotifications = false,
        .muteVoicemailNotifications = true,
        .muteReminderNotifications = false,
        .muteAnalysisNotifications = true,
        .muteSystemNotifications = false},
       {{"mute_all_notifications", true},
        {"mute_call_notifications", true},
        {"mute_sms_notifications", false},
        {"mute_voicemail_notifications", true},
        {"mute_reminder_notifications", false},
        {"mute_analysis_notifications", true},
        {"mute_system_notifications", false}}},
      {"quiet hours with the zone",
       {.timezone = "Europe/Berlin",
        .quietHoursEnabled = true,
        .quietHoursStart = "22:00",
        .quietHoursEnd = "07:05"},
       {{"timezone", "Europe/Berlin"},
        {"quiet_hours_enabled", true},
        {"quiet_hours_start", "22:00"},
        {"quiet_hours_end", "07:05"}}},
      {"a consent with and without its dates",
       {.voiceRecognitionEnabled = false,
        .consents = std::map<std::string, ConsentEntry>{{"biometric", withdrawn},
                                                        {"eula", ConsentEntry{.version = "3",
                                                                              .acceptedAt = std::nullopt,
                                                                              .withdrawnAt = std::nullopt}}}},
       {{"voice_recognition_enabled", false},
        {"consents",
         {{"biometric",
           {{"version", "2026-05-16"},
            {"accepted_at", "2026-06-02T10:00:00Z"},
            {"withdrawn_at", "2026-07-01T08:00:00Z"}}},
          {"eula", {{"version", "3"}}}}}}},
      {"consents accepted now carry their versions alone",
       {.acceptedConsents = std::map<std::string, std::string>{{"outbound_calling", "2026-11-16"}}},
       {{"consents", {{"outbound_calling", "2026-11-16"}}}}},
      {"the name", {.fullName = "Ana Lima"}, {{"full_name", "Ana Lima"}}},
      {"the reminders, none left",
       {.reminderMinutesBefore = std::vector<std::int64_t>{}, .callReminderEnabled = false},
       {{"reminder_minutes_before", json::array()}, {"call_reminder_enabled", false}}},
      {"the reminders",
       {.reminderMinutesBefore = std::vector<std::int64_t>{10, 1440}},
       {{"reminder_minutes_before", {10, 1440}}}},
      {"the first run",
       {.firstRunCompleted = true,
        .firstRunOutcomesVersion = 1,
        .preferredCapabilities = std::vector<std::string>{"calling", "sms"},
        .primaryCapability = "calling"},
       {{"first_run_completed", true},
        {"first_run_outcomes_version", 1},
        {"preferred_capabilities", {"calling", "sms"}},
        {"primary_capability", "calling"}}},
      {"the voice onboardings",
       {.voicemailEnabled = true,
        .voicemailOnboardingCompleted = true,
        .voiceRecognitionOnboardingCompleted = true},
       {{"voicemail_enabled", true},
        {"voicemail_onboarding_completed", true},
        {"voice_recognition_onboarding_completed", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.update.toJson(), c.body);
    // Ties empty() to the JSON: it may be true only when toJson gives no member. For {.aiModel =
    // ""} the body still has one member, so the update is not empty although its text is.
    EXPECT_EQ(c.update.empty(), c.body.empty());
  }
  // Overlap asks whether both updates set the same member, whatever the values: "a" and "b" for
  // the model overlap, while a model against a voice does not. Two updates that set nothing share
  // nothing.
  EXPECT_TRUE((ProfileUpdate{.aiModel = "a"}).overlaps({.aiModel = "b", .aiVoice = "c"}));
  EXPECT_FALSE((ProfileUpdate{.aiModel = "a"}).overlaps({.aiVoice = "c"}));
  EXPECT_FALSE((ProfileUpdate{}).overlaps({}));
  // Both kinds of consent go under one key: two updates that carry one each overlap, and one update cannot
  // carry both.
  const ProfileUpdate records{
      .consents = std::map<std::string, ConsentEntry>{{"eula", ConsentEntry{.version = "3"}}}};
  // Sets a different C++ member from the one in records, yet the two must overlap because both
  // write the "consents" key.
  const ProfileUpdate accepted{.acceptedConsents = std::map<std::string, std::string>{{"eula", "3"}}};
  EXPECT_TRUE(records.overlaps(accepted));
  // Copies the records and adds the accepted versions, which makes the one combination that toJson
  // refuses. It throws instead of letting one kind of consent replace the other under the shared
  // key.
  ProfileUpdate both = records;
  both.acceptedConsents = accepted.acceptedConsents;
  EXPECT_THROW((void)both.toJson(), ArgumentError);
}

TEST_F(SettingsRequestsTest, TheTypedProfileUpdateSendsItsMembers) {
  signIn();
  expectCase({.name = "updateProfile with a ProfileUpdate",
              .call =
                  [](ApiClient& client) {
                    // Passes a typed update instead of raw JSON. Two unrelated members are set,
                    // and the expected body holds just these two, so members left unset must not
                    // reach the service as false or null.
                    return noResult(
                        client.updateProfile(ProfileUpdate{.voicemailEnabled = true, .aiVoice = "Kore"}));
                  },
              .method = "POST",
              .route = "/me/profile",
              .url = "/me/profile",
              .body = json{{"voicemail_enabled", true}, {"ai_voice", "Kore"}}});
}

}  // namespace
}  // namespace velmora::testing
