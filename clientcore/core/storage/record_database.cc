#include "clientcore/core/storage/record_database.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <map>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr const char* kLogName = "RecordStorage";
constexpr const char* kCreateTable =
    "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
constexpr int kSchemaVersion = 1;

using Kind = RecordStorageException::Kind;

Kind kindOf(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return Kind::corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Kind::busy;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_AUTH:
      return Kind::unavailable;
    default:
      return Kind::statementFailed;
  }
}

std::map<std::string, std::weak_ptr<RecordDatabase>>& registry() {
  static std::map<std::string, std::weak_ptr<RecordDatabase>> instances;
  return instances;
}

// A prepared statement, finalized when it goes out of scope. Values are only ever bound, never spliced.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return code_; }
  int bindText(int index, const std::string& text) {
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  int step() { return sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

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
    : path_(std::move(path)), options_(options) {
  char* base = g_path_get_basename(path_.c_str());
  displayName_ = base;
  g_free(base);
}

RecordDatabase::~RecordDatabase() {
  close();
  auto& instances = registry();
  auto it = instances.find(path_);
  if (it != instances.end() && it->second.expired()) instances.erase(it);
}

void RecordDatabase::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void RecordDatabase::fail(int code, const char* what) {
  const Kind kind = kindOf(code);
  std::string message = "Record store " + displayName_ + ": " + what;
  switch (kind) {
    case Kind::corrupt:
      message += " (the file is not a usable database; it was left untouched)";
      break;
    case Kind::busy:
      message += " (another process holds the database)";
      break;
    case Kind::unavailable:
      message += " (the file cannot be opened or written)";
      break;
    default:
      break;
  }
  message += std::string(": ") + sqlite3_errstr(code);
  rollbackQuietly();
  // A connection that cannot read its file is dropped, so that a later transaction opens the file anew.
  if (kind == Kind::corrupt || kind == Kind::unavailable) close();
  devWarn("Record transaction failed", kLogName, {{"store", displayName_}, {"sqlite", sqlite3_errstr(code)}});
  throw RecordStorageException(kind, std::move(message));
}

void RecordDatabase::exec(const char* sql, const char* what) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(sqlite3_extended_errcode(db_), what);
}

void RecordDatabase::rollbackQuietly() {
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void RecordDatabase::open() {
  char* folder = g_path_get_dirname(path_.c_str());
  const int made = g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (made != 0) fail(SQLITE_CANTOPEN, "cannot create its folder");

  const int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    const int extended = db_ ? sqlite3_extended_errcode(db_) : code;
    close();
    fail(extended, "cannot open the database");
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
  exec("PRAGMA synchronous = FULL", "cannot set synchronous writes");
  exec("PRAGMA secure_delete = ON", "cannot set secure delete");
  // Everything up to the schema check only reads: a file that is not a database, is damaged or comes from a
  // newer client fails before anything could write to it (even the journal mode is part of the file header).
  {
    Statement check(db_, "PRAGMA quick_check");
    if (check.prepared() != SQLITE_OK) fail(sqlite3_extended_errcode(db_), "cannot check the database");
    const int step = check.step();
    if (step != SQLITE_ROW)
      fail(step == SQLITE_DONE ? SQLITE_CORRUPT : sqlite3_extended_errcode(db_), "cannot check the database");
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string(verdict) != "ok") fail(SQLITE_CORRUPT, "the database is damaged");
  }
  checkSchemaVersion();
  exec("PRAGMA journal_mode = WAL", "cannot choose the journal");
  createSchemaIfNeeded();
}

void RecordDatabase::checkSchemaVersion() {
  Statement read(db_, "PRAGMA user_version");
  if (read.prepared() != SQLITE_OK || read.step() != SQLITE_ROW) {
    fail(sqlite3_extended_errcode(db_), "cannot read the schema version");
  }
  const int version = sqlite3_column_int(read.get(), 0);
  if (version <= kSchemaVersion && version >= 0) return;
  devWarn("Record store has an unknown schema version", kLogName,
          {{"store", displayName_}, {"version", version}});
  throw RecordStorageException(Kind::unsupportedVersion,
                               "Record store " + displayName_ + ": schema version " +
                                   std::to_string(version) +
                                   " is newer than this client; the file was left untouched");
}

void RecordDatabase::createSchemaIfNeeded() {
  exec("BEGIN IMMEDIATE", "cannot begin the schema check");
  int version = 0;
  {
    Statement read(db_, "PRAGMA user_version");
    if (read.prepared() != SQLITE_OK || read.step() != SQLITE_ROW) {
      fail(sqlite3_extended_errcode(db_), "cannot read the schema version");
    }
    version = sqlite3_column_int(read.get(), 0);
  }
  if (version == 0) {
    bool hasTable = false;
    {
      Statement find(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pending'");
      if (find.prepared() != SQLITE_OK) fail(sqlite3_extended_errcode(db_), "cannot read the schema");
      const int step = find.step();
      if (step != SQLITE_ROW && step != SQLITE_DONE)
        fail(sqlite3_extended_errcode(db_), "cannot read the schema");
      hasTable = step == SQLITE_ROW;
    }
    if (!hasTable) exec(kCreateTable, "cannot create the table");
    exec("PRAGMA user_version = 1", "cannot set the schema version");
  }
  exec("COMMIT", "cannot commit the schema");
}

void RecordDatabase::transact(const std::string& account, const RecordTransactionBody& body) {
  if (!db_) {
    try {
      open();
    } catch (...) {
      // A half-finished opening is forgotten whole; the next transaction starts from the folder again.
      close();
      throw;
    }
  }
  // The write lock is taken before the read, so that no other writer can change the record between the read
  // and the decision.
  exec("BEGIN IMMEDIATE", "cannot begin a transaction");

  std::optional<std::string> current;
  {
    Statement select(db_, "SELECT value FROM pending WHERE account = ?1");
    if (select.prepared() != SQLITE_OK) fail(sqlite3_extended_errcode(db_), "cannot read the record");
    if (select.bindText(1, account) != SQLITE_OK)
      fail(sqlite3_extended_errcode(db_), "cannot read the record");
    const int step = select.step();
    if (step == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      const int size = sqlite3_column_bytes(select.get(), 0);
      current.emplace(text ? std::string(text, static_cast<std::size_t>(size)) : std::string());
    } else if (step != SQLITE_DONE) {
      fail(sqlite3_extended_errcode(db_), "cannot read the record");
    }
  }

  RecordWrite write;
  try {
    body(current, write);
  } catch (const RecordTransactionAbort&) {
    rollbackQuietly();
    throw;
  } catch (const std::exception& error) {
    rollbackQuietly();
    devWarn("Record transaction body failed", kLogName, {{"store", displayName_}}, error.what());
    throw RecordStorageException(Kind::bodyFailed,
                                 "Record store " + displayName_ + ": the transaction failed");
  } catch (...) {
    rollbackQuietly();
    devWarn("Record transaction body failed", kLogName, {{"store", displayName_}}, "unknown failure");
    throw RecordStorageException(Kind::bodyFailed,
                                 "Record store " + displayName_ + ": the transaction failed");
  }

  if (write.called()) {
    const bool remove = !write.value().has_value();
    Statement change(db_, remove ? "DELETE FROM pending WHERE account = ?1"
                                 : "INSERT OR REPLACE INTO pending (account, value) VALUES (?1, ?2)");
    if (change.prepared() != SQLITE_OK) fail(sqlite3_extended_errcode(db_), "cannot write the record");
    if (change.bindText(1, account) != SQLITE_OK ||
        (!remove && change.bindText(2, *write.value()) != SQLITE_OK)) {
      fail(sqlite3_extended_errcode(db_), "cannot write the record");
    }
    if (change.step() != SQLITE_DONE) fail(sqlite3_extended_errcode(db_), "cannot write the record");
  }
  exec("COMMIT", "cannot commit the transaction");
}

}  // namespace velmora
