/*
 * Sends the space check and reduces the answer to one flag, with every doubtful field read as no
 * room.
 */
#include "clientcore/features/devices/api/devices_requests.h"

#include <utility>

namespace velmora::devices {

DeviceSpace DeviceSpace::fromJson(const nlohmann::json& json) {
  DeviceSpace space;
  if (!json.is_object()) return space;
  const auto found = json.find("has_space");
  // The type is tested before get<bool>(), which throws on a number or a string: a has_space of 1
  // reads as false.
  space.hasSpace = found != json.end() && found->is_boolean() && found->get<bool>();
  return space;
}

engine::Task<DeviceSpace> checkDeviceSpace(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->post("/me/devices/check-space");
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return DeviceSpace::fromJson(ApiClient::object(response));
}

}  // namespace velmora::devices
