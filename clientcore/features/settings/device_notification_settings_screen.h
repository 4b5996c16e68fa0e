#pragma once

// DeviceNotificationSettingsScreen: the account's active devices, each with a switch that mutes
// notifications on that device alone. The list comes from the service (the current device first); F5 or the
// header's refresh loads it again, except while a mute is being sent. A switch is shown at once and put back
// with the error when the service refuses. A failed refresh keeps the list under the error; a 401 shows
// nothing (the session's handling answers it).

#include <gtkmm/box.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/views/settings_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::settings {

class DeviceNotificationSettingsScreen : public SettingsPage {
 public:
  DeviceNotificationSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container);

  void reload();

 private:
  void render();
  void renderSoon();
  engine::Task<void> load();
  engine::Task<void> setMuted(std::size_t index, std::string deviceId, bool muted);

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<ApiClient> api_;
  std::optional<std::vector<nlohmann::json>> devices_;
  std::exception_ptr error_;
  bool loading_ = false;
  std::set<std::string> pending_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
