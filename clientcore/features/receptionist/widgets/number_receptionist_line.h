#pragma once

// ReceptionistNumberLine: the line under a rented number that says whether an AI receptionist answers it:
// checking, on or off (with Manage), none (with Set up, which opens the templates for this number), or a
// failed check with Retry. It follows the receptionist of the number as the service reports it.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/views/number_receptionist_line.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

class ReceptionistNumberLine : public Gtk::Box {
 public:
  ReceptionistNumberLine(engine::ProviderContainer& container, engine::Router& router,
                         std::shared_ptr<const AppLocalizations> texts, std::string number);

 private:
  void show(const engine::AsyncValue<std::optional<InboundAgent>>& value);

  engine::ProviderContainer& container_;
  engine::Router& router_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::string number_;
  engine::Ref ref_;
};

// The line as the numbers page asks for it (numberReceptionistLineProvider).
widgets::NumberReceptionistLineFactory numberReceptionistLineFactory();

}  // namespace velmora::receptionist
