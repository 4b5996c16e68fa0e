#pragma once

// AppLocaleState: the application's language as the locale state holds it: the fixed locale (the user's
// choice, a language mirrored from the device, or a forced one), absent while the application follows the
// device; the flag that it came from an explicit choice or a forced screenshot locale; and the forced
// screenshot locale of this run, which wins over everything. An immutable value, replaced whole on change.

#include <optional>

#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

struct AppLocaleState {
  std::optional<Locale> locale;
  bool explicitlySet = false;
  std::optional<Locale> forced;

  bool followsDevice() const { return !locale; }

  // The forced locale, else the fixed locale, else the given device locale.
  const Locale& effective(const Locale& deviceLocale) const {
    if (forced) return *forced;
    if (locale) return *locale;
    return deviceLocale;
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
