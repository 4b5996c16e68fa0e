#include "engine/async/frame_scheduler.h"

#include <glib.h>

#include <exception>
#include <utility>
#include <vector>

#include "engine/async/idle.h"
#include "engine/async/latest_wins.h"
#include "engine/async/spawn.h"

namespace velmora::engine {
namespace {

class IdleFrameScheduler final : public FrameScheduler {
 public:
  void afterNextFrame(std::function<void()> callback) override {
    runWhenIdle(std::move(callback), G_PRIORITY_LOW);
  }
};

struct PostFrameState {
  std::shared_ptr<FrameScheduler> scheduler = std::make_shared<IdleFrameScheduler>();
  std::vector<std::function<void()>> pending;
  // Each request to a scheduler carries a ticket; a request of a replaced scheduler, or one already served,
  // does nothing when it arrives.
  LatestWins requests;
  bool requested = false;
};

PostFrameState& state() {
  static PostFrameState* shared = new PostFrameState();  // never destroyed: idles may arrive during exit
  return *shared;
}

void runPending(const LatestWins::Ticket& request);

void request() {
  auto& s = state();
  if (s.requested || s.pending.empty()) return;
  s.requested = true;
  auto scheduler = s.scheduler;
  scheduler->afterNextFrame([ticket = s.requests.begin()] { runPending(ticket); });
}

void runPending(const LatestWins::Ticket& request) {
  auto& s = state();
  if (!s.requested || !request.current()) return;
  s.requested = false;
  auto batch = std::move(s.pending);
  s.pending.clear();
  for (auto& callback : batch) detail::runReportingFailures("post-frame callback", callback);
}

}  // namespace

void setFrameScheduler(std::shared_ptr<FrameScheduler> scheduler) {
  auto& s = state();
  s.scheduler = scheduler ? std::move(scheduler) : std::make_shared<IdleFrameScheduler>();
  s.requested = false;
  s.requests.reset();  // the old scheduler's request, if it still comes, is ignored
  request();
}

void addPostFrameCallback(std::function<void()> callback) {
  state().pending.push_back(std::move(callback));
  request();
}

}  // namespace velmora::engine
