#pragma once

// BasicProfile: the signed-in account as GET "/me/profile" answers it: identity, voicemail and voice
// recognition, the first run, the Google, Outlook and Notion integrations, the AI voice and model,
// notification mutes and quiet hours, the consents and the account language. The profile provider builds it;
// screens read it and change settings by sending partial field maps to the profile endpoint, after which the
// provider fetches and builds a new one. A value: nothing changes it after fromJson.
//
// fromJson reads every key strictly except where a member says otherwise: a key holding null or missing
// gives the default, a key holding another JSON type fails the whole reading with JsonDecodeError (naming
// the path, never the value), so no half-read profile exists.
//
//   BasicProfile profile = BasicProfile::fromJson(co_await api->getProfile());
//   if (!profile.hasMandatoryConsents()) return PostAuthDestination::legalConsent;

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

// One accepted (or withdrawn) consent of the account.
struct ConsentEntry {
  std::string version;
  std::optional<utils::UtcInstant> acceptedAt;
  std::optional<utils::UtcInstant> withdrawnAt;

  // "version" strictly a text ("" when missing); the dates when they are non-empty texts that read as
  // date-times, nothing otherwise.
  static ConsentEntry fromJson(const engine::JsonReader& in);

  // A version and no withdrawal. An entry without a version is neither accepted nor withdrawn.
  bool isAccepted() const { return !version.empty() && !withdrawnAt; }
  bool isWithdrawn() const { return !version.empty() && withdrawnAt.has_value(); }

  bool operator==(const ConsentEntry&) const = default;
};

struct BasicProfile {
  // The consent type of voice recognition.
  static constexpr std::string_view kBiometricConsent = "biometric";
  // The version recorded for an accepted consent when the service names no current one.
  static constexpr std::string_view kFallbackConsentVersion = "2026-05-16";
  // The first-run variant in which the service asks the first-run question.
  static constexpr std::string_view kQuestionVariant = "question";

  std::string userId;
  std::string name;
  std::string email;
  std::string avatarUrl;
  std::string country;
  std::string timezone;
  bool voicemailEnabled = false;
  bool callReminderEnabled = false;
  std::vector<std::int64_t> reminderMinutesBefore;
  bool customVoicemail = false;
  std::string voicemailGreetingUrl;
  bool voiceRecognitionEnabled = false;
  bool customVoiceRecognition = false;
  bool voicemailOnboardingCompleted = false;
  bool voiceRecognitionOnboardingCompleted = false;
  bool autoRecordingInboundEnabled = false;
  bool autoRecordingOutboundEnabled = false;
  std::optional<bool> webMeetingComputerAudio;
  // The text elements that name a capability, each once, in the order first seen.
  std::vector<VelmoraCapability> preferredCapabilities;
  // Nothing for an id that names no capability.
  std::optional<VelmoraCapability> primaryCapability;
  // Read tolerantly: a number cut to a whole number, or a text holding one; 0 otherwise.
  std::int64_t firstRunOutcomesVersion = 0;
  bool firstRunOutcomesEnabled = true;
  std::string firstRunVariant{kQuestionVariant};
  bool googleConnected = false;
  std::string googleEmail;
  bool syncGoogleCalendarToVelmora = false;
  bool syncVelmoraCalendarToGoogle = false;
  bool gmailReadEnabled = false;
  bool gmailReadAvailable = false;
  bool gmailSendEnabled = false;
  bool syncGoogleTasksToVelmora = false;
  bool syncVelmoraToGoogleTasks = false;
  bool outlookConnected = false;
  std::string outlookEmail;
  bool syncOutlookCalendarToVelmora = false;
  bool syncVelmoraCalendarToOutlook = false;
  bool outlookMailReadEnabled = false;
  bool outlookMailSendEnabled = false;
  bool syncTodoToVelmora = false;
  bool syncVelmoraToTodo = false;
  bool onenoteSaveConversationsEnabled = false;
  bool onenoteReadEnabled = false;
  bool notionConnected = false;
  std::string notionWorkspaceName;
  bool notionSaveConversationsEnabled = false;
  bool notionReadEnabled = false;
  bool googleAuthInvalid = false;
  bool outlookAuthInvalid = false;
  bool notionAuthInvalid = false;
  std::string aiVoice = "Puck";
  std::string aiModel;
  bool muteAllNotifications = false;
  bool muteCallNotifications = false;
  bool muteSmsNotifications = false;
  bool muteVoicemailNotifications = false;
  bool muteReminderNotifications = false;
  bool muteAnalysisNotifications = false;
  bool muteSystemNotifications = false;
  bool quietHoursEnabled = false;
  // As the service sent them ("22:00"); not read as times.
  std::string quietHoursStart;
  std::string quietHoursEnd;
  // By consent type. A value that is no object is an entry without a version.
  std::map<std::string, ConsentEntry> consents;
  // The version the service requires now, by consent type; only non-empty texts are kept.
  std::map<std::string, std::string> currentConsentVersions;
  // The account language tag as sent.
  std::optional<std::string> locale;

  // Throws JsonDecodeError for a value that is not an object or a strict key of another type.
  static BasicProfile fromJson(const nlohmann::json& json);

  // Accepted, not withdrawn, and of a version that meets the service's current one (consentVersionSatisfies).
  // A version without a digit ("garbage") is unreadable and never current.
  bool isConsentCurrent(std::string_view type) const;
  // Accepted but no longer current. A missing or withdrawn consent is not outdated.
  bool isConsentOutdated(std::string_view type) const;
  // Every consent of kRequiredConsentTypes is current.
  bool hasMandatoryConsents() const;
  // The biometric consent is accepted, whatever its version.
  bool hasBiometricConsent() const;
  // What the client records when the user accepts `type`: "18" for "age_18_plus", else the current version
  // of the type, else kFallbackConsentVersion.
  std::string consentVersionToRecord(std::string_view type) const;
  // The service asks the first-run question: outcomes enabled and the "question" variant.
  bool shouldAskFirstRunOutcomes() const;
  // The first-run question was answered: a version above 0 or a preferred capability.
  bool hasRespondedToFirstRunOutcomes() const;
  // The application locale of the account language; nothing when the application lacks that language.
  std::optional<i18n::Locale> accountLocale() const;

  bool operator==(const BasicProfile&) const = default;
};

}  // namespace velmora
