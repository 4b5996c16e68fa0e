/*
 * Keeps log rows in a SQLite file and marks, deletes or clears them on request. The public methods
 * do no database work themselves: they hand it to queue_ together with a shared Connection, which
 * owns the SQLite handle. init() must succeed first, since until then Connection::run does
 * nothing. Opening creates or upgrades the schema in one transaction, and a file whose failure
 * shows it to be unusable is deleted and made once more. Other failures, such as a lock held too
 * long, reach the caller and leave the file alone.
 */
#include "clientcore/core/logging/log_database.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/private_files.h"

namespace velmora {

namespace {

// How long a statement waits for a lock another process holds before it fails.
constexpr int kBusyTimeoutMs = 2000;
constexpr std::size_t kIdsPerStatement = 500;

// There is no IF NOT EXISTS: a file of version 0 that already has a logs table fails here with
// SQLITE_ERROR, which fileIsUnusable counts as a reason to replace the file.
constexpr const char* kCreateTable =
    "CREATE TABLE logs (id TEXT PRIMARY KEY, timestamp INTEGER NOT NULL, level TEXT NOT NULL, "
    "message TEXT NOT NULL, logger_name TEXT, metadata TEXT, error_message TEXT, stack_trace TEXT, "
    "trace_id TEXT, span_id TEXT, request_id TEXT, synced INTEGER DEFAULT 0)";
constexpr const char* kCreateIndexes[] = {
    "CREATE INDEX idx_synced ON logs(synced)",
    "CREATE INDEX idx_timestamp ON logs(timestamp)",
    "CREATE INDEX idx_level ON logs(level)",
    "CREATE INDEX idx_trace_id ON logs(trace_id)",
};
// A new file gets these columns and this index from the statements above, so these steps are only
// for files marked below version 2.
constexpr const char* kUpgradeFrom1[] = {
    "ALTER TABLE logs ADD COLUMN trace_id TEXT",
    "ALTER TABLE logs ADD COLUMN span_id TEXT",
    "CREATE INDEX idx_trace_id ON logs(trace_id)",
};
constexpr const char* kClearAll = "DELETE FROM logs";

// A failure of SQLite, with its result code: the caller tells a file worth replacing from a passing one.
class SqliteFailure : public std::runtime_error {
 public:
  SqliteFailure(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A file of a schema this code cannot use.
class UnknownSchema : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    // SQLite allocated the message, so it is copied into a string before being freed; without one,
    // the general text for the code is used.
    std::string text = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteFailure(code, text);
  }
}

int userVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  if (code != SQLITE_OK) throw SqliteFailure(code, sqlite3_errmsg(db));
  code = sqlite3_step(statement);
  // The value is read while the row is still current, and the statement is finalized before the
  // throw so that a failure does not leak it.
  const int version = code == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  sqlite3_finalize(statement);
  if (code != SQLITE_ROW) throw SqliteFailure(code, sqlite3_errmsg(db));
  return version;
}

void onCreate(sqlite3* db) {
  execute(db, kCreateTable);
  for (const char* index : kCreateIndexes) execute(db, index);
}

// The steps build on each other: a file of version 1 gains the columns and is then emptied, one of
// version 2 is only emptied.
void onUpgrade(sqlite3* db, int oldVersion) {
  if (oldVersion < 2) {
    for (const char* step : kUpgradeFrom1) execute(db, step);
  }
  if (oldVersion < 3) execute(db, kClearAll);
}

// Creates or upgrades the schema, and stores its version, in one transaction.
void prepareSchema(sqlite3* db) {
  // Takes the write lock before the version is read. Two processes opening the same new file
  // therefore cannot both see version 0 and create the tables; the second waits, then reads the
  // version the first one stored.
  execute(db, "BEGIN IMMEDIATE");
  try {
    const int version = userVersion(db);
    if (version > LogDatabase::kSchemaVersion) {
      throw UnknownSchema("schema version " + std::to_string(version) + " is newer than this release's");
    }
    if (version == 0) {
      onCreate(db);
    } else if (version < LogDatabase::kSchemaVersion) {
      onUpgrade(db, version);
    }
    execute(db, ("PRAGMA user_version = " + std::to_string(LogDatabase::kSchemaVersion)).c_str());
    execute(db, "COMMIT");
  } catch (...) {
    // The result is ignored so that the caller sees the failure that led here, not one from the
    // rollback.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

sqlite3* openFile(const std::string& path) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, so two threads must never
  // use it at once. Database work added later belongs on queue_ like the rest.
  const int code = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // A failed open usually still yields a handle, which has to be closed, but only after its
    // message has been copied.
    sqlite3_close(db);
    throw SqliteFailure(code, "cannot open " + path + ": " + text);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

// Whether a failure says the file itself is unusable (rather than the disk, a lock or the folder).
bool fileIsUnusable(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const UnknownSchema&) {
    return true;
  } catch (const SqliteFailure& error) {
    // The low byte is the primary code: an extended code such as 267 (SQLITE_CORRUPT_VTAB) gives
    // 11, SQLITE_CORRUPT. Busy, full-disk and I/O errors are not in the list, so they never cost
    // the file.
    const int primary = error.code() & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
           primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH || primary == SQLITE_CONSTRAINT;
  } catch (...) {
    return false;
  }
}

std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

void removeFile(const std::string& path) {
  // The side files go too, because SQLite could apply a leftover journal to the new database of
  // the same name. One that does not exist is no error.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (g_remove(file.c_str()) != 0 && errno != ENOENT) {
      throw std::runtime_error("cannot remove " + file + ": " + std::strerror(errno));
    }
  }
}

// `sql` with "?" for each of `count` ids, joined by ",".
std::string withPlaceholders(std::string_view head, std::size_t count) {
  // The head must end in an open bracket: "... IN (" with a count of 3 becomes "... IN (?,?,?)".
  std::string sql(head);
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ",?";
  sql += ")";
  return sql;
}

}  // namespace

struct LogDatabase::Connection {
  sqlite3* db = nullptr;
  // Why the file found at the last open was made anew; empty when it was not.
  std::string replacedBecause;
  ~Connection() {
    if (db) sqlite3_close(db);
  }

  void open(const std::string& directory, const std::string& path) {
    // db is set only at the very end of open(), so a repeated call after success does nothing and
    // one after a failure starts afresh.
    if (db) return;
    if (!utils::makePrivateFolder(directory)) {
      throw std::runtime_error("cannot create " + directory + ": " + std::strerror(errno));
    }
    utils::makePrivateDatabaseFile(path);
    // SQLite reads the file lazily, so one that is not a database usually opens without complaint
    // and fails at the first statement in prepareSchema, inside the try below.
    sqlite3* candidate = openFile(path);
    try {
      prepareSchema(candidate);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      // Closed before removeFile, so that the file is not deleted under an open connection.
      sqlite3_close(candidate);
      if (!fileIsUnusable(failure)) throw;
      replacedBecause = describe(failure);
      // A leftover that cannot be used: it holds nothing worth keeping, so it is made anew.
      removeFile(path);
      candidate = openFile(path);
      try {
        prepareSchema(candidate);
      } catch (...) {
        // A second failure is final, whatever its kind, so the replacement cannot loop.
        sqlite3_close(candidate);
        throw;
      }
    }
    db = candidate;
  }

  void run(const std::string& sql, const std::vector<std::string>& ids) {
    if (!db) return;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code != SQLITE_OK) throw SqliteFailure(code, sqlite3_errmsg(db));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Parameters count from 1, and SQLITE_TRANSIENT makes SQLite take its own copy of each id.
      sqlite3_bind_text(statement, static_cast<int>(i + 1), ids[i].data(), static_cast<int>(ids[i].size()),
                        SQLITE_TRANSIENT);
    }
    code = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE) throw SqliteFailure(code, sqlite3_errmsg(db));
  }

  // The statement for each run of at most kIdsPerStatement ids, so that no statement has more parameters
  // than SQLite takes.
  void runInChunks(const std::vector<std::string>& ids, std::string (*statementFor)(std::size_t)) {
    // Each chunk commits by itself. 1200 ids run as 500, 500 and 200; if the second statement
    // fails, the rows of the first 500 stay changed and the last 200 ids are not tried.
    for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
      const std::size_t end = std::min(ids.size(), start + kIdsPerStatement);
      const std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                           ids.begin() + static_cast<std::ptrdiff_t>(end));
      run(statementFor(chunk.size()), chunk);
    }
  }
};

// path_ is built from the member directory_, not from the parameter, which may already be moved
// from; directory_ must therefore stay declared before path_. Nothing is opened here.
LogDatabase::LogDatabase(std::string directory)
    : directory_(directory.empty() ? defaultDirectory() : std::move(directory)),
      path_(directory_ + "/" + std::string(kFileName)),
      connection_(std::make_shared<Connection>()),
      queue_("log-database") {}

LogDatabase::~LogDatabase() = default;

std::string LogDatabase::defaultDirectory() {
  return PlatformUtils::applicationSupportDirectory() + "/databases";
}

std::string LogDatabase::markSyncedStatement(std::size_t count) {
  return withPlaceholders("UPDATE logs SET synced = 1 WHERE id IN (", count);
}

std::string LogDatabase::deleteByIdsStatement(std::size_t count) {
  return withPlaceholders("DELETE FROM logs WHERE id IN (", count);
}

engine::Task<void> LogDatabase::init() {
  engine::Task<std::string> opened =
      queue_.run([connection = connection_, directory = directory_, path = path_] {
        connection->open(directory, path);
        // Hands the reason over once and clears it, so a later init() does not report the same
        // replacement again.
        return std::exchange(connection->replacedBecause, std::string());
      });
  const std::string replacedBecause = co_await std::move(opened);
  if (!replacedBecause.empty()) {
    devLog("LogDatabase: made " + path_ + " anew, the file left there could not be used: " + replacedBecause,
           "LogDatabase", {.level = LogLevel::debug, .sendRemote = false});
  }
}

engine::Task<void> LogDatabase::clearAll() {
  engine::Task<void> cleared = queue_.run([connection = connection_] { connection->run(kClearAll, {}); });
  co_await std::move(cleared);
}

engine::Task<void> LogDatabase::markSynced(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  engine::Task<void> marked = queue_.run([connection = connection_, ids = std::move(ids)] {
    connection->runInChunks(ids, &LogDatabase::markSyncedStatement);
  });
  co_await std::move(marked);
}

engine::Task<void> LogDatabase::deleteByIds(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  // The ids move into the work, which keeps them alive until the last chunk has run.
  engine::Task<void> deleted = queue_.run([connection = connection_, ids = std::move(ids)] {
    connection->runInChunks(ids, &LogDatabase::deleteByIdsStatement);
  });
  co_await std::move(deleted);
}

}  // namespace velmora
