// The one-shot result of a pushed page or a dialog, seen from the waiting side.

#include "engine/router/result_slot.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// How the wait of one pusher ended.
struct Waiting {
  // Keeps this value until the coroutine finishes, which lets a test see that the wait has not
  // ended yet.
  std::string how = "waiting";
};

// Writes through out when the wait ends, so the Waiting must live until then; the slot is kept by
// the coroutine's own shared pointer.
Task<void> waitFor(std::shared_ptr<ResultSlot> slot, Waiting& out) {
  try {
    // A value of another type arrives as nullopt, not as an error: a std::any holding the string
    // "7" ends as "no result", while one holding the int 7 ends as "result 7".
    std::optional<int> result = co_await awaitResult<int>(std::move(slot));
    out.how = result ? "result " + std::to_string(*result) : "no result";
  } catch (const CancelledError&) {
    out.how = "cancelled";
  }
}

TEST(ResultSlotWait, CompletesFromTheMainLoopOrEndsWhenTheWaitingChainIsCancelled) {
  struct Case {
    const char* name;
    bool cancelFirst;
    std::any value;
    const char* ended;
  };
  const Case cases[] = {
      {"completed with a result", false, std::any(7), "result 7"},
      {"completed with something else", false, std::any(std::string("7")), "no result"},
      {"cancelled before the page answered", true, std::any(7), "cancelled"},
  };
  for (const Case& c : cases) {
    auto slot = std::make_shared<ResultSlot>();
    CancelToken stop;
    AliveToken pusher;
    Waiting waiting;
    spawn(waitFor(slot, waiting), pusher, c.name, stop);
    // The cancel comes before complete with no turn of the main loop between them, so in the third
    // case a value is already there and the wait must still end as cancelled.
    if (c.cancelFirst) stop.cancel();
    slot->complete(c.value);
    EXPECT_EQ(waiting.how, "waiting") << c.name << ": resumed inside the router call";
    drainMainLoop();
    EXPECT_EQ(waiting.how, c.ended) << c.name;
  }
}

}  // namespace
}  // namespace velmora::engine
