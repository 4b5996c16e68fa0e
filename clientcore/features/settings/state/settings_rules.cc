/*
 * Turns profile and locale state into the texts and choices the settings pages need, as functions
 * that keep no state of their own. The status functions pick a localized line from profile flags.
 * The language functions settle which locale counts, match it onto the supported list where
 * needed, and look its names up by tag.
 */
#include "clientcore/features/settings/state/settings_rules.h"

#include <algorithm>
#include <array>

#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::settings {

namespace {

const LanguageNames* findNames(std::string_view tag) { return i18n::supportedLanguageNamesOf(tag); }

std::string onOff(const AppLocalizations& texts, bool on) {
  return on ? texts.settingsStatusEnabled() : texts.settingsStatusOff();
}

}  // namespace

std::string voicemailStatus(const AppLocalizations& texts, const BasicProfile& profile) {
  return onOff(texts, profile.voicemailEnabled);
}

std::string remindersStatus(const AppLocalizations& texts, const BasicProfile& profile) {
  return onOff(texts, profile.callReminderEnabled);
}

std::string voiceRecognitionStatus(const AppLocalizations& texts, const BasicProfile& profile) {
  if (!profile.voiceRecognitionEnabled) return texts.settingsStatusOff();
  // Reached only while recognition is on, so a missing sample is not mentioned to a user who has
  // switched the feature off.
  if (!profile.customVoiceRecognition) return texts.settingsSubtitleVoiceRecognitionNeedsSample();
  return texts.settingsStatusEnabled();
}

std::string recordingStatus(const AppLocalizations& texts, const BasicProfile& profile) {
  const bool inbound = profile.autoRecordingInboundEnabled;
  const bool outbound = profile.autoRecordingOutboundEnabled;
  // Both directions are tested first, since either single test below would also match and name
  // just half of the calls.
  if (inbound && outbound) return texts.settingsSubtitleRecordingAll();
  if (inbound) return texts.conversationTypeInboundCalls();
  if (outbound) return texts.conversationTypeOutboundCalls();
  return texts.settingsStatusOff();
}

std::string integrationsStatus(const AppLocalizations& texts, const BasicProfile& profile) {
  if (!profile.googleConnected) return texts.settingsSubtitleConnectGoogle();
  return texts.settingsSubtitleGoogleConnected(profile.googleEmail);
}

std::optional<std::string> aiSelectionSubtitle(const BasicProfile& profile) {
  if (profile.aiVoice.empty()) return std::nullopt;
  return profile.aiVoice;
}

std::span<const LanguageNames> languageNames() { return i18n::supportedLanguageNames(); }

std::string nativeLanguageName(std::string_view tag) {
  const LanguageNames* names = findNames(tag);
  // The result is a new string, so it does not depend on the lifetime of `tag`.
  return std::string(names ? names->native : tag);
}

std::optional<std::string> englishLanguageName(std::string_view tag) {
  const LanguageNames* names = findNames(tag);
  if (!names || names->english == names->native) return std::nullopt;
  return std::string(names->english);
}

i18n::Locale uiLanguage(const i18n::AppLocaleState& state) {
  return i18n::nearestSupportedLocale(state.effective());
}

i18n::Locale systemLanguage(const i18n::AppLocaleState& state) {
  // The user's own choice is left out on purpose: with German chosen on a French device and
  // nothing forced, uiLanguage gives German and this gives French, provided both are supported.
  return i18n::nearestSupportedLocale(state.forced ? *state.forced : state.deviceLocale);
}

std::string accountTagForChoice(const std::optional<i18n::Locale>& choice,
                                const i18n::AppLocaleState& applied) {
  // A forced locale outranks the choice, so the account gets the language actually on screen: with
  // "fr" forced and "de" chosen, the tag is that of the supported match for "fr". An unforced
  // choice is sent with its own tag, not matched onto the list. With neither, `applied` must
  // already lack the old choice, or the old language would be sent.
  if (applied.forced) return i18n::nearestSupportedLocale(*applied.forced).tag();
  if (choice) return choice->tag();
  return uiLanguage(applied).tag();
}

std::string accountLanguageSubtitle(const AppLocalizations& texts, const BasicProfile& profile) {
  if (!profile.locale || profile.locale->empty()) return texts.settingsSubtitleAccountLanguageNotSet();
  const std::optional<i18n::Locale> locale = profile.accountLocale();
  // When accountLocale() yields nothing, the stored text itself is looked up, and it is shown as
  // it stands if the table lacks it.
  return nativeLanguageName(locale ? locale->tag() : *profile.locale);
}

bool offersAccountLanguage(const BasicProfile& profile, const i18n::Locale& ui) {
  if (!profile.locale || profile.locale->empty()) return true;
  const std::optional<i18n::Locale> account = profile.accountLocale();
  // A stored language that yields no locale counts as a different one, so the offer stays. The
  // empty case is tested first because tag() needs a value.
  return !account || account->tag() != ui.tag();
}

// Codes are compared exactly, including case; an empty code also ends in reportError.
DeletionBlockedAnswer deletionBlockedAnswer(std::string_view code) {
  if (code == "active_subscription") return DeletionBlockedAnswer::cancelSubscriptionFirst;
  if (code == "credits_remaining") return DeletionBlockedAnswer::confirmCreditLoss;
  return DeletionBlockedAnswer::reportError;
}

}  // namespace velmora::settings
