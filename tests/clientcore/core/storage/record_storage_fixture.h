#pragma once

// For the record store tests: a fixture with a fresh folder and a short busy time-out, a raw second view of a
// store file, and one-line reads and writes that run the main loop until the transaction has come back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::recordtest {

// A pending record as some journal might write it.
class PendingOrderExists : public RecordTransactionAbort {
 public:
  explicit PendingOrderExists(std::string record) : record(std::move(record)) {}
  std::string record;
};

// Reads the file with a connection of its own, as another program would see it.
struct RawView {
  explicit RawView(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~RawView() { sqlite3_close_v2(db); }
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt, 0)) : "<null>");
    }
    sqlite3_finalize(stmt);
    return out;
  }
  sqlite3* db = nullptr;
};

inline std::optional<std::string> readRecord(TransactionalRecordStorage& storage,
                                             const std::string& account) {
  return testing::runUntilDone(storage.transaction(
      account, [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
}

inline void writeRecord(TransactionalRecordStorage& storage, const std::string& account,
                        std::optional<std::string> value) {
  testing::runUntilDone(storage.transaction(
      account, [value](const std::optional<std::string>&, RecordWrite& write) { write(value); }));
}

inline RecordStorageException::Kind failureKind(TransactionalRecordStorage& storage,
                                                const std::string& account) {
  try {
    (void)readRecord(storage, account);
  } catch (const RecordStorageException& error) {
    return error.kind();
  }
  ADD_FAILURE() << "the transaction did not fail";
  return RecordStorageException::Kind::statementFailed;
}

class RecordStorageTest : public ::testing::Test {
 protected:
  std::string dir = testing::makeTempDir("records");
  SQLiteRecordStorage::Options options{.directory = dir,
                                       .database = {.busyTimeout = std::chrono::milliseconds(50)}};
  std::string path = dir + "/journal.db";
};

}  // namespace velmora::recordtest
