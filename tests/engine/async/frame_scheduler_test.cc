/*
 * Checks that work given to addPostFrameCallback() runs once, after the next frame, in the order
 * it was added. The fixture installs a hand-driven scheduler that only stores what it is asked to
 * run, so nothing happens until a test calls drawFrame(). The last test installs none and turns
 * the main loop instead. The scheduler and the failure handler outlive a test, so the fixture's
 * destructor sets both back to null.
 */
#include "engine/async/frame_scheduler.h"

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

// Draws frames when the test says so, as the host's frame clock would.
class ManualFrames : public FrameScheduler {
 public:
  void afterNextFrame(std::function<void()> callback) override { waiting.push_back(std::move(callback)); }
  void drawFrame() {
    // Emptying `waiting` before the loop lets a callback ask for another frame: the request lands
    // in the fresh list for the next drawFrame() and cannot invalidate the loop's iterators.
    auto now = std::move(waiting);
    waiting.clear();
    for (auto& callback : now) callback();
  }
  std::vector<std::function<void()>> waiting;
};

class PostFrame : public ::testing::Test {
 protected:
  PostFrame() { setFrameScheduler(frames); }
  ~PostFrame() override {
    setFrameScheduler(nullptr);
    setTaskFailureHandler(nullptr);
  }
  std::shared_ptr<ManualFrames> frames = std::make_shared<ManualFrames>();
};

TEST_F(PostFrame, CallbacksRunAfterTheNextFrameInOrderAndLaterOnesWaitForTheFollowingFrame) {
  std::vector<std::string> ran;
  addPostFrameCallback([&] {
    ran.push_back("a");
    addPostFrameCallback([&] { ran.push_back("added while running"); });
  });
  addPostFrameCallback([&] { ran.push_back("b"); });
  EXPECT_EQ(frames->waiting.size(), 1u) << "one request per frame";
  EXPECT_TRUE(ran.empty());
  frames->drawFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  frames->drawFrame();
  EXPECT_EQ(ran.back(), "added while running");
  // Nothing is left for this frame; a count still at 3 shows that no callback ran twice.
  frames->drawFrame();
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(PostFrame, AThrowingCallbackIsReportedAndTheOthersStillRun) {
  std::vector<std::string> reported;
  setTaskFailureHandler([&](std::string_view label, std::string_view message) {
    reported.push_back(std::string(label) + ": " + std::string(message));
  });
  int ran = 0;
  addPostFrameCallback([] { throw std::runtime_error("layout fault"); });
  addPostFrameCallback([&] { ++ran; });
  frames->drawFrame();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(reported, std::vector<std::string>{"post-frame callback: layout fault"});
}

// A scheduler that goes away (the window closed) with callbacks waiting hands them to the next one.
TEST_F(PostFrame, ReplacingTheSchedulerMovesWaitingCallbacks) {
  int ran = 0;
  addPostFrameCallback([&] { ++ran; });
  // Keeps the replaced scheduler alive, so that its late frame can still be drawn below.
  auto old = frames;
  frames = std::make_shared<ManualFrames>();
  setFrameScheduler(frames);
  old->drawFrame();  // a late frame of the old scheduler runs nothing
  EXPECT_EQ(ran, 0);
  frames->drawFrame();
  EXPECT_EQ(ran, 1);
}

TEST(PostFrameDefault, RunsFromALowPriorityIdle) {
  setFrameScheduler(nullptr);
  std::vector<std::string> order;
  addPostFrameCallback([&] { order.push_back("post-frame"); });
  // Added second but expected first: g_idle_add() uses the default idle priority, which goes ahead
  // of a lower one.
  g_idle_add(
      [](gpointer data) -> gboolean {
        static_cast<std::vector<std::string>*>(data)->push_back("default idle");
        return G_SOURCE_REMOVE;
      },
      &order);
  ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"default idle", "post-frame"}));
}

}  // namespace
}  // namespace velmora::engine
