#pragma once

// The app's own softphone dials a number: the one call path of the phone tab's lists and of every other place
// that offers to call a number. The desktop has no program that takes a tel: link, so a number is never
// handed to another program. Without a number, or (needsCallerId) without a caller id the user may call from,
// the user is told why at `from`; without a softphone on this desktop it is logged.

#include <gtkmm/widget.h>

#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {

void callWithSoftphone(Gtk::Widget& from, engine::ProviderContainer& container, const AppLocalizations& texts,
                       const std::string& number, bool needsCallerId = true);

}  // namespace velmora::widgets
