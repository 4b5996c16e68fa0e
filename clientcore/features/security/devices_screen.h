#pragma once

// DevicesScreen: the devices signed in to the account, how many of the plan's device slots are in use, and
// signing another device out (the removals are DevicesNotifier's, devices_notifier.h: they land when the
// page goes). A removal keeps the list on screen with only that row busy until a complete reload has
// replaced it; the success notice comes after the new list. Failed loads show the error block above the
// last list; the refresh button and F5 load again.

#include <memory>
#include <string>

#include "clientcore/features/security/widgets/security_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::security {

class DevicesScreen : public SecurityPage {
 public:
  DevicesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                engine::ProviderContainer& container);

 private:
  void reload();
  engine::Task<void> remove(std::string deviceId);
  void render();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_{container_};
  engine::Subscription removals_;
  engine::AliveToken alive_;
};

}  // namespace velmora::security
