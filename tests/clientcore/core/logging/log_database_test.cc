// The local log database on real files: the schema of a first start, what happens to every kind of file a
// previous run (or another program) left, the operations before and after opening, and a folder that cannot
// be made. The test reads and writes the file with SQLite directly, beside the store.
#include "clientcore/core/logging/log_database.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// The file seen from outside the store.
class Sqlite {
 public:
  explicit Sqlite(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
  }
  ~Sqlite() { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }

  // The first column of every row, as text.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
  }

  std::vector<std::string> columns() {
    return column("SELECT name FROM pragma_table_info('logs') ORDER BY cid");
  }
  std::vector<std::string> indexes() {
    return column(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'logs' AND sql IS NOT NULL "
        "ORDER BY name");
  }
  std::string version() { return column("PRAGMA user_version").at(0); }
  std::vector<std::string> ids() { return column("SELECT id FROM logs ORDER BY id"); }
  std::vector<std::string> synced() { return column("SELECT id FROM logs WHERE synced = 1 ORDER BY id"); }

  void insert(const std::string& id) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db_, "INSERT INTO logs (id, timestamp, level, message) VALUES (?, 1, 'info', 'm')",
                           -1, &statement, nullptr),
        SQLITE_OK);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }

 private:
  sqlite3* db_ = nullptr;
};

const std::vector<std::string> kColumns = {"id",          "timestamp", "level",         "message",
                                           "logger_name", "metadata",  "error_message", "stack_trace",
                                           "trace_id",    "span_id",   "request_id",    "synced"};
const std::vector<std::string> kIndexes = {"idx_level", "idx_synced", "idx_timestamp", "idx_trace_id"};

// The columns in their order of a new file; an upgraded one has the trace columns last.
void expectCurrentSchema(const std::string& path, bool inOrder = true) {
  Sqlite file(path);
  EXPECT_EQ(file.version(), "3");
  std::vector<std::string> columns = file.columns();
  std::vector<std::string> expected = kColumns;
  if (!inOrder) {
    std::sort(columns.begin(), columns.end());
    std::sort(expected.begin(), expected.end());
  }
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(file.indexes(), kIndexes);
}

TEST(LogDatabase, aFirstStartMakesTheFolderTheFileAndTheSchema) {
  const std::string directory = testing::makeTempDir("logdb") + "/data/app/databases";
  LogDatabase database(directory);
  EXPECT_EQ(database.path(), directory + "/velmora_logs.db");
  runUntilDone(database.init());
  expectCurrentSchema(database.path());
  EXPECT_TRUE(Sqlite(database.path()).ids().empty());

  // A second init changes nothing, rows included.
  Sqlite(database.path()).insert("kept");
  runUntilDone(database.init());
  EXPECT_EQ(Sqlite(database.path()).ids(), std::vector<std::string>{"kept"});
  EXPECT_EQ(LogDatabase::defaultDirectory().substr(LogDatabase::defaultDirectory().size() - 10),
            "/databases");
}

TEST(LogDatabase, whateverFileWasLeftTheStoreOpensWithTheCurrentSchemaAndNoOldRows) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> leave;
    bool rowsRemainUntilCleared;
    bool replaced;               // made anew, which one line says
    bool columnsInOrder = true;  // an upgrade adds the trace columns last
  };
  const std::vector<Case> cases = {
      {"a file of version 2 with rows",
       [](const std::string& path) {
         Sqlite file(path);
         file.exec(
             "CREATE TABLE logs (id TEXT PRIMARY KEY, timestamp INTEGER NOT NULL, level TEXT NOT NULL, "
             "message TEXT NOT NULL, logger_name TEXT, metadata TEXT, error_message TEXT, stack_trace TEXT, "
             "trace_id TEXT, span_id TEXT, request_id TEXT, synced INTEGER DEFAULT 0)");
         for (const char* index :
              {"CREATE INDEX idx_synced ON logs(synced)",
               "CREATE INDEX idx_timestamp ON "
               "logs(timestamp)",
               "CREATE INDEX idx_level ON logs(level)", "CREATE INDEX idx_trace_id ON logs(trace_id)"}) {
           file.exec(index);
         }
         file.insert("old-1");
         file.exec("PRAGMA user_version = 2");
       },
       false, false},
      {"a file of version 1 without trace columns",
       [](const std::string& path) {
         Sqlite file(path);
         file.exec(
             "CREATE TABLE logs (id TEXT PRIMARY KEY, timestamp INTEGER NOT NULL, level TEXT NOT NULL, "
             "message TEXT NOT NULL, logger_name TEXT, metadata TEXT, error_message TEXT, stack_trace TEXT, "
             "request_id TEXT, synced INTEGER DEFAULT 0)");
         for (const char* index : {"CREATE INDEX idx_synced ON logs(synced)",
                                   "CREATE INDEX idx_timestamp ON "
                                   "logs(timestamp)",
                                   "CREATE INDEX idx_level ON logs(level)"}) {
           file.exec(index);
         }
         file.insert("old-1");
         file.exec("PRAGMA user_version = 1");
       },
       false, false, false},
      {"a file of version 3 with rows",
       [](const std::string& path) {
         {
           LogDatabase earlier(path.substr(0, path.rfind('/')));
           runUntilDone(earlier.init());
         }
         Sqlite(path).insert("old-1");
       },
       true, false},
      {"bytes that are no database",
       [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }, false, true},
      {"a database header followed by garbage",
       [](const std::string& path) {
         std::ofstream(path) << "SQLite format 3" << '\0' << std::string(8192, '\xff');
       },
       false, true},
      {"a file of a later version",
       [](const std::string& path) {
         Sqlite file(path);
         file.exec("CREATE TABLE logs (id TEXT PRIMARY KEY, payload BLOB)");
         file.exec("INSERT INTO logs (id) VALUES ('future')");
         file.exec("PRAGMA user_version = 9");
       },
       false, true},
      {"another program's table under version 0",
       [](const std::string& path) {
         Sqlite file(path);
         file.exec("CREATE TABLE logs (line TEXT)");
         file.exec("INSERT INTO logs VALUES ('x')");
       },
       false, true},
      {"an empty file", [](const std::string& path) { std::ofstream{path}; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = testing::makeTempDir("logdb");
    const std::string path = directory + "/velmora_logs.db";
    c.leave(path);
    std::vector<std::string> lines;
    setLocalDevLogSink([&](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
    LogDatabase database(directory);
    EXPECT_NO_THROW(runUntilDone(database.init()));
    setLocalDevLogSink({});
    EXPECT_EQ(lines.size(), c.replaced ? 1u : 0u) << (lines.empty() ? "" : lines[0]);
    expectCurrentSchema(path, c.columnsInOrder);
    EXPECT_EQ(Sqlite(path).ids().empty(), !c.rowsRemainUntilCleared);
    runUntilDone(database.clearAll());
    EXPECT_TRUE(Sqlite(path).ids().empty());
  }
}

TEST(LogDatabase, markSyncedAndDeleteByIdsTouchExactlyTheIdsGiven) {
  const std::string directory = testing::makeTempDir("logdb");
  LogDatabase database(directory);
  runUntilDone(database.init());
  Sqlite file(database.path());
  for (const char* id : {"a", "b", "c", "d", "it's"}) file.insert(id);

  runUntilDone(database.markSynced({"a", "c", "it's", "unknown"}));
  EXPECT_EQ(file.synced(), (std::vector<std::string>{"a", "c", "it's"}));
  runUntilDone(database.markSynced({}));
  runUntilDone(database.deleteByIds({"b", "it's"}));
  EXPECT_EQ(file.ids(), (std::vector<std::string>{"a", "c", "d"}));
  runUntilDone(database.deleteByIds({}));
  EXPECT_EQ(file.ids().size(), 3u);

  // More ids than one statement takes.
  std::vector<std::string> many;
  for (int i = 0; i < 1500; ++i) many.push_back("n" + std::to_string(i));
  file.exec("BEGIN");
  for (const std::string& id : many) file.insert(id);
  file.exec("COMMIT");
  runUntilDone(database.markSynced(many));
  EXPECT_EQ(file.synced().size(), 1502u);
  runUntilDone(database.deleteByIds(many));
  EXPECT_EQ(file.ids(), (std::vector<std::string>{"a", "c", "d"}));

  EXPECT_EQ(LogDatabase::markSyncedStatement(3), "UPDATE logs SET synced = 1 WHERE id IN (?,?,?)");
  EXPECT_EQ(LogDatabase::deleteByIdsStatement(1), "DELETE FROM logs WHERE id IN (?)");
}

TEST(LogDatabase, beforeOrAfterAFailedInitTheOperationsDoNothing) {
  const std::string root = testing::makeTempDir("logdb");
  {
    LogDatabase unopened(root + "/never");
    EXPECT_NO_THROW(runUntilDone(unopened.clearAll()));
    EXPECT_NO_THROW(runUntilDone(unopened.markSynced({"a"})));
    EXPECT_NO_THROW(runUntilDone(unopened.deleteByIds({"a"})));
    EXPECT_FALSE(g_file_test((root + "/never").c_str(), G_FILE_TEST_EXISTS));
  }
  // A file where the folder should be: the folder cannot be made.
  std::ofstream(root + "/blocked") << "x";
  LogDatabase blocked(root + "/blocked/databases");
  EXPECT_ANY_THROW(runUntilDone(blocked.init()));
  EXPECT_NO_THROW(runUntilDone(blocked.clearAll()));
  EXPECT_NO_THROW(runUntilDone(blocked.markSynced({"a"})));
  EXPECT_NO_THROW(runUntilDone(blocked.deleteByIds({"a"})));
}

}  // namespace
}  // namespace velmora
