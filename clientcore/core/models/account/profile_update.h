#pragma once

// ProfileUpdate: the members of the account's profile that one POST "/me/profile" changes. Each member the
// app sends has its name here, so a misspelt one does not compile; an empty member is left out of the body,
// and the service keeps its value. The settings pages send theirs through ProfileSettingsNotifier; a feature
// that sends a key of its own adds its member here.
//
//   co_await api->updateProfile(ProfileUpdate{.voicemailEnabled = true});

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"

namespace velmora {

struct ProfileUpdate {
  // The account language tag ("de", "pt-BR").
  std::optional<std::string> locale;
  // An IANA zone name.
  std::optional<std::string> timezone;
  std::optional<bool> voicemailEnabled;
  std::optional<bool> voiceRecognitionEnabled;
  std::optional<std::string> aiModel;
  std::optional<std::string> aiVoice;
  std::optional<bool> autoRecordingInboundEnabled;
  std::optional<bool> autoRecordingOutboundEnabled;
  std::optional<bool> muteAllNotifications;
  std::optional<bool> muteCallNotifications;
  std::optional<bool> muteSmsNotifications;
  std::optional<bool> muteVoicemailNotifications;
  std::optional<bool> muteReminderNotifications;
  std::optional<bool> muteAnalysisNotifications;
  std::optional<bool> muteSystemNotifications;
  std::optional<bool> quietHoursEnabled;
  // "HH:MM", 24-hour.
  std::optional<std::string> quietHoursStart;
  std::optional<std::string> quietHoursEnd;
  // Consent records by consent type: "version" always, "accepted_at" and "withdrawn_at" when given.
  std::optional<std::map<std::string, ConsentEntry>> consents;
  // Consents accepted now, by consent type: the version accepted, which the service dates itself. Sent
  // under the same key as `consents`, so an update carries one of the two.
  std::optional<std::map<std::string, std::string>> acceptedConsents;
  std::optional<std::string> fullName;
  // Minutes before an event at which its reminders come, one entry a reminder.
  std::optional<std::vector<std::int64_t>> reminderMinutesBefore;
  std::optional<bool> callReminderEnabled;
  std::optional<bool> firstRunCompleted;
  // The version of the first run's questions the answers belong to.
  std::optional<int> firstRunOutcomesVersion;
  // Capability ids ("calling", "sms", ...), the preferred ones and the one the first run starts with.
  std::optional<std::vector<std::string>> preferredCapabilities;
  std::optional<std::string> primaryCapability;
  std::optional<bool> voicemailOnboardingCompleted;
  std::optional<bool> voiceRecognitionOnboardingCompleted;

  // The body: one key per given member, under the service's name for it.
  nlohmann::json toJson() const;
  // No member is given.
  bool empty() const;
  // Both give a value under the same key (whatever the values).
  bool overlaps(const ProfileUpdate& other) const;

  bool operator==(const ProfileUpdate&) const = default;
};

}  // namespace velmora
