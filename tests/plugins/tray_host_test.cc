// Whether a tray host answers, as the tray sees it on a session bus of the test's own: the StatusNotifier
// watcher's name is followed as it comes and goes (each change announced once), an indicator registers with
// the watcher that answers, and a tray made while no watcher runs starts without a host.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "plugins/tray/ayatana_tray.h"
#include "tests/plugins/fake_status_notifier_watcher.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using testing::FakeStatusNotifierWatcher;
using testing::runMainLoopUntil;

class TrayHost : public ::testing::Test {
 protected:
  // Made before anything of the process connects to the session bus, which is then this one.
  static void SetUpTestSuite() { bus_ = new testing::PrivateSessionBus(); }
  static void TearDownTestSuite() { delete bus_; }
  static testing::PrivateSessionBus* bus_;
};
testing::PrivateSessionBus* TrayHost::bus_ = nullptr;

TEST_F(TrayHost, FollowsTheWatchersNameAsItComesAndGoes) {
  FakeStatusNotifierWatcher watcher(bus_->address());
  AyatanaTray tray("app.velmora.TrayHostTest");
  std::vector<bool> changes;
  auto subscription = tray.hostChanges().listen([&](bool available) { changes.push_back(available); });
  // No watcher: the bus's first answer says so, and that is no change.
  testing::drainMainLoop();
  EXPECT_FALSE(tray.hostAvailable());
  EXPECT_TRUE(changes.empty());

  ASSERT_TRUE(watcher.start());
  ASSERT_TRUE(runMainLoopUntil([&] { return tray.hostAvailable(); }));
  tray.setIcon("dialog-information");
  // The indicator registers with the watcher that answers.
  EXPECT_TRUE(runMainLoopUntil([&] { return !watcher.items().empty(); }));

  watcher.stop();
  ASSERT_TRUE(runMainLoopUntil([&] { return !tray.hostAvailable(); }));
  ASSERT_TRUE(watcher.start());
  ASSERT_TRUE(runMainLoopUntil([&] { return tray.hostAvailable(); }));
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(TrayHost, ATrayMadeWhileAWatcherRunsFindsItsHost) {
  FakeStatusNotifierWatcher watcher(bus_->address());
  ASSERT_TRUE(watcher.start());
  auto tray = std::make_unique<AyatanaTray>("app.velmora.TrayHostTest");
  EXPECT_FALSE(tray->hostAvailable()) << "the bus has not answered yet";
  ASSERT_TRUE(runMainLoopUntil([&] { return tray->hostAvailable(); }));
  // A tray gone before the bus answers it again is never called back.
  watcher.stop();
  tray.reset();
  testing::drainMainLoop();
}

}  // namespace
}  // namespace velmora::plugins
