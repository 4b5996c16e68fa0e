#include "clientcore/core/models/json/page_reader.h"

#include <glib.h>

#include <memory>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/background_queue.h"

namespace velmora {

namespace {

constexpr std::string_view kLog = "PageReader";

// The reports of the page answer being read on this thread; null outside readOnWorker's jobs.
thread_local std::vector<PageReport>* collected = nullptr;

void logPage(const PageReport& report) {
  LogPayload payload{{"list", report.list}, {"received", report.received}};
  if (report.cut > 0) payload["cut"] = report.cut;
  if (report.unreadable > 0) payload["unreadable"] = report.unreadable;
  devWarn(report.unreadable > 0 ? "Unreadable items skipped" : "Page cut to its bound", kLog,
          std::move(payload),
          report.firstError.empty() ? std::nullopt : std::optional<std::string>(report.firstError));
}

// The worker of the main context in use: one for the process, made again only when a program (a test) runs
// another main context.
engine::BackgroundQueue& worker() {
  static GMainContext* context = nullptr;
  static std::unique_ptr<engine::BackgroundQueue> queue;
  GMainContext* current = g_main_context_get_thread_default();
  if (!current) current = g_main_context_default();
  if (!queue || context != current) {
    queue = std::make_unique<engine::BackgroundQueue>("page-reader");
    context = current;
  }
  return *queue;
}

}  // namespace

void reportPage(PageReport report) {
  if (collected) {
    collected->push_back(std::move(report));
    return;
  }
  logPage(report);
}

namespace detail {

bool isLarge(const nlohmann::json& body) {
  if (body.is_array()) return body.size() > kPageItemBound;
  if (!body.is_object()) return false;
  for (const nlohmann::json& member : body) {
    if (member.is_array() && member.size() > kPageItemBound) return true;
  }
  return false;
}

nlohmann::json takeBody(engine::http::HttpResponse& response, PageShape shape) {
  auto* body = std::get_if<nlohmann::json>(&response.data);
  if (shape == PageShape::object && (!body || !body->is_object())) throw JsonTypeError("a JSON object");
  if (shape == PageShape::array && (!body || !body->is_array())) throw JsonTypeError("a JSON array");
  return std::move(*body);
}

engine::Task<void> readOnWorker(nlohmann::json body, std::function<void(const nlohmann::json&)> read) {
  auto reports = std::make_shared<std::vector<PageReport>>();
  engine::Task<void> reading =
      worker().run([reports, read = std::move(read), answer = std::move(body)]() mutable {
        collected = reports.get();
        struct Reset {
          ~Reset() { collected = nullptr; }
        } reset;
        // The document goes here too: freeing a hundred thousand items costs as much as reading them.
        const nlohmann::json document = std::move(answer);
        read(document);
      });
  try {
    co_await std::move(reading);
  } catch (...) {
    for (const PageReport& report : *reports) logPage(report);
    throw;
  }
  for (const PageReport& report : *reports) logPage(report);
}

}  // namespace detail

}  // namespace velmora
