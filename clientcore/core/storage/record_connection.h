#pragma once

// RecordConnection: the SQLite connection of one record store file, used only by that store's worker thread
// (RecordDatabase queues every transaction there). It opens the file lazily at the first transaction and
// forgets a failed opening, so the next transaction tries again once the folder or file is usable.
//
// The file holds one table, pending(account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL), schema version 1
// (PRAGMA user_version). The connection runs with synchronous = FULL (each commit reaches the disk),
// secure_delete = ON, the WAL journal where the file system allows it (else the rollback journal), and a busy
// time-out for writers of other processes. The statements of a transaction are prepared once per connection
// and reused; keys and values reach SQLite only as bound parameters.
//
// A file that is not a database of this store or is damaged is never rewritten: it is moved aside, under its
// name followed by ".damaged-" and the time in milliseconds (with its journal files beside it), the failure
// names it, and the next transaction starts a new file. A damaged journal left in place would fail every
// later operation, its discard included, and lock the user out of what it guards for good; its bytes stay on
// disk under the new name for recovery. A file of a newer schema is no damage and stays as it is.
//
// Nothing here logs or touches main-loop state: a transaction returns a RecordTransactionReport, which the
// main loop takes over (it logs the note and hands the failure to the caller).

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/storage/transactional_record_storage.h"

namespace velmora {

struct RecordDatabaseOptions {
  // How long a transaction waits for another process's write lock before it fails as busy. The wait happens
  // on the store's worker thread, where it holds up only this store's later transactions; in practice only a
  // second process on the same file could hold the lock.
  std::chrono::milliseconds busyTimeout{2000};
  // What becomes of a damaged file (see above): set aside for a fresh start, or (keep) left in place for a
  // tool that inspects it.
  enum class DamagedFile { keep, setAside };
  DamagedFile damagedFile = DamagedFile::setAside;
};

// What one transaction left for the main loop.
struct RecordTransactionReport {
  // A RecordStorageException, or the body's RecordTransactionAbort unchanged; null when it committed.
  std::exception_ptr failure;
  // The warning that goes with a failure.
  struct Note {
    std::string message;
    LogPayload payload;
    std::optional<std::string> error;
  };
  std::optional<Note> note;
  // How many statements this connection object has prepared so far, openings included.
  std::uint64_t statementsPrepared = 0;
};

class RecordConnection {
 public:
  RecordConnection(std::string path, RecordDatabaseOptions options);
  RecordConnection(const RecordConnection&) = delete;
  RecordConnection& operator=(const RecordConnection&) = delete;
  ~RecordConnection();

  // Runs one read-decide-write transaction, opening the file first when it is not open. Never throws.
  RecordTransactionReport transact(const std::string& account, const RecordTransactionBody& body) noexcept;
  void close() noexcept;

 private:
  // A statement prepared once and reset after each use.
  class Statement {
   public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { finalize(); }
    sqlite3_stmt* get() const { return stmt_; }
    void finalize() noexcept;
    int prepare(sqlite3* db, const char* sql);
    // Clears the last run and its bindings, so that no value outlives the transaction it belonged to.
    void reset() noexcept;

   private:
    sqlite3_stmt* stmt_ = nullptr;
  };

  void run(const std::string& account, const RecordTransactionBody& body);
  void open();
  void prepareTransactionStatements();
  void checkSchemaVersion();
  void createSchemaIfNeeded();
  int readSchemaVersion();
  [[noreturn]] void fail(int code, const char* what);
  // Moves the closed file and its journal files aside; the new name of the file, or nothing when it could
  // not be moved.
  std::optional<std::string> setDamagedFileAside() noexcept;
  void exec(const char* sql, const char* what);
  // Runs a reusable statement that returns no rows.
  void step(Statement& statement, const char* what);
  void rollbackQuietly() noexcept;

  std::string path_;
  std::string displayName_;
  RecordDatabaseOptions options_;
  sqlite3* db_ = nullptr;
  std::uint64_t prepared_ = 0;
  Statement begin_;
  Statement select_;
  Statement upsert_;
  Statement erase_;
  Statement commit_;
  Statement rollback_;
};

}  // namespace velmora
