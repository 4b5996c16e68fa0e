#pragma once

// The view side of workflow readiness and of the meeting recorder's start.
//
//   WorkflowNextStepView   what a capability lacks at its stage: the title (as a card), the body, the action
//                          button (the setup screen, a new check, or the workflow itself) and the setup steps
//   checkWorkflowReady     checks readiness again before a workflow starts: true when it may start now;
//                          otherwise the next-step sheet opens (left open for the meeting recorder) and the
//                          answer is false; a failed check shows "Couldn't check your setup. Try again."
//   startMeetingRecorder   the quick actions' and the workspace's start of the meeting recorder: the checks
//                          of RecorderLaunch with the readiness check, the recording consent gate and the
//                          call engine of meetingRecordingStarterProvider; a failed start shows "Couldn't
//                          start the recording. Try again."
//
// `from` is the widget the snackbars and the sheet are shown from; it must outlive the call (the window's
// scaffold, or a screen that owns the call's task).

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

struct WorkflowNextStepOptions {
  VelmoraCapability capability;
  WorkflowStage stage;
  std::optional<WorkflowReadiness> readiness;  // none when the check failed
  bool failed = false;
  bool sheet = false;
  // The button: a setup route to open, or nothing for a new check (checking, unavailable) and for ready.
  std::function<void(std::optional<std::string> route)> onAction;
};

class WorkflowNextStepView : public Gtk::Box {
 public:
  WorkflowNextStepView(const AppLocalizations& texts, WorkflowNextStepOptions options);
};

engine::Task<bool> checkWorkflowReady(engine::ProviderContainer& container, engine::Router& router,
                                      Gtk::Widget& from, VelmoraCapability capability,
                                      std::optional<std::string> service = std::nullopt);

engine::Task<void> startMeetingRecorder(engine::ProviderContainer& container, engine::Router& router,
                                        Gtk::Widget& from, bool computerAudio = false);

}  // namespace velmora::onboarding
