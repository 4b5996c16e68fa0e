#pragma once

// FirstRunStartScreen: the last page of the first run ("/onboarding/start?capability=<id>"): the workflow
// the user chose to start with, and "Set up now" (its Build workspace) or "Set up later" (the Build
// overview). Either marks the first run completed on the service and then on this device; a failed save
// keeps the page with both buttons and says so.

#include <memory>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

class FirstRunStartScreen : public widgets::ConsentPage {
 public:
  FirstRunStartScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                      engine::ProviderContainer& container);

  VelmoraCapability capability() const { return capability_; }
  bool finishing() const { return finishing_; }

 private:
  engine::Task<void> finish(bool now);
  void updateControls();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  VelmoraCapability capability_ = VelmoraCapability::calling;
  bool finishing_ = false;
  widgets::BusyButton* now_ = nullptr;
  widgets::BusyButton* later_ = nullptr;
  Gtk::Widget* back_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
