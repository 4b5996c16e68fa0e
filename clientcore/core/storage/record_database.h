#pragma once

// RecordDatabase: one record store file as the main loop sees it, shared by every SQLiteRecordStorage that
// names the same path, so that they share one line of transactions. It owns the file's RecordConnection and a
// BackgroundQueue: every transaction (its statements, SQLite's busy wait for another process, the commit's
// flush to disk) runs on that queue's worker, one after another in the order they were started, and only the
// worker ever uses the connection. A read is a transaction too, so it sees every write started before it.
//
// Created without touching the disk; the connection opens the file at the first transaction (see
// record_connection.h for the file, its settings and what happens to a damaged one). Destroying the database
// waits for the transactions already queued, so none is lost at exit; nobody is resumed by them then.

#include <cstdint>
#include <memory>
#include <string>

#include "clientcore/core/storage/record_connection.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/background_queue.h"

namespace velmora {

class RecordDatabase : public std::enable_shared_from_this<RecordDatabase> {
 public:
  using Options = RecordDatabaseOptions;

  // The shared instance for `path` (made absolute); created without touching the disk.
  static std::shared_ptr<RecordDatabase> forPath(const std::string& path, Options options = {});

  RecordDatabase(const RecordDatabase&) = delete;
  RecordDatabase& operator=(const RecordDatabase&) = delete;
  ~RecordDatabase();

  const std::string& path() const { return path_; }

  // Queues one read-decide-write transaction behind every one started before it. `body` runs on the worker
  // thread: it must hold what it needs by value and touch nothing of the main loop. Ends once the transaction
  // committed (to disk), or with RecordStorageException, or with the body's RecordTransactionAbort unchanged;
  // in both failure cases nothing changed. A failure is logged even when its caller is gone by then.
  engine::Task<void> transact(std::string account, RecordTransactionBody body);

  // How many statements the connections of this file have prepared, as of the last finished transaction: a
  // fixed number per opening, however many transactions follow.
  std::uint64_t statementsPrepared() const { return statementsPrepared_; }

 private:
  RecordDatabase(std::string path, Options options);
  void takeOver(const RecordTransactionReport& report);

  std::string path_;
  std::string displayName_;
  std::uint64_t statementsPrepared_ = 0;
  // Whether a transaction was ever handed out: only then may the worker have opened the connection.
  bool transacted_ = false;
  // Used by the worker only; the queue runs its closing job before the queue itself goes.
  std::unique_ptr<RecordConnection> connection_;
  // Last, so that it goes first: it finishes the queued transactions while the rest is still there.
  engine::BackgroundQueue queue_;
};

}  // namespace velmora
