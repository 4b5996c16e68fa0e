/*
 * Follows the export of the account's data by reading its state, asking for a new one and opening
 * the finished download. Every read goes through one coalescing refresh, and a read that finds the
 * export in preparation sets the timer for the next. Requests and downloads share the busy flag,
 * so one keeps the other out. Failed calls are held as outcomes until the state is in order; a
 * read then stores its failure, while the other two throw theirs to the caller.
 */
#include "clientcore/features/settings/state/data_export_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/async/settle.h"

namespace velmora::settings {

// The ref parameter is moved into the base class, so the services are read through this->ref().
DataExportNotifier::DataExportNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DataExportState{}),
      auth_(this->ref().read(authServiceProvider)),
      launcher_(this->ref().read(urlLauncherProvider)),
      serviceBaseUrl_(this->ref().read(apiClientSettingsProvider)->baseUrl) {}

void DataExportNotifier::setBusy(bool busy) {
  DataExportState next = state();
  next.busy = busy;
  setState(std::move(next));
}

// The waiting poll is dropped first; otherwise it would fire a second read soon after this one.
void DataExportNotifier::refresh() {
  nextRead_.cancel();
  reads_.request();
}

engine::Task<void> DataExportNotifier::readStatus() {
  DataExportState reading = state();
  // With a status already known, the page keeps showing it during the read.
  reading.loading = !reading.status;
  reading.loadError = nullptr;
  setState(std::move(reading));
  engine::Task<nlohmann::json> asking = auth_->getDataExportStatus();
  engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(asking));
  // Copied anew after the wait, because busy may have changed meanwhile and writing back the
  // earlier copy would undo that.
  DataExportState next = state();
  std::exception_ptr failure = answer.error();
  if (!failure) {
    try {
      // An unknown status throws here. It is caught and kept as the load error, and the last known
      // status stays.
      next.status = exportStatusOf(answer.value());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  next.loading = false;
  next.loadError = failure;
  // The status may be left over from an earlier read, so a failure must be ruled out too, or
  // polling would go on after a failed read.
  if (next.status == ExportStatus::processing && !failure) {
    nextRead_.start(kPollInterval, [this] { refresh(); });
  } else {
    nextRead_.cancel();
  }
  setState(std::move(next));
}

engine::Task<bool> DataExportNotifier::request() {
  if (state().busy) co_return false;
  // The busy check above and setBusy at the start of sendRequest work as a pair: the flag is what
  // turns a second call away.
  engine::Task<void> sending = runOwnWork(sendRequest(), "data export");
  co_await std::move(sending);
  co_return true;
}

engine::Task<void> DataExportNotifier::sendRequest() {
  setBusy(true);
  engine::Task<nlohmann::json> asking = auth_->requestDataExport();
  const engine::JobOutcome<nlohmann::json> sent = co_await engine::settle(std::move(asking));
  // Busy is cleared and the state read again before the failure is rethrown, so a failed request
  // neither blocks the next one nor leaves an old status standing.
  setBusy(false);
  refresh();
  if (sent.failed()) std::rethrow_exception(sent.error());
}

engine::Task<std::optional<ExportDownload>> DataExportNotifier::download() {
  if (state().busy) co_return std::nullopt;
  engine::Task<ExportDownload> opening = runOwnWork(openDownload(), "data export");
  co_return co_await std::move(opening);
}

engine::Task<ExportDownload> DataExportNotifier::openDownload() {
  setBusy(true);
  engine::Task<std::optional<std::string>> asking = auth_->getDataExportDownloadUrl();
  const engine::JobOutcome<std::optional<std::string>> link = co_await engine::settle(std::move(asking));
  if (link.failed()) {
    setBusy(false);
    std::rethrow_exception(link.error());
  }
  ExportDownload outcome = ExportDownload::opened;
  if (!link.value() || link.value()->empty()) {
    outcome = ExportDownload::noLink;
  } else if (!isServiceDownloadLink(*link.value(), serviceBaseUrl_) || !launcher_) {
    // Only the service's own https address goes to the browser.
    devLog("Refused a download link outside the service", kLogName, {.level = LogLevel::warn});
    outcome = ExportDownload::refused;
  } else {
    // The launcher is not null here, since the branch above also takes the case without one.
    engine::Task<void> launching = launcher_->launch(*link.value());
    const engine::JobOutcome<void> opened = co_await engine::settle(std::move(launching));
    // A browser that fails to open is a result and not an exception, unlike a failure to get the
    // link.
    if (opened.failed()) outcome = ExportDownload::notOpened;
  }
  setBusy(false);
  // Without a link it may have expired: the state is read again.
  if (outcome == ExportDownload::noLink) refresh();
  co_return outcome;
}

}  // namespace velmora::settings
