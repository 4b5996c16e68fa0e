#pragma once

// DevicesNotifier (devicesProvider): the account's devices as the security settings' devices page shows
// them (the shared device list, DeviceListController, logged as the page's), and signing a device out. A
// removal the user confirmed is the notifier's own work, so one started from a page that goes meanwhile
// still lands: its row stays busy until a complete reload has replaced the list, and one confirmed while
// another runs waits for its turn, its row busy meanwhile. Each removal that lands counts in `removed`,
// each that fails in `failed` with its failure kept, so that the page tells each once.
//
//   ref.read(devicesProvider.notifier()).remove("device-2");

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/providers/device_list_controller.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::security {

struct DevicesState {
  DeviceListState list;
  std::uint64_t removed = 0;
  std::uint64_t failed = 0;
  std::exception_ptr failure;

  bool operator==(const DevicesState&) const = default;
};

class DevicesNotifier : public engine::Notifier<DevicesState> {
 public:
  static constexpr std::string_view kLogName = "DevicesScreen";

  explicit DevicesNotifier(engine::Ref ref);

  // Loads the list again (the list on screen stays meanwhile); a failure is kept in list.loadError.
  engine::Task<void> load();
  // Signs the device out; nothing while its row is busy already.
  void remove(std::string deviceId);

 private:
  engine::Task<void> removeInTurn(std::string deviceId);
  void publish();

  std::shared_ptr<ApiClient> api_;
  DeviceListController list_;
};

inline const engine::NotifierProvider<DevicesNotifier> devicesProvider{"devicesProvider",
                                                                       engine::autoDispose};

}  // namespace velmora::security
