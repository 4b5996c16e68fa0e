#include "clientcore/core/models/account/profile_update.h"

#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

namespace {

// Every member with its key, in the order the body lists them.
constexpr auto kMembers = std::make_tuple(
    std::pair{"locale", &ProfileUpdate::locale}, std::pair{"timezone", &ProfileUpdate::timezone},
    std::pair{"voicemail_enabled", &ProfileUpdate::voicemailEnabled},
    std::pair{"voice_recognition_enabled", &ProfileUpdate::voiceRecognitionEnabled},
    std::pair{"ai_model", &ProfileUpdate::aiModel}, std::pair{"ai_voice", &ProfileUpdate::aiVoice},
    std::pair{"auto_recording_inbound_enabled", &ProfileUpdate::autoRecordingInboundEnabled},
    std::pair{"auto_recording_outbound_enabled", &ProfileUpdate::autoRecordingOutboundEnabled},
    std::pair{"mute_all_notifications", &ProfileUpdate::muteAllNotifications},
    std::pair{"mute_call_notifications", &ProfileUpdate::muteCallNotifications},
    std::pair{"mute_sms_notifications", &ProfileUpdate::muteSmsNotifications},
    std::pair{"mute_voicemail_notifications", &ProfileUpdate::muteVoicemailNotifications},
    std::pair{"mute_reminder_notifications", &ProfileUpdate::muteReminderNotifications},
    std::pair{"mute_analysis_notifications", &ProfileUpdate::muteAnalysisNotifications},
    std::pair{"mute_system_notifications", &ProfileUpdate::muteSystemNotifications},
    std::pair{"quiet_hours_enabled", &ProfileUpdate::quietHoursEnabled},
    std::pair{"quiet_hours_start", &ProfileUpdate::quietHoursStart},
    std::pair{"quiet_hours_end", &ProfileUpdate::quietHoursEnd},
    std::pair{"consents", &ProfileUpdate::consents}, std::pair{"consents", &ProfileUpdate::acceptedConsents},
    std::pair{"full_name", &ProfileUpdate::fullName},
    std::pair{"reminder_minutes_before", &ProfileUpdate::reminderMinutesBefore},
    std::pair{"call_reminder_enabled", &ProfileUpdate::callReminderEnabled},
    std::pair{"first_run_completed", &ProfileUpdate::firstRunCompleted},
    std::pair{"first_run_outcomes_version", &ProfileUpdate::firstRunOutcomesVersion},
    std::pair{"preferred_capabilities", &ProfileUpdate::preferredCapabilities},
    std::pair{"primary_capability", &ProfileUpdate::primaryCapability},
    std::pair{"voicemail_onboarding_completed", &ProfileUpdate::voicemailOnboardingCompleted},
    std::pair{"voice_recognition_onboarding_completed", &ProfileUpdate::voiceRecognitionOnboardingCompleted});

nlohmann::json consentJson(const ConsentEntry& entry) {
  nlohmann::json out{{"version", entry.version}};
  if (entry.acceptedAt) out["accepted_at"] = utils::formatUtcInstant(*entry.acceptedAt);
  if (entry.withdrawnAt) out["withdrawn_at"] = utils::formatUtcInstant(*entry.withdrawnAt);
  return out;
}

nlohmann::json valueJson(bool value) { return value; }
nlohmann::json valueJson(int value) { return value; }
nlohmann::json valueJson(const std::string& value) { return value; }
nlohmann::json valueJson(const std::vector<std::int64_t>& values) { return values; }
nlohmann::json valueJson(const std::vector<std::string>& values) { return values; }
nlohmann::json valueJson(const std::map<std::string, std::string>& versions) { return versions; }
nlohmann::json valueJson(const std::map<std::string, ConsentEntry>& consents) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [type, entry] : consents) out[type] = consentJson(entry);
  return out;
}

}  // namespace

nlohmann::json ProfileUpdate::toJson() const {
  if (consents && acceptedConsents) {
    throw ArgumentError("acceptedConsents", "cannot be sent beside consents records", "");
  }
  nlohmann::json body = nlohmann::json::object();
  const auto add = [&](const auto& member) {
    if (const auto& value = this->*member.second) body[member.first] = valueJson(*value);
  };
  std::apply([&](const auto&... member) { (add(member), ...); }, kMembers);
  return body;
}

bool ProfileUpdate::empty() const {
  return std::apply([&](const auto&... member) { return (!(this->*member.second) && ...); }, kMembers);
}

bool ProfileUpdate::overlaps(const ProfileUpdate& other) const {
  // Two members share the key "consents", so the keys are compared, not the members.
  const auto keys = [](const ProfileUpdate& update) {
    std::set<std::string_view> given;
    const auto note = [&](const auto& member) {
      if (update.*member.second) given.insert(member.first);
    };
    std::apply([&](const auto&... member) { (note(member), ...); }, kMembers);
    return given;
  };
  const std::set<std::string_view> mine = keys(*this);
  for (std::string_view key : keys(other)) {
    if (mine.contains(key)) return true;
  }
  return false;
}

}  // namespace velmora
