#pragma once

// The rules of the settings pages without a widget: the one-line status of each feature row of the settings
// hub, the language names the hub and the language page show, which account language the hub offers, and
// how a refused account deletion is answered.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/app_locale_state.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

// "On" / "Off" of the voicemail and the reminder calls.
std::string voicemailStatus(const AppLocalizations& texts, const BasicProfile& profile);
std::string remindersStatus(const AppLocalizations& texts, const BasicProfile& profile);
// "Off"; "Needs a voice sample" while on without a sample of the user's voice; else "On".
std::string voiceRecognitionStatus(const AppLocalizations& texts, const BasicProfile& profile);
// "All calls", "Incoming calls", "Outgoing calls" or "Off" after the two automatic recording switches.
std::string recordingStatus(const AppLocalizations& texts, const BasicProfile& profile);
// "Connect Google account", or "Google · " and the connected address.
std::string integrationsStatus(const AppLocalizations& texts, const BasicProfile& profile);
// The AI voice row's subtitle without the model catalogue: the stored voice, nothing when it is empty.
std::optional<std::string> aiSelectionSubtitle(const BasicProfile& profile);

// The languages the user can choose, each with its name in itself and in English ("Deutsch", "German").
using LanguageNames = i18n::LanguageNames;
std::span<const LanguageNames> languageNames();
// The native name of a language tag, the tag itself for one the table lacks.
std::string nativeLanguageName(std::string_view tag);
// The English name, nothing when the table lacks it or it equals the native name.
std::optional<std::string> englishLanguageName(std::string_view tag);

// The language the screens speak, as one of the selectable languages: the forced locale, else the chosen
// one, else the device's, matched onto the list.
i18n::Locale uiLanguage(const i18n::AppLocaleState& state);
// The language "System default" stands for: the forced locale, else the device's, onto the list.
i18n::Locale systemLanguage(const i18n::AppLocaleState& state);
// The tag the language page sends to the account for a choice (nothing: follow the system), given the
// state after the choice was applied: the chosen language, or the language the screens now speak.
std::string accountTagForChoice(const std::optional<i18n::Locale>& choice,
                                const i18n::AppLocaleState& applied);

// "Not set" without an account language, else its native name.
std::string accountLanguageSubtitle(const AppLocalizations& texts, const BasicProfile& profile);
// The hub offers "Use <UI language>" when the account has no language or another one (by tag: "pt-BR" and
// "pt" differ).
bool offersAccountLanguage(const BasicProfile& profile, const i18n::Locale& ui);

// How the hub answers a deletion the service refused (AccountDeletionBlockedError's code).
enum class DeletionBlockedAnswer {
  cancelSubscriptionFirst,  // "active_subscription": a notice, nothing else
  confirmCreditLoss,        // "credits_remaining": ask, then delete acknowledging the loss
  reportError,              // any other code: the error notification
};
DeletionBlockedAnswer deletionBlockedAnswer(std::string_view code);

}  // namespace velmora::settings
