// The device limit screen's notifier without a display, through the real API client and account service
// against the fake service: a removal that leaves no room reloads the list and lands also after the screen
// has gone, one confirmed meanwhile waits for its turn, a refused one keeps its failure and lets the next one
// follow, and a removal that frees room hands over the full session and stops there.

#include "clientcore/features/devices/state/device_limit_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::devices {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// Runs the device limit notifier against a small device list that the fake service keeps in the
// fixture's own fields. A removal goes out as a DELETE, check-space then says whether there is
// room, and the answer leads either to a new list or to a refreshed session with full scope. The
// handlers read the fields at the time of each request, so a test can change the ids, the refused
// id, the room or the delay after construction. The main loop has to run for replies to arrive,
// hence the waits between steps.
class DeviceLimitNotifierTest : public testing::ApiClientTest {
 protected:
  DeviceLimitNotifierTest() {
    wired.storeSession("U-1", "limited");
    service.onGet("/api/v1/me/devices", [this](const RecordedRequest&, FakeReply& reply) {
      ++lists;
      json rows = json::array();
      for (const std::string& id : ids)
        rows.push_back({{"device_id", id}, {"platform", "ios"}, {"active", true}});
      reply.json({{"devices", rows}, {"device_limit", 2}, {"active_count", ids.size()}});
    });
    service.onDelete("/api/v1/me/devices/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.params.at("id");
      removals.push_back(id);
      // A refusal returns before the erase, so the device stays in the list that the next load
      // gets.
      if (id == refused) return void(reply.json({{"detail", "no"}}, 500));
      // The row goes when the request arrives, not when the delayed reply does, so any list asked
      // for after the reply is already without it.
      std::erase(ids, id);
      reply.delay(removalDelay).json({{"removed", true}});
    });
    service.onPost("/api/v1/me/devices/check-space", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"has_space", room}});
    });
    service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"access_token", "full-1"},
                  {"refresh_token", "refresh-full-1"},
                  {"user_id", "U-1"},
                  {"scope", "full"},
                  {"token_version", 1}});
    });
  }

  // The callback is empty because only the lifetime of the subscription counts: holding it stands
  // for an open screen, dropping it for one that has gone.
  engine::Subscription watch() {
    return wired.container.listen(deviceLimitProvider, [](const auto&, const auto&) {});
  }
  // Read through the container at each call and not stored, because the table test invalidates the
  // provider between cases.
  DeviceLimitNotifier& devices() { return wired.container.read(deviceLimitProvider.notifier()); }
  const DeviceLimitState& state() { return devices().state(); }
  // Gives an empty vector both before a list has loaded and for a list without rows.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    if (state().list.devices) {
      for (const DeviceInfo& one : *state().list.devices) out.push_back(one.deviceId);
    }
    return out;
  }

  std::vector<std::string> ids{"D-this", "D-phone", "D-tab", "D-old"};
  std::vector<std::string> removals;
  std::string refused;
  bool room = false;
  std::chrono::milliseconds removalDelay{0};
  int lists = 0;
};

TEST_F(DeviceLimitNotifierTest, RemovalsWithoutRoomReloadTheListInTurnAlsoAfterTheScreenHasGone) {
  removalDelay = 200ms;
  std::optional<engine::Subscription> screen = watch();
  runUntilDone(devices().load());
  EXPECT_EQ(listed().size(), 4u);
  devices().remove("D-phone");
  // The service has the first removal now and holds its reply for 200 ms. The main loop does not
  // run again until the screen is dropped, so the checks up to there see that removal still under
  // way.
  ASSERT_TRUE(runMainLoopUntil([&] { return removals.size() == 1; }));
  devices().remove("D-tab");
  devices().remove("D-tab");
  EXPECT_TRUE(state().list.removalBusy("D-phone"));
  EXPECT_TRUE(state().list.removalBusy("D-tab")) << "waiting for its turn, its row busy";
  EXPECT_EQ(state().list.queuedIds, std::vector<std::string>{"D-tab"}) << "confirmed twice, queued once";
  EXPECT_EQ(removals, std::vector<std::string>{"D-phone"}) << "one removal at a time";
  screen.reset();
  // Three lists make up the full count: one from load() and one after each of the two removals.
  ASSERT_TRUE(runMainLoopUntil([&] { return removals.size() == 2 && lists == 3; })) << "both landed";

  screen = watch();
  runUntilDone(devices().load());
  EXPECT_FALSE(state().list.removingId);
  EXPECT_EQ(listed(), (std::vector<std::string>{"D-this", "D-old"}));
  EXPECT_EQ(removals, (std::vector<std::string>{"D-phone", "D-tab"}));
  EXPECT_TRUE(state().list.queuedIds.empty());
  EXPECT_FALSE(state().fullAccess);
}

TEST_F(DeviceLimitNotifierTest, EachOutcomeCountsOnceAndARefusalLetsTheNextOneFollow) {
  struct Case {
    const char* name;
    std::string refused;
    bool room;
    std::uint64_t removed, failed, granted;
    std::vector<std::string> removals;
  };
  // With two removals confirmed, the first two cases end in two outcomes. In the third the grant
  // is the only outcome, and the queued D-tab is never sent.
  const std::vector<Case> cases{
      {"no room: both removed", "", false, 2, 0, 0, {"D-phone", "D-tab"}},
      {"a refusal, then the next one", "D-phone", false, 1, 1, 0, {"D-phone", "D-tab"}},
      {"room: full access and nothing after", "", true, 0, 0, 1, {"D-phone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refused = c.refused;
    room = c.room;
    // The fixture outlives a case, so the recorded removals and the ids are put back: the first
    // case leaves only D-this.
    removals.clear();
    ids = {"D-this", "D-phone", "D-tab"};
    removalDelay = 100ms;
    const engine::Subscription screen = watch();
    runUntilDone(devices().load());
    devices().remove("D-phone");
    devices().remove("D-tab");
    // A grant ends the run after one outcome, so waiting for two there would time out.
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return state().removed + state().failed + state().granted == (c.granted ? 1u : 2u); }));
    EXPECT_EQ(state().removed, c.removed);
    EXPECT_EQ(state().failed, c.failed);
    // The failure of D-phone is still there after the removal of D-tab has succeeded.
    EXPECT_EQ(static_cast<bool>(state().failure), c.failed > 0);
    EXPECT_EQ(state().granted, c.granted);
    EXPECT_EQ(removals, c.removals);
    if (c.granted) {
      ASSERT_TRUE(state().fullAccess);
      EXPECT_EQ(state().fullAccess->scope, "full");
      EXPECT_TRUE(state().list.removalBusy("D-phone")) << "its row stays busy while the sign-in finishes";
      devices().remove("D-this");
      EXPECT_EQ(removals.size(), 1u) << "no removal after full access";
    } else {
      // Lets the last removal finish, so that none runs on into the next case's ids. This wait has
      // no place after a grant, where the row stays busy.
      ASSERT_TRUE(runMainLoopUntil([&] { return !state().list.removingId; }));
    }
    // Each case counts from zero. Two removals carried over from the first would meet the second's
    // wait at once.
    wired.container.invalidate(deviceLimitProvider);
  }
}

}  // namespace
}  // namespace velmora::devices
