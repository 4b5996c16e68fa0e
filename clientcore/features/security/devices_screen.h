#pragma once

// DevicesScreen: the devices signed in to the account, how many of the plan's device slots are in use, and
// signing another device out. A removal keeps the list on screen with only that row busy until a complete
// reload has replaced it; the success notice comes after the new list. A removal confirmed while another
// runs waits for it with its row busy, then follows. Failed loads show the error block
// above the last list; the refresh button and F5 load again.

#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/providers/device_list_controller.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::security {

class DevicesScreen : public SecurityPage {
 public:
  DevicesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                engine::ProviderContainer& container);

 private:
  void reload();
  engine::Task<void> remove(std::string deviceId);
  engine::Task<void> removeOne(std::string deviceId);
  void render();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<ApiClient> api_;
  DeviceListController list_;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
