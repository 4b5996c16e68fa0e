#pragma once

// NumberAssignment: the number for a receptionist that has none, as the editor's enable card asks for it.
// The account's readiness is read anew; without room for a number the user is sent to the plan tab, without
// a number to choosing one, and it is read again after each detour. Then the ready numbers that no other
// receptionist answers are offered in a sheet. A failed read is shown over `host` and chooses nothing; so
// does an account whose every number is taken (which says so).
//
//   engine::Task<std::optional<std::string>> choosing = assignment_.choose(agentId);

#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::receptionist {

class NumberAssignment {
 public:
  NumberAssignment(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   engine::Router& router, Gtk::Widget& host);

  // The number chosen for the receptionist `agentId`; nothing when none was.
  engine::Task<std::optional<std::string>> choose(std::string agentId);

 private:
  // The readiness snapshot fetched anew; nothing when it failed (the failure is shown).
  engine::Task<std::optional<onboarding::WorkflowReadiness>> freshReadiness();
  // The setup page at `location`, awaited until the user comes back.
  engine::Task<void> openWorkflowSetup(std::string location);
  // The readiness once the account has room for a number and a number; nothing when it still has not.
  engine::Task<std::optional<onboarding::WorkflowReadiness>> readyAccount();
  engine::Task<std::optional<std::string>> pick(std::vector<std::string> candidates);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Router& router_;
  Gtk::Widget& host_;
};

}  // namespace velmora::receptionist
