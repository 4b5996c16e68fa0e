// The shared device list of both device screens against the fake service: a load and the counts, a failed
// or unreadable load that keeps the last list, and a removal that keeps its row busy until it is cleared.
#include "clientcore/core/providers/device_list_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/http_error.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The service's behaviour sits in plain fields of the fixture, and the handlers read them at each
// request. A test changes the next answer by assigning a field, without registering the route
// again.
class DeviceListControllerTest : public ApiClientTest {
 protected:
  DeviceListControllerTest() {
    signIn();
    // Only the controller's own records; the client logs its requests besides.
    setRemoteDevLogSink([this](const DevLogRecord& record) {
      if (record.name == "DeviceList") records.push_back(record);
    });
    service.onGet("/api/v1/me/devices", [this](const RecordedRequest&, FakeReply& reply) {
      if (listStatus == 200) {
        reply.json(listBody);
      } else {
        reply.json({{"error", "down"}}, listStatus);
      }
    });
    // Notes the id before replying, so a removal that the service refuses is recorded too.
    service.onDelete("/api/v1/me/devices/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      removed.push_back(request.params.at("id"));
      reply.json(json::object(), removeStatus);
    });
  }
  // The sink is not owned by the fixture but captures `this`, so it must be taken out before the
  // fixture's fields are gone.
  ~DeviceListControllerTest() override { setRemoteDevLogSink({}); }

  // A missing list and an empty one look the same here. Tests that care about the difference check
  // `devices` itself.
  std::vector<std::string> deviceIds() const {
    std::vector<std::string> ids;
    for (const DeviceInfo& device : controller.state().devices.value_or(std::vector<DeviceInfo>{}))
      ids.push_back(device.deviceId);
    return ids;
  }

  json listBody = {{"devices", json::array({{{"device_id", "D1"}, {"active", true}, {"is_current", true}},
                                            {{"device_id", "D2"}, {"active", true}}})},
                   {"device_limit", 3},
                   {"active_count", 2}};
  int listStatus = 200;
  int removeStatus = 200;
  std::vector<std::string> removed;
  std::vector<DevLogRecord> records;
  int changes = 0;
  // Declared last because its callback increments `changes`: the counter exists before the
  // controller does and outlives it.
  DeviceListController controller{*api, DeviceListLog{.name = "DeviceList", .level = LogLevel::error},
                                  [this] { ++changes; }};
};

TEST_F(DeviceListControllerTest, LoadsTheListAndItsCounts) {
  // The state says loading even before `load()` is called, so a screen shown early does not take
  // the missing list for an empty one.
  EXPECT_TRUE(controller.state().loading);
  EXPECT_FALSE(controller.state().devices);
  runUntilDone(controller.load());
  const DeviceListState& state = controller.state();
  EXPECT_FALSE(state.loading);
  EXPECT_FALSE(state.loadError);
  EXPECT_EQ(deviceIds(), (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(state.deviceLimit, 3);
  EXPECT_EQ(state.activeCount, 2);
  EXPECT_EQ(changes, 2);  // loading, then loaded
  EXPECT_TRUE(records.empty());
}

TEST_F(DeviceListControllerTest, AFailedLoadKeepsTheLastListAndIsLoggedAsTheOwnerAsks) {
  // Gives the controller the list which the failed loads below must leave in place.
  runUntilDone(controller.load());
  struct Case {
    const char* name;
    int status;
    json body;
  };
  // Two of the three failures arrive with status 200. An answer without a readable device list has
  // to count as a failed load, not as an account without devices.
  for (const Case& c : {Case{"the service is down", 503, json::object()},
                        Case{"no device list", 200, json{{"device_limit", 3}}},
                        Case{"a device list of another type", 200, json{{"devices", "D1"}}}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the single record expected below belongs to this load.
    records.clear();
    listStatus = c.status;
    listBody = c.body;
    runUntilDone(controller.load());
    EXPECT_TRUE(controller.state().loadError);
    EXPECT_FALSE(controller.state().loading);
    EXPECT_EQ(deviceIds(), (std::vector<std::string>{"D1", "D2"}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Failed to load devices");
    EXPECT_EQ(records[0].level, LogLevel::error);
  }
  listStatus = 200;
  // An empty array is a valid answer, so here the old list is replaced, unlike in the cases above,
  // and the error is lifted.
  listBody = {{"devices", json::array()}};
  runUntilDone(controller.load());
  EXPECT_FALSE(controller.state().loadError);
  EXPECT_EQ(controller.state().devices, std::vector<DeviceInfo>{});
  EXPECT_EQ(controller.state().deviceLimit, 1);  // an absent count reads as its default
}

TEST_F(DeviceListControllerTest, ARemovalKeepsItsRowBusyUntilCleared) {
  runUntilDone(controller.load());
  runUntilDone(controller.remove("D2"));
  EXPECT_EQ(removed, (std::vector<std::string>{"D2"}));
  // The id stays set although the service has confirmed the removal. Ending the busy state is left
  // to the caller, through `clearRemoving()`.
  EXPECT_EQ(controller.state().removingId, "D2");
  controller.clearRemoving();
  EXPECT_FALSE(controller.state().removingId);
  const int before = changes;
  controller.clearRemoving();  // nothing to clear: no change
  EXPECT_EQ(changes, before);

  removeStatus = 500;
  // The failure is logged by the controller and still thrown on to the caller, which has to handle
  // it.
  EXPECT_THROW(runUntilDone(controller.remove("D2")), engine::http::HttpError);
  EXPECT_EQ(controller.state().removingId, "D2");
  // One record in the whole test: neither the load nor the successful removal before it logged
  // anything under this name.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Failed to remove device");
  EXPECT_EQ(records[0].level, LogLevel::error);
  controller.clearRemoving();
  EXPECT_FALSE(controller.state().removingId);
  // D2 is still listed even after the removal that succeeded, because `remove` does not edit the
  // list. Only another load brings in what the service now has.
  EXPECT_EQ(deviceIds(), (std::vector<std::string>{"D1", "D2"}));
}

}  // namespace
}  // namespace velmora::testing
