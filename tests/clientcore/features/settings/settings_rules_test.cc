// The rules of the settings pages: the feature statuses of the hub, the language names, which account
// language the hub offers, and the answers to a refused deletion.

#include "clientcore/features/settings/state/settings_rules.h"

#include <gtest/gtest.h>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/settings/state/consent_list_rules.h"
#include "clientcore/features/settings/state/data_export_rules.h"
#include "clientcore/features/settings/state/device_notification_rules.h"
#include "clientcore/features/settings/state/notification_settings_rules.h"
#include "engine/json/json_reader.h"

namespace velmora::settings {
namespace {

// Checks the rules behind the settings pages by calling them directly with profiles, JSON answers
// and times built by hand, without a window or a service. Most tests walk a small table and
// compare the result with the exact English wording or with a whole ProfileUpdate, so a changed
// text or an extra member fails here. english() looks the texts up once and keeps them in a static
// pointer, so the reference it returns stays valid for the rest of the run. The switch rules take
// the updates still on their way as an argument, which lets the tests set up a pending change
// without sending anything.
const AppLocalizations& english() {
  static std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

TEST(SettingsRules, FeatureStatuses) {
  const AppLocalizations& t = english();
  struct Case {
    bool inbound, outbound;
    const char* recording;
  };
  // Covers all four combinations of the two recording flags. The profile is made anew in each
  // pass, so no flag carries over from the pass before.
  for (const Case& c : {Case{true, true, "All calls"}, Case{true, false, "Incoming calls"},
                        Case{false, true, "Outgoing calls"}, Case{false, false, "Off"}}) {
    BasicProfile profile;
    profile.autoRecordingInboundEnabled = c.inbound;
    profile.autoRecordingOutboundEnabled = c.outbound;
    EXPECT_EQ(recordingStatus(t, profile), c.recording);
  }
  struct Voice {
    bool enabled, sample;
    const char* status;
  };
  // The switch is looked at before the sample: turned off, the status is "Off" even when a sample
  // exists. Only an enabled feature without a sample asks for one.
  for (const Voice& c :
       {Voice{false, true, "Off"}, Voice{true, false, "Needs a voice sample"}, Voice{true, true, "On"}}) {
    BasicProfile profile;
    profile.voiceRecognitionEnabled = c.enabled;
    profile.customVoiceRecognition = c.sample;
    EXPECT_EQ(voiceRecognitionStatus(t, profile), c.status);
  }
  // One profile is changed step by step from here on, so the order matters: the first check needs
  // voicemail still at its default of off, and the Google check needs the account not yet
  // connected.
  BasicProfile profile;
  EXPECT_EQ(voicemailStatus(t, profile), "Off");
  profile.voicemailEnabled = true;
  EXPECT_EQ(voicemailStatus(t, profile), "On");
  EXPECT_EQ(integrationsStatus(t, profile), "Connect Google account");
  profile.googleConnected = true;
  profile.googleEmail = "ada@example.com";
  EXPECT_EQ(integrationsStatus(t, profile), "Google · ada@example.com");
  profile.aiVoice = "Kore";
  EXPECT_EQ(aiSelectionSubtitle(profile), "Kore");
  // An emptied voice gives no subtitle at all, not an empty one.
  profile.aiVoice.clear();
  EXPECT_EQ(aiSelectionSubtitle(profile), std::nullopt);
}

TEST(SettingsRules, LanguageNames) {
  ASSERT_EQ(languageNames().size(), 14u);
  EXPECT_EQ(nativeLanguageName("pt-BR"), "Português (Brasil)");
  EXPECT_EQ(nativeLanguageName("zh-Hans"), "简体中文");
  // The two lookups treat a tag outside the list differently. The native name falls back to the
  // tag itself, so "sv" reads "sv", while the English name is absent. English has no English name
  // either, as it would only repeat the native one.
  EXPECT_EQ(nativeLanguageName("sv"), "sv");
  EXPECT_EQ(englishLanguageName("de"), "German");
  EXPECT_EQ(englishLanguageName("en"), std::nullopt);
  EXPECT_EQ(englishLanguageName("sv"), std::nullopt);
}

TEST(SettingsRules, AccountLanguage) {
  const AppLocalizations& t = english();
  BasicProfile profile;
  // The profile has no locale yet, so the row reads "Not set" and the screens' language is
  // offered.
  EXPECT_EQ(accountLanguageSubtitle(t, profile), "Not set");
  EXPECT_TRUE(offersAccountLanguage(profile, i18n::parseLocaleTag("en")));
  struct Case {
    const char* account;
    const char* ui;
    bool offered;
    const char* subtitle;
  };
  // Tags are compared with their region: an account on "pt" means Portuguese of Portugal, so a
  // screen in "pt-BR" is still offered to it. The subtitle follows the account's language, not the
  // screen's.
  for (const Case& c : {Case{"de", "de", false, "Deutsch"}, Case{"de", "fr", true, "Deutsch"},
                        Case{"pt", "pt-BR", true, "Português (Portugal)"},
                        Case{"pt-BR", "pt-BR", false, "Português (Brasil)"}}) {
    SCOPED_TRACE(std::string(c.account) + " " + c.ui);
    profile.locale = c.account;
    EXPECT_EQ(offersAccountLanguage(profile, i18n::parseLocaleTag(c.ui)), c.offered);
    EXPECT_EQ(accountLanguageSubtitle(t, profile), c.subtitle);
  }

  // The UI language: the forced locale wins, then the chosen one, then the device's, onto the list.
  i18n::AppLocaleState state;
  // The sources are added one after the other and none is taken away, so each check shows the new
  // source winning over those already set. The first step shows a device language outside the list
  // turning into English.
  state.deviceLocale = i18n::parseLocaleTag("sv");
  EXPECT_EQ(uiLanguage(state).tag(), "en");
  state.deviceLocale = i18n::parseLocaleTag("pt-BR");
  EXPECT_EQ(uiLanguage(state).tag(), "pt-BR");
  state.locale = i18n::parseLocaleTag("ja");
  EXPECT_EQ(uiLanguage(state).tag(), "ja");
  state.forced = i18n::parseLocaleTag("ar");
  EXPECT_EQ(uiLanguage(state).tag(), "ar");
}

TEST(SettingsRules, RefusedDeletion) {
  EXPECT_EQ(deletionBlockedAnswer("active_subscription"), DeletionBlockedAnswer::cancelSubscriptionFirst);
  EXPECT_EQ(deletionBlockedAnswer("credits_remaining"), DeletionBlockedAnswer::confirmCreditLoss);
  // A code without a rule of its own ends in reportError, so a reason for refusal that the service
  // adds later is reported and not taken for one of the two known ones.
  EXPECT_EQ(deletionBlockedAnswer("legal_hold"), DeletionBlockedAnswer::reportError);
}

TEST(NotificationSettingsRules, QuietHoursTimes) {
  struct Case {
    const char* stored;
    QuietTime parsed;
  };
  // Hour and minute fall back separately, the hour to 22 and the minute to 0: "xx:15" gives 22:15
  // and "23:yy" gives 23:00. Text without a colon, such as "2200", gives 22:00 as a whole, and a
  // seconds part is ignored.
  for (const Case& c : {Case{"", {22, 0}}, Case{"2200", {22, 0}}, Case{"7:5", {7, 5}}, Case{"07:30", {7, 30}},
                        Case{"xx:15", {22, 15}}, Case{"23:yy", {23, 0}}, Case{"06:45:00", {6, 45}}}) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(parseQuietTime(c.stored), c.parsed);
  }
  // Written times are padded to two digits, so the "7:5" that the parser accepts goes back as
  // "07:05".
  EXPECT_EQ(quietTimeText({7, 5}), "07:05");
  EXPECT_EQ(quietTimeText({23, 59}), "23:59");
}

TEST(NotificationSettingsRules, SwitchesShowMutesInvertedAndPendingValuesFirst) {
  BasicProfile profile;
  profile.muteCallNotifications = true;
  SentUpdates sending;
  // The tests pick switches by position: 0 is calls here, and 1 is text messages in the next test.
  // Reordering the list breaks both.
  const NotificationSwitch& calls = notificationTypeSwitches()[0];
  EXPECT_EQ(calls.key, "mute_call_notifications");
  EXPECT_FALSE(switchPosition(calls, profile, sending));
  EXPECT_FALSE(isPending(calls, sending));
  // The reverse direction: calls shown as off are stored as muted, so position false becomes the
  // stored value true.
  EXPECT_TRUE(storedFor(calls, false));
  // The stored profile has calls muted. Of the two updates on their way, the later one unmutes
  // them, so the switch has to show on; taking the first update or the profile would show off.
  sending.push_back({.muteCallNotifications = true});
  sending.push_back({.muteCallNotifications = false});
  EXPECT_TRUE(isPending(calls, sending));
  EXPECT_TRUE(switchPosition(calls, profile, sending)) << "the latest update on its way";
  // Quiet hours are stored as shown.
  EXPECT_FALSE(switchPosition(quietHoursSwitch(), profile, sending));
  EXPECT_FALSE(isPending(quietHoursSwitch(), sending));
  EXPECT_TRUE(storedFor(quietHoursSwitch(), true));
  ASSERT_EQ(notificationTypeSwitches().size(), 6u);
}

TEST(NotificationSettingsRules, ASwitchSendsItsOneMemberAndQuietHoursTheZoneWhenTheAccountHasNone) {
  BasicProfile withoutZone;
  BasicProfile withZone;
  withZone.timezone = "America/New_York";
  // Keeps references to the switch and the profile, so the two profiles declared above must live
  // as long as the table.
  struct Case {
    const char* name;
    const NotificationSwitch& which;
    bool position;
    const BasicProfile& profile;
    std::string localZone;
    ProfileUpdate update;
  };
  // The position is what the person sees, so allowing text messages sends a mute of false. The
  // time zone goes along only when quiet hours are turned on, the account has no zone and the
  // desktop knows its own; the last four rows each change one of these conditions.
  const Case cases[] = {
      {"a kind allowed unmutes it",
       notificationTypeSwitches()[1],
       true,
       withoutZone,
       "Europe/Berlin",
       {.muteSmsNotifications = false}},
      {"everything off mutes all",
       muteAllSwitch(),
       false,
       withoutZone,
       "Europe/Berlin",
       {.muteAllNotifications = true}},
      {"quiet hours on carry the desktop's zone",
       quietHoursSwitch(),
       true,
       withoutZone,
       "Europe/Berlin",
       {.timezone = "Europe/Berlin", .quietHoursEnabled = true}},
      {"a desktop without a zone sends none",
       quietHoursSwitch(),
       true,
       withoutZone,
       "",
       {.quietHoursEnabled = true}},
      {"an account with a zone keeps it",
       quietHoursSwitch(),
       true,
       withZone,
       "Europe/Berlin",
       {.quietHoursEnabled = true}},
      {"quiet hours off send no zone",
       quietHoursSwitch(),
       false,
       withoutZone,
       "Europe/Berlin",
       {.quietHoursEnabled = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(switchUpdate(c.which, c.position, c.profile, c.localZone), c.update);
  }
  // The key chooses which member is filled, and the time goes out padded.
  EXPECT_EQ(quietTimeUpdate(kQuietHoursStartKey, {7, 5}), (ProfileUpdate{.quietHoursStart = "07:05"}));
  EXPECT_EQ(quietTimeUpdate(kQuietHoursEndKey, {23, 0}), (ProfileUpdate{.quietHoursEnd = "23:00"}));
}

TEST(DeviceNotificationRules, ListsActiveDevicesCurrentFirstThenNewest) {
  using nlohmann::json;
  // Six devices, each with its own reason to be placed or dropped. "this" comes first because it
  // is current, although its login is the oldest. "new" and "old" follow by date, and "never",
  // which has no login, comes last. "gone" is inactive, and "quiet" has the text "true" where a
  // boolean is needed, so both are left out.
  const json answer = {
      {"devices",
       {{{"device_id", "old"}, {"active", true}, {"last_login", "2024-01-01"}},
        {{"device_id", "gone"}, {"active", false}, {"last_login", "2025-06-01"}},
        {{"device_id", "quiet"}, {"active", "true"}},
        {{"device_id", "never"}, {"active", true}},
        {{"device_id", "new"}, {"active", true}, {"last_login", "2025-01-01"}, {"device_muted", true}},
        {{"device_id", "this"}, {"active", true}, {"is_current", true}, {"last_login", "2020"}}}}};
  std::vector<std::string> order;
  const std::vector<NotifiedDevice> listed = listedDevices(answer);
  for (const NotifiedDevice& device : listed) order.push_back(device.deviceId);
  EXPECT_EQ(order, (std::vector<std::string>{"this", "new", "old", "never"}));
  EXPECT_TRUE(listed[1].muted);
  EXPECT_FALSE(listed[0].muted);
  // The shape of the list is strict: no devices member, a text in its place and an entry that is
  // not an object all throw. Only members inside an entry are read leniently.
  for (const json& bad : {json::object(), json{{"devices", "none"}}, json{{"devices", {1}}}}) {
    EXPECT_THROW(listedDevices(bad), engine::JsonDecodeError) << bad.dump();
  }
  // A member of another type reads as absent.
  EXPECT_EQ(NotifiedDevice::fromJson({{"device_id", 7}, {"device_muted", "yes"}, {"active", true}}),
            (NotifiedDevice{.active = true}));
}

TEST(DeviceNotificationRules, NamesADevice) {
  const AppLocalizations& t = english();
  // The title prefers the device's own name and otherwise builds one from the platform. The
  // subtitle always gives the platform and adds the mark for the current device.
  EXPECT_EQ(deviceTitle(t, {.platform = "linux"}), "Linux device");
  EXPECT_EQ(deviceTitle(t, {.platform = "linux", .deviceName = "Work laptop"}), "Work laptop");
  EXPECT_EQ(deviceSubtitle(t, {.platform = "linux"}), "Linux");
  EXPECT_EQ(deviceSubtitle(t, {.platform = "linux", .isCurrent = true}), "Linux · This device");
  // Platform names are matched with their case: "iOS" is not recognised, and "macos" in lower case
  // is.
  EXPECT_EQ(platformLabel(t, "iOS"), "Unknown");
  EXPECT_EQ(platformLabel(t, "macos"), "macOS");
}

TEST(DataExportRules, StatusesAndDownloadLinks) {
  using nlohmann::json;
  // An empty array stands for no export yet. An object must carry a known status, so both "queued"
  // and a missing status throw instead of reading as none.
  EXPECT_EQ(exportStatusOf(json::array()), ExportStatus::none);
  EXPECT_EQ(exportStatusOf(json{{"status", "processing"}}), ExportStatus::processing);
  EXPECT_EQ(exportStatusOf(json{{"status", "expired"}}), ExportStatus::expired);
  EXPECT_THROW(exportStatusOf(json{{"status", "queued"}}), FormatError);
  EXPECT_THROW(exportStatusOf(json::object()), FormatError);

  const char* service = "https://api.velmora.test/api/v1";
  struct Case {
    const char* url;
    bool opened;
  };
  // A link must use https and name exactly the service's host; case does not matter in either. The
  // fourth row starts with the right host but goes on to another domain, and the fifth puts a user
  // part before it, so comparing prefixes would not be enough. Paths without a host and empty text
  // are refused too.
  for (const Case& c : {Case{"https://api.velmora.test/exports/a.zip?sig=1", true},
                        Case{"HTTPS://API.velmora.test/exports/a.zip", true},
                        Case{"http://api.velmora.test/exports/a.zip", false},
                        Case{"https://api.velmora.test.evil.example/a.zip", false},
                        Case{"https://user@api.velmora.test/a.zip", false}, Case{"file:///etc/passwd", false},
                        Case{"/exports/a.zip", false}, Case{"", false}}) {
    EXPECT_EQ(isServiceDownloadLink(c.url, service), c.opened) << c.url;
  }
}

TEST(ConsentListRules, VersionsAndTheWithdrawalRecord) {
  EXPECT_EQ(consentVersionText("2026-05-16", "en"), "May 16, 2026");
  // Only a complete and real date in the form YYYY-MM-DD is rewritten for reading. "2026-5-16"
  // lacks a digit and "2026-13-40" has no such month, so these come back as stored, like plain
  // version numbers.
  for (const char* asStored : {"18", "3", "2026-5-16", "2026-13-40", "v2026-05-16"}) {
    EXPECT_EQ(consentVersionText(asStored, "en"), asStored);
  }
  BasicProfile profile;
  profile.consents["biometric"] = ConsentEntry{.version = "2026-05-16",
                                               .acceptedAt = utils::parseUtcInstant("2026-06-02T10:00:00Z"),
                                               .withdrawnAt = std::nullopt};
  // An entry with an empty version does not count as a held consent, so one row is listed although
  // the profile has two entries.
  profile.consents["eula"] =
      ConsentEntry{.version = "", .acceptedAt = std::nullopt, .withdrawnAt = std::nullopt};
  const std::vector<const ConsentRow*> listed = listedConsentRows(profile);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->type, "biometric");
  // The withdrawal keeps the version and the acceptance date from the profile and adds the given
  // time. The same update turns voice recognition off, so the two changes cannot reach the service
  // separately.
  const nlohmann::json record =
      biometricWithdrawal(profile, *utils::parseUtcInstant("2026-07-01T08:00:00Z")).toJson();
  EXPECT_EQ(record, (nlohmann::json{{"voice_recognition_enabled", false},
                                    {"consents",
                                     {{"biometric",
                                       {{"version", "2026-05-16"},
                                        {"accepted_at", "2026-06-02T10:00:00Z"},
                                        {"withdrawn_at", "2026-07-01T08:00:00Z"}}}}}}));
}

}  // namespace
}  // namespace velmora::settings
