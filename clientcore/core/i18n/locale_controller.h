#pragma once

// LocaleController: the rules of the application's language (AppLocaleState), without the provider
// container; LocaleNotifier (locale_provider.h) puts it into the container. It loads the stored choice at
// start, takes the user's choice from the language settings, follows changes of the desktop's languages,
// keeps the choice in the preferences and, after every change, makes the effective locale the default
// formatting locale and reports it on the native locale channel. A forced screenshot locale (environment or
// process argument) wins for the whole run: user choices are then ignored.
//
// The notifier does not own the preferences; they outlive it (the platform services registry holds them).
// Every assignment of a state notifies the listeners, even when the value did not change.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_locale_state.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"

namespace velmora::engine::platform {
class Preferences;
}

namespace velmora::i18n {

inline constexpr char kAppLocaleKey[] = "app_locale";
inline constexpr char kAppLocaleExplicitKey[] = "app_locale_explicitly_set";
inline constexpr char kScreenshotLocaleOverrideKey[] = "screenshot_locale_override";

// A "setAppLocale" call of the native locale channel. No native side answers it on this desktop; the
// channel is kept so that the calls are observable and a handler can be added without touching the state.
struct AppLocaleChannelCall {
  std::string locale;
  bool followSystem = false;
  bool clearAppLanguage = false;

  friend bool operator==(const AppLocaleChannelCall&, const AppLocaleChannelCall&) = default;
};

// Where the notifier reads the outside world. Each member may be left empty: no forced locale, an empty
// device list, no native channel.
struct LocaleSources {
  std::optional<Locale> forcedLocale;                  // screenshotLocaleOverride() at start
  std::function<std::vector<Locale>()> deviceLocales;  // the desktop's preferred locales, read at each use
  std::function<void(const AppLocaleChannelCall&)> channel;  // the native "setAppLocale" call

  // The sources of this process: its screenshot override, its environment's languages, no channel.
  static LocaleSources forProcess();
};

class LocaleController {
 public:
  // preferences may be null when they could not be opened; the notifier then keeps its initial state.
  LocaleController(engine::platform::Preferences* preferences, LocaleSources sources);
  LocaleController(const LocaleController&) = delete;
  LocaleController& operator=(const LocaleController&) = delete;

  const AppLocaleState& state() const { return state_; }

  // The locale the application speaks: forced, else fixed, else the device's list resolved onto the 14
  // selectable languages. The catalog of code without a screen and every formatting default follow it.
  const Locale& effectiveLocale() const { return state_.effective(); }

  // The locale screens are shown in: the same, except that while following the device the device list is
  // resolved against all 16 catalog locales, so a device set to en-XA (or to plain Chinese) shows that
  // catalog.
  const Locale& screenLocale() const { return state_.screen(); }

  engine::Subscription listen(std::function<void(const AppLocaleState&)> listener);

  // The start-up load: the forced locale, else the preference "screenshot_locale_override", else the stored
  // "app_locale" and its flag. Runs once, when the holder is first created.
  void load();

  // The user's choice on the language screen; nothing means "follow the device". Ignored while a forced
  // locale is in force.
  void setUserLocale(const std::optional<Locale>& choice);

  // The first entry of the desktop's new language list. A fixed locale follows the device's first
  // language; while following the device the state is re-assigned so that watchers recompute.
  void mirrorDeviceLocale(const Locale& deviceFirst);

 private:
  void resolveDevice(AppLocaleState& state) const;
  // next with the device's current list resolved into it, made the state and announced.
  void assign(AppLocaleState next);
  void applySideEffects(bool clearAppLanguage = false);

  engine::platform::Preferences* preferences_;
  LocaleSources sources_;
  AppLocaleState state_;
  engine::Broadcast<AppLocaleState> changes_;
};

}  // namespace velmora::i18n
