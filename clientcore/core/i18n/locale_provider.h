#pragma once

// The application's language in the provider container. localeProvider holds the one LocaleNotifier of the
// process (its state is the AppLocaleState); effectiveLocaleProvider and screenLocaleProvider follow it and
// are what code and screens watch. The notifier's preferences and outside sources come from
// localeDependenciesProvider, which the start-up code overrides with the platform's preferences (its
// default has none and reads this process's screenshot override and languages).
//
//   const Locale& locale = ref.watch(effectiveLocaleProvider);
//   ref.read(localeProvider.notifier()).setUserLocale(parseLocaleTag("de"));

#include <memory>

#include "clientcore/core/i18n/app_locale_state.h"
#include "clientcore/core/i18n/locale_controller.h"
#include "engine/async/subscription.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider.h"

namespace velmora::i18n {

struct LocaleDependencies {
  std::shared_ptr<engine::platform::Preferences> preferences;  // may be null: nothing is stored
  LocaleSources sources;
};

inline const engine::Provider<std::shared_ptr<const LocaleDependencies>> localeDependenciesProvider{
    "localeDependenciesProvider", [](engine::Ref&) {
      return std::make_shared<const LocaleDependencies>(
          LocaleDependencies{nullptr, LocaleSources::forProcess()});
    }};

// The notifier of the application's language: a LocaleController inside the container. It loads the stored
// choice when it is made; its operations forward to the controller, and every state the controller
// assigns becomes the provider's state. It keeps the dependencies it was made with for its whole life.
class LocaleNotifier : public engine::Notifier<AppLocaleState> {
 public:
  explicit LocaleNotifier(engine::Ref ref);

  void setUserLocale(const std::optional<Locale>& choice) { controller_->setUserLocale(choice); }
  void mirrorDeviceLocale(const Locale& deviceFirst) { controller_->mirrorDeviceLocale(deviceFirst); }

 private:
  LocaleNotifier(engine::Ref ref, std::shared_ptr<const LocaleDependencies> dependencies);

  std::shared_ptr<const LocaleDependencies> dependencies_;
  std::unique_ptr<LocaleController> controller_;
  engine::Subscription changes_;
};

inline const engine::NotifierProvider<LocaleNotifier> localeProvider{"localeProvider"};

// The effective locale: forced, else chosen, else the device's resolved onto the 14 selectable languages.
inline const engine::Provider<Locale> effectiveLocaleProvider{
    "effectiveLocaleProvider", [](engine::Ref& ref) { return ref.watch(localeProvider).effective(); }};

// The locale screens are shown in (en-XA and plain Chinese included while following the device).
inline const engine::Provider<Locale> screenLocaleProvider{
    "screenLocaleProvider", [](engine::Ref& ref) { return ref.watch(localeProvider).screen(); }};

}  // namespace velmora::i18n
