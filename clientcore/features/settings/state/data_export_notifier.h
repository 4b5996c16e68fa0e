#pragma once

// DataExportNotifier (dataExportProvider): the archive of the account's data as the service prepares it. It
// reads the export's state, reads it again 12 s after each answer while the export is being prepared (one
// read at a time, whoever asks: the poll, Retry, the end of a request or a download; a failed read stops the
// reads until a retry), asks for a new export and hands a ready download to the desktop browser, but only a
// link that is https on the service's own host. It lives while the page watches it, and its reads end with
// the page; a request on its way runs to its end.
//
//   ref.read(dataExportProvider.notifier()).refresh();

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/features/settings/state/data_export_rules.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

struct DataExportState {
  // None until a read answered.
  std::optional<ExportStatus> status;
  // The failure of the latest read.
  std::exception_ptr loadError;
  // A read runs and there is no state to show meanwhile.
  bool loading = true;
  // A request or a download runs.
  bool busy = false;

  bool operator==(const DataExportState&) const = default;
};

// How a download ended.
enum class ExportDownload {
  opened,
  // The service gave no link; the state is read again.
  noLink,
  // The link is not the service's own https address: never opened.
  refused,
  // The browser could not open it.
  notOpened,
};

class DataExportNotifier : public engine::Notifier<DataExportState> {
 public:
  static constexpr auto kPollInterval = std::chrono::seconds(12);
  static constexpr std::string_view kLogName = "DataExport";

  explicit DataExportNotifier(engine::Ref ref);

  // Reads the state now (a poll waiting for its time is dropped), or once the read on its way has answered.
  void refresh();
  // Whether the next read waits for its time (none while a read is on its way).
  bool polling() const { return nextRead_.pending(); }
  // Asks for a new export, then reads the state. False, sending nothing, while a request or a download
  // runs; a failure is thrown.
  engine::Task<bool> request();
  // Opens the ready export's download in the browser. Nothing while a request or a download runs; a
  // failure to get the link is thrown.
  engine::Task<std::optional<ExportDownload>> download();

 private:
  engine::Task<void> readStatus();
  engine::Task<void> sendRequest();
  engine::Task<ExportDownload> openDownload();
  void setBusy(bool busy);

  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  std::string serviceBaseUrl_;
  engine::Timer nextRead_;
  engine::CoalescingRefresh<> reads_{"data export status", [this] { return readStatus(); }};
};

inline const engine::NotifierProvider<DataExportNotifier> dataExportProvider{"dataExportProvider",
                                                                             engine::autoDispose};

}  // namespace velmora::settings
