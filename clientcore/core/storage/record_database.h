#pragma once

// RecordDatabase: one open SQLite file of the record store, shared by every SQLiteRecordStorage that names
// the same path, so that they share one queue of transactions. Opened lazily by the first transaction; a
// failed opening is forgotten, so the next transaction tries again once the folder or file is usable.
//
// The file holds one table, pending(account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL), schema version 1
// (PRAGMA user_version). Every connection runs with synchronous = FULL (each commit reaches the disk),
// secure_delete = ON, the WAL journal where the file system allows it (else the rollback journal), and a busy
// time-out for writers of other processes. Keys and values reach SQLite only as bound parameters.
//
// A file that is not a database of this store, is damaged or carries a newer schema is reported and never
// rewritten or replaced: what was committed stays on disk for recovery.

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

#include "clientcore/core/storage/async_turn_queue.h"
#include "clientcore/core/storage/transactional_record_storage.h"

namespace velmora {

struct RecordDatabaseOptions {
  // How long a transaction waits for another process's write lock before it fails as busy. The wait blocks
  // the event loop, so it is short; in practice only a second process on the same file could hold the lock.
  std::chrono::milliseconds busyTimeout{2000};
};

class RecordDatabase {
 public:
  using Options = RecordDatabaseOptions;

  // The shared instance for `path` (made absolute); created without touching the disk.
  static std::shared_ptr<RecordDatabase> forPath(const std::string& path, Options options = {});

  RecordDatabase(const RecordDatabase&) = delete;
  RecordDatabase& operator=(const RecordDatabase&) = delete;
  ~RecordDatabase();

  const std::string& path() const { return path_; }
  AsyncTurnQueue& queue() { return queue_; }

  // Runs one read-decide-write transaction now (the caller holds the queue's turn). Opens the file first when
  // it is not open. Throws RecordStorageException, or the body's RecordTransactionAbort unchanged.
  void transact(const std::string& account, const RecordTransactionBody& body);

 private:
  RecordDatabase(std::string path, Options options);
  void open();
  void close();
  void checkSchemaVersion();
  void createSchemaIfNeeded();
  [[noreturn]] void fail(int code, const char* what);
  void exec(const char* sql, const char* what);
  void rollbackQuietly();

  std::string path_;
  std::string displayName_;
  Options options_;
  sqlite3* db_ = nullptr;
  AsyncTurnQueue queue_;
};

}  // namespace velmora
