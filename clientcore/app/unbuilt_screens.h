#pragma once

// The screens the route table names that no feature builds yet. Each shows its placeholder page, titled with
// the catalog text the screen itself will carry as its title, and a short note that it is not available yet;
// this list is what tells those apart from a screen whose feature forgot to register it (the route table's
// test holds the two in step). A feature that builds one of them registers it and takes it off the list.

#include <span>
#include <string>

#include "clientcore/core/navigation/screen_key.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

struct UnbuiltScreen {
  ScreenKey key;
  // The screen's title in a catalog.
  const std::string& (AppLocalizations::*title)() const;
  // One of the four tab roots, which have no way back.
  bool tabRoot = false;
};

std::span<const UnbuiltScreen> unbuiltScreens();
// The entry of `key`; null when the screen is not on the list.
const UnbuiltScreen* findUnbuiltScreen(ScreenKey key);

}  // namespace velmora
