#pragma once

// WorkflowReturnBanner: the way back to a workflow after its setup. While the signed-in user has a
// remembered capability (workflowSetupReturnProvider, set when a next-step action opened a setup screen) and
// the location is under "/profile", it shows "Continue <capability> setup", which refreshes the readiness,
// the registered numbers and the subscriptions, goes to the capability's build page in place of this one and
// forgets the capability, and a close button that only forgets it. Elsewhere, and with nothing remembered,
// it takes no room.

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::onboarding {

class WorkflowReturnBanner : public Gtk::Box {
 public:
  WorkflowReturnBanner(engine::ProviderContainer& container, engine::Router& router,
                       std::shared_ptr<const AppLocalizations> texts);

  // The capability the banner offers now; nothing while it is hidden.
  std::optional<VelmoraCapability> offered() const { return offered_; }

 private:
  void followUser();
  void render();
  void continueSetup();
  void dismiss();

  engine::ProviderContainer& container_;
  engine::Router& router_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  std::string userId_;
  bool followed_ = false;
  std::optional<VelmoraCapability> remembered_;
  std::optional<VelmoraCapability> offered_;
  engine::Subscription memory_;
  engine::Subscription locations_;
};

}  // namespace velmora::onboarding
