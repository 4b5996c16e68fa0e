#pragma once

// ProfileUpdate: the members of the account's profile that one POST "/me/profile" changes. Each member the
// app sends has its name here, so a misspelt one does not compile; an empty member is left out of the body,
// and the service keeps its value. The settings pages send theirs through ProfileSettingsNotifier; a feature
// that sends a key of its own adds its member here.
//
//   co_await api->updateProfile(ProfileUpdate{.voicemailEnabled = true});

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/basic_profile.h"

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

  // The body: one key per given member, under the service's name for it.
  nlohmann::json toJson() const;
  // No member is given.
  bool empty() const;
  // Both give a value to the same member (whatever the values).
  bool overlaps(const ProfileUpdate& other) const;

  bool operator==(const ProfileUpdate&) const = default;
};

}  // namespace velmora
