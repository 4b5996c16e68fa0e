#pragma once

// DataExportScreen: asks the service for an archive of the account's data and downloads it once prepared.
// It shows the export's state as the service reports it, reads it again 12 s after each answer while it is
// being prepared (a slow service is never asked again before it has answered; a failed read stops the reads
// until a retry), and hands a ready download to the desktop browser,
// but only a link that is https on the service's own host; any other is refused and logged. The reads and
// requests are DataExportNotifier's; this page shows them.

#include <gtkmm/box.h>

#include <memory>

#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/data_export_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class DataExportScreen : public SettingsPage {
 public:
  static constexpr auto kPollInterval = settings::DataExportNotifier::kPollInterval;

  DataExportScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                   engine::ProviderContainer& container);

  // Whether the next read waits for its time (none while a read is on its way).
  bool polling();

 private:
  void render();
  void renderSoon();
  settings::DataExportNotifier& notifier();
  engine::Task<void> request();
  engine::Task<void> download();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  settings::DataExportState state_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
