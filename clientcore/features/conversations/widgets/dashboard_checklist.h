#pragma once

// The feed's first-run checklist, shown while there is no conversation yet: "No conversations yet" with a way
// to the Build tab, then the steps of setting up the assistant (a plan, a number of one's own, the dial-in
// number saved to contacts, a first call), each done or a way to where it is done.

#include <gtkmm/widget.h>

#include <memory>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::conversations {

struct ChecklistContext {
  std::shared_ptr<const AppLocalizations> texts;
  engine::Ref& ref;
  engine::ProviderContainer& container;
  engine::Router& router;
  // Where a message shows and the softphone's call starts from.
  Gtk::Widget& host;
};

Gtk::Widget* dashboardChecklist(const ChecklistContext& context);

}  // namespace velmora::conversations
