#pragma once

// LanguageChoiceNotifier (languageChoiceProvider): applies the user's choice of app language, for the whole
// process. The choice switches the app at once through the locale state, which stores it; then the account
// is given the same language (a profile update of its locale) and the profile reloaded. The copy goes on
// when the language page closes or is rebuilt in the new language meanwhile. A failed copy is logged and
// nothing else: the device keeps its choice. The state says whether a choice is being applied; a choice made
// meanwhile is ignored.
//
//   container.read(languageChoiceProvider.notifier()).choose(i18n::parseLocaleTag("de"));

#include <optional>
#include <string>

#include "clientcore/core/i18n/locale.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

class LanguageChoiceNotifier : public engine::Notifier<bool> {
 public:
  static constexpr std::string_view kLogName = "LanguageSettings";

  explicit LanguageChoiceNotifier(engine::Ref ref) : Notifier(std::move(ref), false) {}

  // Nothing follows the system's language. Ignored while another choice is applied.
  void choose(std::optional<i18n::Locale> locale);

 private:
  engine::Task<void> copyToAccount(std::string tag);
};

inline const engine::NotifierProvider<LanguageChoiceNotifier> languageChoiceProvider{
    "languageChoiceProvider"};

}  // namespace velmora::settings
