/*
 * Derives the export's state from a single time that the three handlers share: no timer runs, and
 * each status or download request compares that time with the clock.
 */
#include "tests/support/dev_service/dev_settings.h"

#include <chrono>
#include <memory>
#include <optional>

namespace velmora::testing {

namespace {

constexpr auto kPreparation = std::chrono::seconds(20);

struct ExportState {
  // Empty until the first request for an export.
  std::optional<std::chrono::steady_clock::time_point> readyAt;
};

}  // namespace

void serveDevDataExport(FakeService& service, const std::string& apiPrefix) {
  auto state = std::make_shared<ExportState>();
  using R = const RecordedRequest&;
  service.onPost(apiPrefix + "/auth/account/data-export", [state](R, FakeReply& reply) {
    // Asking again moves the time forward, so an export that was ready goes back to processing for
    // another 20 seconds.
    state->readyAt = std::chrono::steady_clock::now() + kPreparation;
    reply.json({{"status", "processing"}});
  });
  service.onGet(apiPrefix + "/auth/account/data-export/status", [state](R, FakeReply& reply) {
    if (!state->readyAt) {
      reply.json({{"status", "none"}});
    } else {
      reply.json({{"status", std::chrono::steady_clock::now() >= *state->readyAt ? "ready" : "processing"}});
    }
  });
  const std::string base = service.baseUrl();
  const std::string host = base.substr(base.find("://") + 3);
  service.onGet(apiPrefix + "/auth/account/data-export/download", [state, host](R, FakeReply& reply) {
    // The same comparison as in the status handler, so a download is refused for as long as the
    // status is not "ready".
    if (!state->readyAt || std::chrono::steady_clock::now() < *state->readyAt) {
      reply.json({{"code", "export_not_ready"}, {"error", "The export is not ready"}}, 409);
      return;
    }
    reply.header("Location", "https://" + host + "/downloads/velmora-export.zip")
        .json(nlohmann::json::object(), 302);
  });
}

}  // namespace velmora::testing
