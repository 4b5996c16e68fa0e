#pragma once

// The starts of the two live workflows that screens outside their own features offer (the first-use guide
// of the actions list): a talk with the AI through the softphone and a meeting recording. The start-up
// wiring gives the softphone's and the meeting recorder's own starters, which bring their checks and report
// their own failures; without them a start does nothing and says so in the log.

#include <functional>

#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider.h"

namespace Gtk {
class Widget;
}

namespace velmora::actions {

struct WorkflowStarters {
  std::function<engine::Task<void>()> callInternalAI;
  // `host` is the widget the recorder's questions stand over.
  std::function<engine::Task<void>(engine::Router& router, Gtk::Widget& host)> startMeetingRecorder;
};

inline const engine::Provider<WorkflowStarters> workflowStartersProvider{
    "workflowStartersProvider", [](engine::Ref&) { return WorkflowStarters{}; }};

}  // namespace velmora::actions
