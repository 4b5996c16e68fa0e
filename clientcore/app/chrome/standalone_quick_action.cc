/*
 * Chooses one starter by action and awaits it to its end, or falls back to a route push when that
 * starter is empty.
 */
#include "clientcore/app/chrome/standalone_quick_action.h"

#include "clientcore/core/navigation/routes.h"

namespace velmora::widgets {

engine::Task<void> startStandaloneQuickAction(engine::Router& router,
                                              const StandaloneQuickActionStarters& starters,
                                              StandaloneQuickAction action) {
  // Binds without a copy, so `starters` must stay alive until the coroutine has finished with it.
  const std::function<engine::Task<void>()>& starter =
      action == StandaloneQuickAction::recording ? starters.startMeetingRecorder : starters.callInternalAI;
  if (!starter) {
    router.push(routes::call);
    co_return;
  }
  engine::Task<void> started = starter();
  co_await std::move(started);
}

}  // namespace velmora::widgets
