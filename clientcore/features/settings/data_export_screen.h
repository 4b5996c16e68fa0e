#pragma once

// DataExportScreen: asks the service for an archive of the account's data and downloads it once prepared.
// It shows the export's state as the service reports it, reads it again 12 s after each answer while it is
// being prepared (a slow service is never asked again before it has answered; a failed read stops the reads
// until a retry), and hands a ready download to the desktop browser,
// but only a link that is https on the service's own host; any other is refused and logged.

#include <gtkmm/box.h>

#include <exception>
#include <memory>
#include <optional>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/data_export_rules.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider_container.h"

namespace velmora::settings {

class DataExportScreen : public SettingsPage {
 public:
  static constexpr auto kPollInterval = std::chrono::seconds(12);

  DataExportScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                   engine::ProviderContainer& container);

  // Whether the next read waits for its time (none while a read is on its way).
  bool polling() const { return nextRead_.pending(); }

 private:
  void render();
  void renderSoon();
  void startLoad();
  engine::Task<void> loadStatus();
  engine::Task<void> request();
  engine::Task<void> download();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  std::string serviceBaseUrl_;
  std::optional<settings::ExportStatus> status_;
  std::exception_ptr loadError_;
  bool loading_ = true;
  bool busy_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::Timer nextRead_;
  // One read at a time, whoever asks (the poll, Retry, the end of a request or a download).
  engine::CoalescingRefresh<> loads_{"data export status", [this] { return loadStatus(); }};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
