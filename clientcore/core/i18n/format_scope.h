#pragma once

// FormatScope: what a screen tells the formatting helpers about itself, the stand-in for the UI context of
// the toolkit: the locale of its localisation scope (absent outside one), the desktop's setting to always
// use the 24-hour clock, and its message catalog. The screen owns the catalog; the scope only points at it
// for the duration of a call.

#include <optional>

#include "clientcore/core/i18n/locale.h"

namespace velmora {
class AppLocalizations;
}

namespace velmora::i18n {

struct FormatScope {
  std::optional<Locale> locale;
  bool use24h = false;
  const AppLocalizations* catalog = nullptr;
};

}  // namespace velmora::i18n
