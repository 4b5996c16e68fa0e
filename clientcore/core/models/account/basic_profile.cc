/*
 * Builds the account value from the profile answer and answers questions about its consents, first
 * run and language. fromJson wraps the body in a JsonReader for the strict keys and passes the raw
 * JSON to the profile_json helpers for the tolerant ones; a strict key of the wrong type throws
 * before the profile is returned. The questions read only stored members. Those about consents
 * work on two maps keyed by the same consent types: what the account accepted, and which version
 * the service requires now.
 */
#include "clientcore/core/models/account/basic_profile.h"

#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/models/account/profile_json.h"

namespace velmora {

namespace {

constexpr std::string_view kAgeConsent = "age_18_plus";

// A strict list of whole numbers: each element a JSON integer (a number with a fraction is no integer).
std::vector<std::int64_t> integerList(const engine::JsonReader& in, std::string_view name) {
  const std::optional<engine::JsonReader> list = in.optional<engine::JsonReader>(name);
  if (!list) return {};
  std::vector<std::int64_t> out;
  for (const engine::JsonReader& element : list->elements()) {
    // The check is on the JSON type, not the value: 15 passes, while 15.0 is parsed as floating
    // point and fails the whole profile.
    if (!element.raw().is_number_integer()) element.fail("expected a whole number");
    out.push_back(element.get<std::int64_t>());
  }
  return out;
}

// Consent types come from the service, so a failure names an entry by its position, not by its key.
std::map<std::string, ConsentEntry> consentMap(const engine::JsonReader& in) {
  const std::optional<engine::JsonReader> consents = in.optional<engine::JsonReader>("consents");
  if (!consents) return {};
  if (!consents->isObject()) consents->fail("expected an object");
  std::map<std::string, ConsentEntry> out;
  std::size_t index = 0;
  for (const auto& [type, value] : consents->raw().items()) {
    // The index counts in the order of items(), which nlohmann::json sorts by key: for "terms"
    // sent before "biometric", the path ending in [0] means "biometric".
    const engine::JsonReader entry(value, consents->path() + "[" + std::to_string(index++) + "]");
    // A null or text value keeps its key in the map with an empty entry, for which isAccepted and
    // isWithdrawn are both false. Only an object goes through fromJson, where a version that is no
    // text fails the profile.
    out.emplace(type, value.is_object() ? ConsentEntry::fromJson(entry) : ConsentEntry{});
  }
  return out;
}

std::optional<utils::UtcInstant> consentDate(const nlohmann::json& entry, std::string_view name) {
  return profile_json::dateTimeField(entry, name);
}

}  // namespace

ConsentEntry ConsentEntry::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  return ConsentEntry{
      .version = in.optionalOr<std::string>("version", ""),
      .acceptedAt = consentDate(in.raw(), "accepted_at"),
      .withdrawnAt = consentDate(in.raw(), "withdrawn_at"),
  };
}

BasicProfile BasicProfile::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  // The fallback replaces a missing or null key only; a sent "" is kept. An empty
  // "first_run_variant" therefore does not become kQuestionVariant, and shouldAskFirstRunOutcomes
  // is then false.
  const auto text = [&in](std::string_view name, std::string fallback = "") {
    return in.optionalOr<std::string>(name, std::move(fallback));
  };
  const auto flag = [&in](std::string_view name, bool fallback = false) {
    return in.optionalOr<bool>(name, fallback);
  };

  BasicProfile p;
  p.userId = text("user_id");
  p.name = text("name");
  p.email = text("email");
  p.avatarUrl = text("avatar_url");
  p.country = text("country");
  p.timezone = text("timezone");
  p.voicemailEnabled = flag("voicemail_enabled");
  p.callReminderEnabled = flag("call_reminder_enabled");
  p.reminderMinutesBefore = integerList(in, "reminder_minutes_before");
  p.customVoicemail = flag("custom_voicemail");
  p.voicemailGreetingUrl = text("voicemail_greeting_url");
  p.voiceRecognitionEnabled = flag("voice_recognition_enabled");
  p.customVoiceRecognition = flag("custom_voice_recognition");
  p.voicemailOnboardingCompleted = flag("voicemail_onboarding_completed");
  p.voiceRecognitionOnboardingCompleted = flag("voice_recognition_onboarding_completed");
  p.autoRecordingInboundEnabled = flag("auto_recording_inbound_enabled");
  p.autoRecordingOutboundEnabled = flag("auto_recording_outbound_enabled");
  // Kept optional so that a setting the service left out stays distinct from one it sent as false.
  p.webMeetingComputerAudio = in.optional<bool>("web_meeting_computer_audio");
  p.preferredCapabilities = profile_json::capabilitiesField(json);
  // Strict about the type but not the value: a number here fails the reading, an unknown id does
  // not.
  p.primaryCapability = VelmoraCapability::fromId(text("primary_capability"));
  p.firstRunOutcomesVersion = profile_json::intField(json, "first_run_outcomes_version");
  // The one flag that is on when its key is missing. Together with the default variant below, a
  // profile with neither key asks the first-run question.
  p.firstRunOutcomesEnabled = flag("first_run_outcomes_enabled", true);
  p.firstRunVariant = text("first_run_variant", std::string(kQuestionVariant));
  // The integration flags are stored as sent and not checked against each other: a sync flag can
  // be true while its account is not connected.
  p.googleConnected = flag("google_connected");
  p.googleEmail = text("google_email");
  p.syncGoogleCalendarToVelmora = flag("sync_google_calendar_to_velmora");
  p.syncVelmoraCalendarToGoogle = flag("sync_velmora_calendar_to_google");
  p.gmailReadEnabled = flag("gmail_read_enabled");
  p.gmailReadAvailable = flag("gmail_read_available");
  p.gmailSendEnabled = flag("gmail_send_enabled");
  p.syncGoogleTasksToVelmora = flag("sync_google_tasks_to_velmora");
  p.syncVelmoraToGoogleTasks = flag("sync_velmora_to_google_tasks");
  p.outlookConnected = flag("outlook_connected");
  p.outlookEmail = text("outlook_email");
  p.syncOutlookCalendarToVelmora = flag("sync_outlook_calendar_to_velmora");
  p.syncVelmoraCalendarToOutlook = flag("sync_velmora_calendar_to_outlook");
  p.outlookMailReadEnabled = flag("outlook_mail_read_enabled");
  p.outlookMailSendEnabled = flag("outlook_mail_send_enabled");
  p.syncTodoToVelmora = flag("sync_todo_to_velmora");
  p.syncVelmoraToTodo = flag("sync_velmora_to_todo");
  p.onenoteSaveConversationsEnabled = flag("onenote_save_conversations_enabled");
  p.onenoteReadEnabled = flag("onenote_read_enabled");
  p.notionConnected = flag("notion_connected");
  p.notionWorkspaceName = text("notion_workspace_name");
  p.notionSaveConversationsEnabled = flag("notion_save_conversations_enabled");
  p.notionReadEnabled = flag("notion_read_enabled");
  p.googleAuthInvalid = flag("google_auth_invalid");
  p.outlookAuthInvalid = flag("outlook_auth_invalid");
  p.notionAuthInvalid = flag("notion_auth_invalid");
  p.aiVoice = text("ai_voice", "Puck");
  p.aiModel = text("ai_model");
  p.muteAllNotifications = flag("mute_all_notifications");
  p.muteCallNotifications = flag("mute_call_notifications");
  p.muteSmsNotifications = flag("mute_sms_notifications");
  p.muteVoicemailNotifications = flag("mute_voicemail_notifications");
  p.muteReminderNotifications = flag("mute_reminder_notifications");
  p.muteAnalysisNotifications = flag("mute_analysis_notifications");
  p.muteSystemNotifications = flag("mute_system_notifications");
  p.quietHoursEnabled = flag("quiet_hours_enabled");
  p.quietHoursStart = text("quiet_hours_start");
  p.quietHoursEnd = text("quiet_hours_end");
  p.consents = consentMap(in);
  // A missing key is passed on as JSON null, because at() would throw the JSON library's own
  // exception for it instead of leaving the map to the helper.
  p.currentConsentVersions = profile_json::stringMapField(
      json.contains("current_consent_versions") ? json.at("current_consent_versions") : nlohmann::json());
  p.locale = profile_json::optionalStringField(json, "locale");
  // Read for their contract and not kept: only the sample URL must be a text.
  (void)in.optional<std::string>("voice_recognition_sample_url");
  return p;
}

bool BasicProfile::isConsentCurrent(std::string_view type) const {
  // The map compares with the plain string order, so find needs a std::string built from the view.
  const auto found = consents.find(std::string(type));
  if (found == consents.end() || found->second.version.empty() || found->second.isWithdrawn()) return false;
  // A version without a digit cannot be compared with the required one: it does not count as accepted.
  if (found->second.version.find_first_of("0123456789") == std::string::npos) return false;
  // When the service names no version for the type, nullopt goes to consentVersionSatisfies, which
  // then decides without one. The explicit optional gives both arms of the conditional a common
  // type; its view points into the map, which stays unchanged during the call.
  const auto required = currentConsentVersions.find(std::string(type));
  return consentVersionSatisfies(type, found->second.version,
                                 required == currentConsentVersions.end()
                                     ? std::nullopt
                                     : std::optional<std::string_view>(required->second));
}

bool BasicProfile::isConsentOutdated(std::string_view type) const {
  const auto found = consents.find(std::string(type));
  // isAccepted comes first so that a withdrawn consent, which is also not current, is not reported
  // as outdated. A stored version "garbage" is accepted but never current, so it is outdated.
  return found != consents.end() && found->second.isAccepted() && !isConsentCurrent(type);
}

bool BasicProfile::hasMandatoryConsents() const {
  // A required type without an entry fails like an outdated one, since isConsentCurrent is false
  // for both.
  for (std::string_view type : kRequiredConsentTypes) {
    if (!isConsentCurrent(type)) return false;
  }
  return true;
}

bool BasicProfile::hasBiometricConsent() const {
  const auto found = consents.find(std::string(kBiometricConsent));
  // Uses isAccepted rather than isConsentCurrent, so a newer required version does not turn this
  // false; isConsentOutdated can be true at the same time.
  return found != consents.end() && found->second.isAccepted();
}

std::string BasicProfile::consentVersionToRecord(std::string_view type) const {
  // Decided before the map is read, so a current version the service sends for this type has no
  // effect: with "21" in the map the result is still "18".
  if (type == kAgeConsent) return "18";
  const auto current = currentConsentVersions.find(std::string(type));
  // fromJson stores no empty versions, but the member is public and a profile filled by hand may
  // hold one; it then gets the fallback too.
  if (current != currentConsentVersions.end() && !current->second.empty()) return current->second;
  return std::string(kFallbackConsentVersion);
}

bool BasicProfile::shouldAskFirstRunOutcomes() const {
  // Takes no account of an earlier answer: this and hasRespondedToFirstRunOutcomes can both be
  // true.
  return firstRunOutcomesEnabled && firstRunVariant == kQuestionVariant;
}

bool BasicProfile::hasRespondedToFirstRunOutcomes() const {
  // Version 0 with one known capability counts as answered. Ids that name no capability were
  // dropped while reading, so a list of only those does not count.
  return firstRunOutcomesVersion > 0 || !preferredCapabilities.empty();
}

std::optional<i18n::Locale> BasicProfile::accountLocale() const {
  // A tag the application does not support gives nothing here but remains readable in locale.
  return profile_json::supportedLocaleForTag(locale);
}

}  // namespace velmora
