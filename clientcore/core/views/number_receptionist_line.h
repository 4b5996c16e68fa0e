#pragma once

// The AI receptionist line under a rented number on the numbers page: the receptionist feature draws it
// (whether the number has a receptionist, and the way to set one up or manage it), the profile feature
// places it. The start-up wiring gives the feature's factory; without it no line is shown.

#include <functional>
#include <memory>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace Gtk {
class Widget;
}

namespace velmora::widgets {

// A new managed line for the raw `number`, or null.
using NumberReceptionistLineFactory =
    std::function<Gtk::Widget*(engine::ProviderContainer& container, engine::Router& router,
                               std::shared_ptr<const AppLocalizations> texts, const std::string& number)>;

inline const engine::Provider<NumberReceptionistLineFactory> numberReceptionistLineProvider{
    "numberReceptionistLineProvider", [](engine::Ref&) { return NumberReceptionistLineFactory{}; }};

}  // namespace velmora::widgets
