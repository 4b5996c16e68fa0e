#pragma once

// LogDatabase: the local SQLite store beside the remote log service, the file "velmora_logs.db" in the folder
// "databases" of the application's data folder. Its table "logs" mirrors a log record (id, time stamp,
// level, message, logger name, payload, error, stack trace, trace and span id) plus a request id and a synced
// flag; the remote log service empties it at start, on every change of telemetry identity and at sign-out,
// marks records synced after a batch was accepted and deletes them after a batch was given up. Nothing writes
// rows into it today, so no record of an earlier run or an earlier user stays in it.
//
//   LogDatabase database;                       // does nothing yet
//   co_await database.init();                   // opens, creates or upgrades the file (schema version 3)
//   co_await database.clearAll();
//
// Every statement runs on the store's own worker thread, never on the main loop; the operations complete
// there and report back in the order they were queued. A wait for another process's lock is bounded.
//
// A file that is not a database, is damaged, carries a schema this code does not know (a later version, a
// table of another shape) is deleted and made anew: the store holds nothing worth keeping, and start-up must
// not stop on it. When even a new file cannot be made (the folder cannot be created, the disk is read-only),
// init() fails; the store then stays closed and clearAll, markSynced and deleteByIds do nothing, without
// error. A second init() after success does nothing; one that ends late (after its caller stopped waiting)
// still opens the store, and later operations use it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/background_queue.h"
#include "engine/async/task.h"

namespace velmora {

class LogDatabase {
 public:
  static constexpr int kSchemaVersion = 3;
  static constexpr std::string_view kFileName = "velmora_logs.db";
  static constexpr std::string_view kTable = "logs";

  // `directory` holds the file and is created with its parents; empty: the application's data folder
  // followed by "databases".
  explicit LogDatabase(std::string directory = {});
  ~LogDatabase();
  LogDatabase(const LogDatabase&) = delete;
  LogDatabase& operator=(const LogDatabase&) = delete;

  // The application's data folder followed by "databases".
  static std::string defaultDirectory();
  // The file's path.
  const std::string& path() const { return path_; }

  engine::Task<void> init();
  engine::Task<void> clearAll();
  engine::Task<void> markSynced(std::vector<std::string> ids);
  engine::Task<void> deleteByIds(std::vector<std::string> ids);

  // The statements of markSynced and deleteByIds for `count` ids (one "?" each).
  static std::string markSyncedStatement(std::size_t count);
  static std::string deleteByIdsStatement(std::size_t count);

  struct Connection;

 private:
  std::string directory_;
  std::string path_;
  std::shared_ptr<Connection> connection_;  // touched on the worker only
  engine::BackgroundQueue queue_;           // last: its jobs end before the connection goes
};

}  // namespace velmora
