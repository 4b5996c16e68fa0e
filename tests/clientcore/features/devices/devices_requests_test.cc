// The device limit screen's own request against the fake service through the real ApiClient: the check of
// room for this device, what it sends, and the reading of its answer.

#include "clientcore/features/devices/api/devices_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

Task<json> roomOf(Task<devices::DeviceSpace> checking) {
  co_return json((co_await std::move(checking)).hasSpace);
}

class DevicesRequestsTest : public EndpointTest {
 protected:
  DevicesRequestsTest() { signIn(); }
};

TEST_F(DevicesRequestsTest, TheRoomCheckSendsNoBodyAndReadsTheAnswer) {
  const EndpointCase rows[] = {
      {.name = "checkDeviceSpace sends no body",
       .call = [](ApiClient& api) { return roomOf(devices::checkDeviceSpace(unowned(api))); },
       .method = "POST",
       .route = "/me/devices/check-space",
       .url = "/me/devices/check-space",
       .reply = {{"has_space", false}},
       .result = false},
      {.name = "room",
       .call = [](ApiClient& api) { return roomOf(devices::checkDeviceSpace(unowned(api))); },
       .method = "POST",
       .route = "/me/devices/check-space",
       .url = "/me/devices/check-space",
       .reply = {{"has_space", true}, {"active_count", 2}},
       .result = true},
  };
  for (const EndpointCase& row : rows) expectCase(row);
  const WrongAnswerCase wrong[] = {
      {"an array", [](ApiClient& api) { return roomOf(devices::checkDeviceSpace(unowned(api))); }, "POST",
       "/me/devices/check-space", replyJson(json::array({true})), kNotAnObject},
      {"an empty answer", [](ApiClient& api) { return roomOf(devices::checkDeviceSpace(unowned(api))); },
       "POST", "/me/devices/check-space", replyEmpty(), kNotAnObject},
  };
  for (const WrongAnswerCase& one : wrong) expectFailure<JsonTypeError>(one);
}

// Only a true "has_space" is room: a missing member, or one of another type, is none.
TEST(DeviceSpaceTest, OnlyATrueHasSpaceIsRoom) {
  const std::vector<std::pair<json, bool>> cases{
      {{{"has_space", true}}, true},     {{{"has_space", false}}, false},
      {{{"has_space", "true"}}, false},  {{{"has_space", 1}}, false},
      {{{"has_space", nullptr}}, false}, {json::object(), false},
      {json::array({true}), false},      {nullptr, false},
  };
  for (const auto& [body, room] : cases)
    EXPECT_EQ(devices::DeviceSpace::fromJson(body).hasSpace, room) << body.dump();
}

}  // namespace
}  // namespace velmora::testing
