#include "clientcore/core/storage/record_database.h"

#include <glib.h>

#include <map>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr const char* kLogName = "RecordStorage";

std::map<std::string, std::weak_ptr<RecordDatabase>>& registry() {
  static std::map<std::string, std::weak_ptr<RecordDatabase>> instances;
  return instances;
}

std::string baseName(const std::string& path) {
  char* base = g_path_get_basename(path.c_str());
  std::string name = base;
  g_free(base);
  return name;
}

// The caller's side of a transaction: its failure, from the main loop. The database stays alive while a
// transaction of it is queued or awaited.
engine::Task<void> awaitReport(std::shared_ptr<RecordDatabase> keep,
                               engine::Task<RecordTransactionReport> report) {
  RecordTransactionReport outcome = co_await std::move(report);
  (void)keep;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
}

}  // namespace

std::shared_ptr<RecordDatabase> RecordDatabase::forPath(const std::string& path, Options options) {
  char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string key = absolute;
  g_free(absolute);
  auto& instances = registry();
  if (auto existing = instances[key].lock()) return existing;
  std::shared_ptr<RecordDatabase> created(new RecordDatabase(key, options));
  instances[key] = created;
  return created;
}

RecordDatabase::RecordDatabase(std::string path, Options options)
    : path_(std::move(path)),
      displayName_(baseName(path_)),
      connection_(std::make_unique<RecordConnection>(path_, options)),
      queue_("records " + displayName_) {}

RecordDatabase::~RecordDatabase() {
  // Behind every queued transaction, on the worker like everything else the connection does.
  if (transacted_) queue_.post([connection = connection_.get()] { connection->close(); });
  auto& instances = registry();
  auto it = instances.find(path_);
  if (it != instances.end() && it->second.expired()) instances.erase(it);
}

engine::Task<void> RecordDatabase::transact(std::string account, RecordTransactionBody body) {
  transacted_ = true;
  // The connection outlives every job: the queue runs them all before the members go.
  auto report = queue_.run([connection = connection_.get(), account = std::move(account),
                            body = std::move(body)] { return connection->transact(account, body); },
                           [this](const engine::JobOutcome<RecordTransactionReport>& outcome) {
                             if (!outcome.failed()) takeOver(outcome.value());
                           });
  return awaitReport(shared_from_this(), std::move(report));
}

void RecordDatabase::takeOver(const RecordTransactionReport& report) {
  statementsPrepared_ = report.statementsPrepared;
  if (report.note) devWarn(report.note->message, kLogName, report.note->payload, report.note->error);
}

}  // namespace velmora
