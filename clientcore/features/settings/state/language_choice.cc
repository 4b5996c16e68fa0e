/*
 * Switches the app's language at once, then copies it to the account in a spawned task. The
 * notifier's bool state is the gate between the two halves: choose() raises it, and
 * copyToAccount() lowers it on success and failure alike.
 */
#include "clientcore/features/settings/state/language_choice.h"

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/settings/state/settings_rules.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::settings {

void LanguageChoiceNotifier::choose(std::optional<i18n::Locale> locale) {
  if (!mounted() || state()) return;
  setState(true);
  ref().read(i18n::localeProvider.notifier()).setUserLocale(locale);
  // The locale state is read after setUserLocale, because the tag must come from the state with
  // this choice applied; for an empty choice that is the language the screens now speak.
  const std::string tag = accountTagForChoice(locale, ref().read(i18n::localeProvider));
  engine::spawn(copyToAccount(tag), alive(), "account language");
}

engine::Task<void> LanguageChoiceNotifier::copyToAccount(std::string tag) {
  std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> update = api->updateProfile(ProfileUpdate{.locale = tag});
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(update));
  if (sent.failed()) {
    // An exception not derived from std::exception keeps the text "unknown".
    std::string message = "unknown";
    try {
      std::rethrow_exception(sent.error());
    } catch (const std::exception& error) {
      message = error.what();
    } catch (...) {
    }
    devLog("Failed to sync locale to server", kLogName,
           {.level = LogLevel::warn, .payload = LogPayload{{"error", message}}});
  } else {
    ref().invalidate(profileProvider);
  }
  setState(false);
}

}  // namespace velmora::settings
