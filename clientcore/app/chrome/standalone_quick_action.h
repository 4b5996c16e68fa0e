#pragma once

// startStandaloneQuickAction: the two quick actions that start something live, a talk with the AI and a
// meeting recording, as the quick-actions button runs them. Each goes to its starter: the softphone's call to
// the AI and the meeting recorder, which bring their own checks (readiness, consent, microphone) and report
// their own failures. Until the softphone installs its starters, both open the call page ("/call"), the page
// that the softphone's call screen covers: nothing is dialled from here.

#include <functional>

#include "engine/async/task.h"
#include "engine/router/router.h"

namespace velmora::widgets {

enum class StandaloneQuickAction { recording, liveTalk };

struct StandaloneQuickActionStarters {
  // An outgoing call to the AI (the destination "ai", no caller id).
  std::function<engine::Task<void>()> callInternalAI;
  // The meeting recorder's start (single-flight on its side).
  std::function<engine::Task<void>()> startMeetingRecorder;
};

// Runs `action` with its starter; without one, pushes the call page on `router`. Failures of a starter
// propagate to the caller.
engine::Task<void> startStandaloneQuickAction(engine::Router& router,
                                              const StandaloneQuickActionStarters& starters,
                                              StandaloneQuickAction action);

}  // namespace velmora::widgets
