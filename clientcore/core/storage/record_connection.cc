#include "clientcore/core/storage/record_connection.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <utility>

#include "clientcore/core/utils/private_files.h"
#include "engine/async/errors.h"

namespace velmora {
namespace {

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

// Thrown inside the connection only: the failure for the caller and the warning for the main loop's log.
struct Failed {
  std::exception_ptr error;
  RecordTransactionReport::Note note;
};

}  // namespace

void RecordConnection::Statement::finalize() noexcept {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

int RecordConnection::Statement::prepare(sqlite3* db, const char* sql) {
  finalize();
  return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
}

void RecordConnection::Statement::reset() noexcept {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

RecordConnection::RecordConnection(std::string path, RecordDatabaseOptions options)
    : path_(std::move(path)), options_(options) {
  char* base = g_path_get_basename(path_.c_str());
  displayName_ = base;
  g_free(base);
}

RecordConnection::~RecordConnection() { close(); }

void RecordConnection::close() noexcept {
  for (Statement* statement : {&begin_, &select_, &upsert_, &erase_, &commit_, &rollback_}) {
    statement->finalize();
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

RecordTransactionReport RecordConnection::transact(const std::string& account,
                                                   const RecordTransactionBody& body) noexcept {
  RecordTransactionReport report;
  try {
    try {
      run(account, body);
    } catch (Failed& failed) {
      report.failure = failed.error;
      report.note = std::move(failed.note);
    } catch (...) {
      // The body's RecordTransactionAbort, unchanged.
      report.failure = std::current_exception();
    }
  } catch (...) {
    // Only running out of memory while handing a failure over gets here.
    report.failure = std::current_exception();
  }
  report.statementsPrepared = prepared_;
  return report;
}

void RecordConnection::fail(int code, const char* what) {
  const Kind kind = kindOf(code);
  std::string message = "Record store " + displayName_ + ": " + what;
  rollbackQuietly();
  // A connection that cannot read its file is dropped, so that a later transaction opens the file anew.
  if (kind == Kind::corrupt || kind == Kind::unavailable) close();
  std::optional<std::string> setAside;
  if (kind == Kind::corrupt && options_.damagedFile == RecordDatabaseOptions::DamagedFile::setAside)
    setAside = setDamagedFileAside();
  switch (kind) {
    case Kind::corrupt:
      message += setAside ? " (the file is not a usable database; it was set aside as " + *setAside + ")"
                          : " (the file is not a usable database; it was left untouched)";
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
  LogPayload payload{{"store", displayName_}, {"sqlite", sqlite3_errstr(code)}};
  if (setAside) payload["setAsideAs"] = *setAside;
  throw Failed{std::make_exception_ptr(RecordStorageException(kind, std::move(message))),
               {"Record transaction failed", std::move(payload), {}}};
}

std::optional<std::string> RecordConnection::setDamagedFileAside() noexcept {
  try {
    const std::string suffix = ".damaged-" + std::to_string(g_get_real_time() / 1000);
    if (g_rename(path_.c_str(), (path_ + suffix).c_str()) != 0) return std::nullopt;
    // The journal files belong to the damaged file; a new file must not pick them up.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      const std::string from = path_ + journal;
      if (g_file_test(from.c_str(), G_FILE_TEST_EXISTS))
        g_rename(from.c_str(), (path_ + suffix + journal).c_str());
    }
    return displayName_ + suffix;
  } catch (...) {
    return std::nullopt;
  }
}

void RecordConnection::exec(const char* sql, const char* what) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(sqlite3_extended_errcode(db_), what);
}

void RecordConnection::step(Statement& statement, const char* what) {
  if (sqlite3_step(statement.get()) == SQLITE_DONE) {
    statement.reset();
    return;
  }
  const int code = sqlite3_extended_errcode(db_);
  statement.reset();
  fail(code, what);
}

void RecordConnection::rollbackQuietly() noexcept {
  if (!db_ || sqlite3_get_autocommit(db_)) return;
  if (rollback_.get()) {
    sqlite3_step(rollback_.get());
    rollback_.reset();
  } else {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void RecordConnection::open() {
  char* folder = g_path_get_dirname(path_.c_str());
  const bool made = utils::makePrivateFolder(folder);
  g_free(folder);
  if (!made) fail(SQLITE_CANTOPEN, "cannot create its folder");
  utils::makePrivateDatabaseFile(path_);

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
    Statement check;
    ++prepared_;
    if (check.prepare(db_, "PRAGMA quick_check") != SQLITE_OK) {
      fail(sqlite3_extended_errcode(db_), "cannot check the database");
    }
    const int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) {
      fail(step == SQLITE_DONE ? SQLITE_CORRUPT : sqlite3_extended_errcode(db_), "cannot check the database");
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string(verdict) != "ok") fail(SQLITE_CORRUPT, "the database is damaged");
  }
  checkSchemaVersion();
  exec("PRAGMA journal_mode = WAL", "cannot choose the journal");
  createSchemaIfNeeded();
  prepareTransactionStatements();
}

void RecordConnection::prepareTransactionStatements() {
  const std::pair<Statement*, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&select_, "SELECT value FROM pending WHERE account = ?1"},
      {&upsert_, "INSERT OR REPLACE INTO pending (account, value) VALUES (?1, ?2)"},
      {&erase_, "DELETE FROM pending WHERE account = ?1"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : statements) {
    ++prepared_;
    if (statement->prepare(db_, sql) != SQLITE_OK) {
      fail(sqlite3_extended_errcode(db_), "cannot prepare the statements");
    }
  }
}

int RecordConnection::readSchemaVersion() {
  Statement read;
  ++prepared_;
  if (read.prepare(db_, "PRAGMA user_version") != SQLITE_OK || sqlite3_step(read.get()) != SQLITE_ROW) {
    fail(sqlite3_extended_errcode(db_), "cannot read the schema version");
  }
  return sqlite3_column_int(read.get(), 0);
}

void RecordConnection::checkSchemaVersion() {
  const int version = readSchemaVersion();
  if (version <= kSchemaVersion && version >= 0) return;
  throw Failed{
      std::make_exception_ptr(RecordStorageException(
          Kind::unsupportedVersion, "Record store " + displayName_ + ": schema version " +
                                        std::to_string(version) +
                                        " is newer than this client; the file was left untouched")),
      {"Record store has an unknown schema version", {{"store", displayName_}, {"version", version}}, {}}};
}

void RecordConnection::createSchemaIfNeeded() {
  exec("BEGIN IMMEDIATE", "cannot begin the schema check");
  if (readSchemaVersion() == 0) {
    bool hasTable = false;
    {
      Statement find;
      ++prepared_;
      if (find.prepare(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pending'") !=
          SQLITE_OK) {
        fail(sqlite3_extended_errcode(db_), "cannot read the schema");
      }
      const int step = sqlite3_step(find.get());
      if (step != SQLITE_ROW && step != SQLITE_DONE)
        fail(sqlite3_extended_errcode(db_), "cannot read the schema");
      hasTable = step == SQLITE_ROW;
    }
    if (!hasTable) exec(kCreateTable, "cannot create the table");
    exec("PRAGMA user_version = 1", "cannot set the schema version");
  }
  exec("COMMIT", "cannot commit the schema");
}

void RecordConnection::run(const std::string& account, const RecordTransactionBody& body) {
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
  // and the decision. Another process's lock is waited for here, up to the busy time-out.
  step(begin_, "cannot begin a transaction");

  std::optional<std::string> current;
  {
    sqlite3_stmt* select = select_.get();
    int code = sqlite3_bind_text(select, 1, account.data(), static_cast<int>(account.size()), SQLITE_STATIC);
    if (code == SQLITE_OK) code = sqlite3_step(select);
    if (code == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      const int size = sqlite3_column_bytes(select, 0);
      current.emplace(text ? std::string(text, static_cast<std::size_t>(size)) : std::string());
    } else if (code != SQLITE_DONE) {
      const int extended = sqlite3_extended_errcode(db_);
      select_.reset();
      fail(extended, "cannot read the record");
    }
    select_.reset();
  }

  RecordWrite write;
  try {
    body(current, write);
  } catch (const RecordTransactionAbort&) {
    rollbackQuietly();
    throw;
  } catch (...) {
    rollbackQuietly();
    throw Failed{std::make_exception_ptr(RecordStorageException(
                     Kind::bodyFailed, "Record store " + displayName_ + ": the transaction failed")),
                 {"Record transaction body failed",
                  {{"store", displayName_}},
                  engine::describeException(std::current_exception())}};
  }

  if (write.called()) {
    const bool remove = !write.value().has_value();
    Statement& change = remove ? erase_ : upsert_;
    sqlite3_stmt* stmt = change.get();
    int code = sqlite3_bind_text(stmt, 1, account.data(), static_cast<int>(account.size()), SQLITE_STATIC);
    if (code == SQLITE_OK && !remove) {
      const std::string& value = *write.value();
      code = sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }
    if (code != SQLITE_OK) {
      const int extended = sqlite3_extended_errcode(db_);
      change.reset();
      fail(extended, "cannot write the record");
    }
    step(change, "cannot write the record");
  }
  step(commit_, "cannot commit the transaction");
}

}  // namespace velmora
