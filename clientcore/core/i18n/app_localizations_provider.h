#pragma once

// appLocalizationsProvider: the catalog of the effective locale for code without a screen (desktop
// notifications, the call engine's caller names, the tray menu). Recomputed whenever the locale state
// changes; the catalog is immutable and shared by every reader.

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "engine/state/provider.h"

namespace velmora::i18n {

inline const engine::Provider<std::shared_ptr<const AppLocalizations>> appLocalizationsProvider{
    "appLocalizationsProvider", [](engine::Ref& ref) -> std::shared_ptr<const AppLocalizations> {
      return lookupAppLocalizations(ref.watch(effectiveLocaleProvider));
    }};

// The catalog screens read: that of the screen locale (en-XA on a pseudo-locale desktop).
inline const engine::Provider<std::shared_ptr<const AppLocalizations>> screenLocalizationsProvider{
    "screenLocalizationsProvider", [](engine::Ref& ref) -> std::shared_ptr<const AppLocalizations> {
      return lookupAppLocalizations(ref.watch(screenLocaleProvider));
    }};

}  // namespace velmora::i18n
