// The signed-in services on the run's real services, over the platform fakes and against the fake service, on
// a fake clock: at once the notifications take the app's texts and the contacts cache marks itself loaded
// (and, with full access, the AI numbers are fetched into their cache); the contact sync asks the service
// after 2 s and the event stream opens after 3 s, with the live event handlers already in place; a second
// start changes nothing, and nothing delayed runs once the services are gone.
#include "clientcore/app/signed_in_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ShellTestServices;

struct Rig {
  velmora::testing::FakeTime clock;
  testing::LogCapture log;
  ShellTestServices run;

  int contactRequests() const { return run.requestsTo(ShellTestServices::kContactsPath); }
  int streamRequests() const { return run.requestsTo(ShellTestServices::kStreamPath); }
  SSEConnectionState stream() { return run.events()->state(); }
};

TEST(SignedInServices, StartOnceInOrderWithTheContactSyncBeforeTheStream) {
  struct Case {
    const char* name;
    std::optional<std::string> scope;
    bool prefetch;
  };
  const Case cases[] = {{"full scope", std::string("full"), true},
                        {"no stored scope counts as full", std::nullopt, true},
                        {"device management only", std::string("device_mgmt_only"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.run.storeSession("U-1", "access-1", c.scope);
    rig.run.signedIn->start();
    rig.run.signedIn->start();  // a second trigger changes nothing
    EXPECT_TRUE(rig.run.signedIn->started());

    // At once: the notification handler, the contacts cache and, with full access, the AI numbers.
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
      return rig.run.fakes.notifications->defaultActionLabel() == "Open Velmora" &&
             rig.run.container().read(contactsCacheProvider).isLoaded();
    }));
    if (c.prefetch) {
      ASSERT_TRUE(testing::runMainLoopUntil(
          [&] { return rig.run.container().read(aiNumbersCacheProvider)->hasNumbers(); }));
    } else {
      testing::drainMainLoop();
      EXPECT_EQ(rig.log.count("Skipping AI numbers prefetch (scope: device_mgmt_only)"), 1);
    }
    EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kAiNumbersPath), c.prefetch ? 1 : 0);
    EXPECT_EQ(rig.contactRequests(), 0);
    EXPECT_EQ(rig.streamRequests(), 0);

    // The contact sync after 2 s, the stream a second later.
    rig.clock.advance(1999ms);
    testing::drainMainLoop();
    EXPECT_EQ(rig.contactRequests(), 0);
    rig.clock.advance(1ms);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return rig.contactRequests() >= 1; }));
    rig.clock.advance(999ms);
    testing::drainMainLoop();
    EXPECT_EQ(rig.stream(), SSEConnectionState::disconnected);
    EXPECT_EQ(rig.streamRequests(), 0);
    rig.clock.advance(1ms);
    EXPECT_NE(rig.stream(), SSEConnectionState::disconnected);
    ASSERT_TRUE(testing::runMainLoopUntil(
        [&] { return rig.stream() == SSEConnectionState::connected && rig.run.streams.size() == 1; }));
    EXPECT_EQ(rig.log.count("Initial SSE connection"), 1);

    // The live event handlers were in place before the first connection.
    rig.run.streams.back()->pushEvent("job_status", {{"job_id", "J-1"}, {"status", "completed"}});
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
      return rig.run.container().read(jobStatusChangedIdProvider) == std::optional<std::string>("J-1");
    }));
    EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kAiNumbersPath), c.prefetch ? 1 : 0);
  }
}

TEST(SignedInServices, NothingDelayedRunsOnceTheyAreGone) {
  Rig rig;
  rig.run.storeSession("U-1", "access-1", "full");
  rig.run.signedIn->start();
  rig.clock.advance(1s);
  rig.run.signedIn.reset();
  rig.clock.advance(10s);
  testing::drainMainLoop();
  EXPECT_EQ(rig.contactRequests(), 0);
  EXPECT_EQ(rig.streamRequests(), 0);
  EXPECT_EQ(rig.stream(), SSEConnectionState::disconnected);
}

}  // namespace
}  // namespace velmora
