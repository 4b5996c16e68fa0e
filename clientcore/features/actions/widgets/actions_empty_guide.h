#pragma once

// The first-use guide of the actions lists: what fills them, and the three workflows that do in `order`
// (without an order yet, the title and the text alone). A row's tap starts its workflow.

#include <gtkmm/widget.h>

#include <array>
#include <functional>
#include <optional>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::actions {

Gtk::Widget* makeActionsEmptyGuide(const AppLocalizations& t,
                                   const std::optional<std::array<VelmoraCapability, 3>>& order,
                                   std::function<void(VelmoraCapability capability)> start);

}  // namespace velmora::actions
