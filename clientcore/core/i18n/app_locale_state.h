#pragma once

// AppLocaleState: the application's language as the locale state holds it: the fixed locale (the user's
// choice, a language mirrored from the device, or a forced one), absent while the application follows the
// device; the flag that it came from an explicit choice or a forced screenshot locale; the forced screenshot
// locale of this run, which wins over everything; and the device's language list as resolved when the state
// was made, onto the 14 selectable languages and onto the 16 catalog locales. Carrying the resolution makes
// a change of the device's languages a change of the state, so everything that watches it recomputes. An
// immutable value, replaced whole on change.

#include <optional>

#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

struct AppLocaleState {
  std::optional<Locale> locale;
  bool explicitlySet = false;
  std::optional<Locale> forced;
  Locale deviceLocale{"en", std::nullopt, std::nullopt};
  Locale deviceScreenLocale{"en", std::nullopt, std::nullopt};

  bool followsDevice() const { return !locale; }

  // The locale the application speaks: the forced locale, else the fixed locale, else the device's.
  const Locale& effective() const {
    if (forced) return *forced;
    if (locale) return *locale;
    return deviceLocale;
  }

  // The locale screens are shown in: the same, except that while following the device it may be en-XA or
  // plain Chinese, which the selectable list does not have.
  const Locale& screen() const {
    if (forced) return *forced;
    if (locale) return *locale;
    return deviceScreenLocale;
  }

  // The same state with another fixed locale.
  AppLocaleState copyWith(std::optional<Locale> newLocale) const {
    AppLocaleState next = *this;
    next.locale = std::move(newLocale);
    return next;
  }

  AppLocaleState withExplicit(bool value) const {
    AppLocaleState next = *this;
    next.explicitlySet = value;
    return next;
  }

  friend bool operator==(const AppLocaleState&, const AppLocaleState&) = default;
};

}  // namespace velmora::i18n
