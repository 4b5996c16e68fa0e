// CoalescedIdle on the real main loop: many requests before an idle make one call, later requests another;
// a cancel, or the owner's end, drops the queued call; a request from inside the call waits for the next
// idle; a throwing call is reported.
#include "engine/async/coalesced_idle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// An owner of a render that is asked for again and again, as a view is. Its renders are counted outside
// it, so that a call after its end would show.
struct View {
  explicit View(int& counted) : renders(counted) {}
  int& renders;
  std::function<void(View&)> onRender;
  CoalescedIdle render{[this] {
    ++renders;
    // A copy: the case's reaction may destroy this view.
    if (const std::function<void(View&)> react = onRender) react(*this);
  }};
};

TEST(CoalescedIdle, ManyRequestsCostOneCallAndNothingRunsAfterTheOwnerWent) {
  struct Case {
    const char* what;
    // Acts on the view (possibly destroying it, `view` reset) before and between turns of the main loop.
    std::vector<std::function<void(std::unique_ptr<View>& view)>> turns;
    int renders;
  };
  const auto request = [](int times) {
    return [times](std::unique_ptr<View>& view) {
      for (int i = 0; i < times; ++i) view->render.request();
    };
  };
  const Case cases[] = {
      {"no request", {[](std::unique_ptr<View>&) {}}, 0},
      {"many requests before the idle", {request(50)}, 1},
      {"requests in two turns", {request(3), request(3)}, 2},
      {"a request dropped by cancel",
       {[](std::unique_ptr<View>& view) {
         view->render.request();
         view->render.cancel();
       }},
       0},
      {"cancel, then a new request",
       {[](std::unique_ptr<View>& view) {
         view->render.request();
         view->render.cancel();
         view->render.request();
       }},
       1},
      {"the owner goes with a call queued",
       {[](std::unique_ptr<View>& view) {
         view->render.request();
         view.reset();
       }},
       0},
      {"a request from inside the call",
       {[](std::unique_ptr<View>& view) {
         view->onRender = [](View& self) {
           if (self.renders == 1) self.render.request();
         };
         view->render.request();
       }},
       2},
      {"the call destroys its owner",
       {[](std::unique_ptr<View>& view) {
         view->onRender = [&view](View&) { view.reset(); };
         view->render.request();
       }},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int renders = 0;
    auto view = std::make_unique<View>(renders);
    for (const auto& turn : c.turns) {
      const int before = renders;
      turn(view);
      EXPECT_EQ(renders, before) << "never inside the request";
      drainMainLoop();
      if (view) {
        EXPECT_FALSE(view->render.pending());
      }
    }
    drainMainLoop();
    EXPECT_EQ(renders, c.renders);
  }
}

TEST(CoalescedIdle, AThrowingCallIsReportedAndTheNextRequestCallsAgain) {
  std::vector<std::string> reported;
  setTaskFailureHandler([&](std::string_view label, std::string_view message) {
    reported.push_back(std::string(label) + ": " + std::string(message));
  });
  int calls = 0;
  CoalescedIdle idle([&] {
    ++calls;
    if (calls == 1) throw std::runtime_error("render failed");
  });
  idle.request();
  drainMainLoop();
  idle.request();
  drainMainLoop();
  setTaskFailureHandler(nullptr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(reported, (std::vector<std::string>{"idle call: render failed"}));
}

}  // namespace
}  // namespace velmora::engine
