#pragma once

// BuildScreen: the Build tab. "/build" is the overview: the destination search pill in its header, and each
// workflow with its readiness (the chosen ones under "Your workflows", the others under "Other workflows");
// a row opens its workspace. "/build/<capability>" is that workflow's workspace: what it still lacks (the
// next-step card), the action that uses it once it is ready, and the screens that belong to it. An id that
// names no workflow shows the overview; "notes=1" on calling shows the call recording link first.
//
// Everything shown comes from the profile, readiness and receptionist providers; returning from a pushed
// setup or use screen checks readiness again. The use actions are disabled while a call or recording starts.

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::onboarding {

class BuildScreen : public Gtk::Box {
 public:
  BuildScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
              engine::ProviderContainer& container);

  std::optional<VelmoraCapability> capability() const { return capability_; }
  bool notesMode() const { return notes_; }
  bool starting() const { return starting_; }

 private:
  void render();
  void renderOverview(Gtk::Box& column);
  void renderWorkspace(Gtk::Box& column, VelmoraCapability capability);
  Gtk::Widget* notesLink(const BasicProfile* person);
  Gtk::Widget* checkingCard();
  void packNextStep(Gtk::Box& column, VelmoraCapability capability, std::optional<WorkflowStage> stage,
                    const engine::AsyncValue<WorkflowReadiness>& readiness);
  Gtk::Widget* workspaceLinks(VelmoraCapability capability, const BasicProfile* person,
                              bool manageReceptionists);
  void navigate(const std::string& route);
  engine::Task<void> use(VelmoraCapability capability, std::optional<std::string> route,
                         std::optional<std::string> service = std::nullopt);
  engine::Task<void> startAiCall();
  engine::Task<void> connectSms();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::optional<VelmoraCapability> capability_;
  bool notes_ = false;
  bool starting_ = false;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 16};
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
