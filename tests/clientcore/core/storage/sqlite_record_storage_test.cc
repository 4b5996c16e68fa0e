/*
 * Checks the SQLite record store against real files: what a transaction reads and commits, which
 * failures it reports, and what is left on disk afterwards. Tests drive the store through the
 * fixture's one-line reads and writes, which run a whole transaction to its end, then look at the
 * file again through a separate read-only connection or as raw bytes. A spawned process plays the
 * competing writer that holds the lock or dies mid-transaction. The last two tests build a store
 * with plain SQLite calls, damage it with a shared table of cases, and differ only in the option
 * for damaged files.
 */
#include "clientcore/core/storage/sqlite_record_storage.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clientcore/core/config/env.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/storage/record_storage_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using recordtest::failureKind;
using recordtest::PendingOrderExists;
using recordtest::RawView;
using recordtest::readRecord;
using recordtest::RecordStorageTest;
using recordtest::writeRecord;
using testing::runUntilDone;
using Kind = RecordStorageException::Kind;

// Returns the raw bytes, so two reads can be compared for an exact match. A file that cannot be
// opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Replaces the whole content. The stream is flushed and closed on return, so a store opened next
// sees the new bytes.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

TEST_F(RecordStorageTest, firstTransactionCreatesFolderFileAndSchema) {
  // Neither "a" nor "b" exists yet, so the store has to make two levels of folders.
  const std::string nested = dir + "/a/b";
  SQLiteRecordStorage storage("journal.db", {.directory = nested});
  EXPECT_FALSE(g_file_test((nested + "/journal.db").c_str(), G_FILE_TEST_EXISTS))
      << "created without touching disk";
  // Even a transaction that writes nothing opens the database and creates the schema.
  EXPECT_EQ(readRecord(storage, "acct"), std::nullopt);
  RawView raw(nested + "/journal.db");
  // SQLite keeps the text of the CREATE statement, so a reworded schema fails here even if it
  // means the same.
  EXPECT_EQ(raw.column("SELECT sql FROM sqlite_master WHERE name = 'pending'"),
            std::vector<std::string>{
                "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"});
  // The same version is set by hand in writeStoreWithManyRows; the "newer schema version" damage
  // case raises it to 2.
  EXPECT_EQ(raw.column("PRAGMA user_version"), std::vector<std::string>{"1"});
  // WAL mode is recorded in the file itself, which is why a second connection reports it too.
  EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(RecordStorageTest, createRecordStorageUsesTheApplicationFolderAndDbSuffix) {
  auto storage = createRecordStorage("velmora_greetings_v1");
  writeRecord(*storage, "k", "v");
  // The name was passed without a suffix; ".db" and the application's folder under the user data
  // folder must come from createRecordStorage.
  const std::string expected =
      std::string(g_get_user_data_dir()) + "/" + Env::appId() + "/velmora_greetings_v1.db";
  EXPECT_TRUE(g_file_test(expected.c_str(), G_FILE_TEST_IS_REGULAR)) << expected;
}

TEST_F(RecordStorageTest, refusesFileNamesWithAFolderPart) {
  // The refusal comes from the constructor, before a transaction is started. The empty name and
  // ".." hold no slash, so looking for a separator alone would not catch them.
  for (const char* name : {"", "..", "../escape.db", "a/b.db", "/abs.db"}) {
    EXPECT_THROW(SQLiteRecordStorage(name, options), std::invalid_argument) << name;
  }
}

// Each case: the record before, the calls of the write function, the record after.
struct WriteCase {
  const char* label;
  // No value means the key has no record when the case starts.
  std::optional<std::string> before;
  // One entry per call of the write function, in order. An entry without a value asks for
  // deletion, while an empty list means the function is not called.
  std::vector<std::optional<std::string>> writes;
  std::optional<std::string> after;
};

TEST_F(RecordStorageTest, writeFunctionRules) {
  const std::vector<WriteCase> cases = {
      {"no call leaves an existing record", "old", {}, "old"},
      {"no call on an empty key", std::nullopt, {}, std::nullopt},
      {"text then none deletes", "old", {"new", std::nullopt}, std::nullopt},
      {"none then text writes", std::nullopt, {std::nullopt, "new"}, "new"},
      {"none on an absent record", std::nullopt, {std::nullopt}, std::nullopt},
      {"text replaces", "old", {"new"}, "new"},
      {"empty text is a record", std::nullopt, {""}, ""},
      {"last of several texts wins", std::nullopt, {"a", "b", "c"}, "c"},
  };
  SQLiteRecordStorage storage("journal.db", options);
  // The cases share one store and one key. Writing `before` first resets the key, and a `before`
  // without a value deletes what the previous case left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeRecord(storage, "acct", c.before);
    const std::optional<std::string> seen = runUntilDone(storage.transaction(
        "acct", [writes = c.writes](const std::optional<std::string>& current, RecordWrite& write) {
          for (const auto& w : writes) write(w);
          // Returned after the writes, so `seen` shows that `current` stays the record as it was
          // at the start, whatever the body has asked for.
          return current;
        }));
    EXPECT_EQ(seen, c.before);
    EXPECT_EQ(readRecord(storage, "acct"), c.after);
    RawView raw(path);
    // The count arrives as text and is compared as text: "0" and "1" pass, "2" or "10" would not.
    EXPECT_LE(raw.column("SELECT count(*) FROM pending WHERE account = 'acct'").at(0), "1");
  }
}

TEST_F(RecordStorageTest, hostileKeysAndValuesRoundTripAsData) {
  SQLiteRecordStorage storage("journal.db", options);
  // The explicit length 10 keeps the bytes after the embedded NUL (3 + 1 + 6); without it the
  // string would end at "nul". The long text is 1 MiB.
  const std::vector<std::string> texts = {"'; DROP TABLE pending; --",
                                          "\" OR 1=1 --",
                                          std::string("nul\0inside", 10),
                                          "",
                                          "\xe2\x80\xae bidi \xd8\xa7\xd9\x84",
                                          std::string(1 << 20, 'x'),
                                          "?1 ?2 :name @x $y"};
  // Seven texts as keys times seven as values gives 49 writes, each read back at once. A later
  // value for the same key replaces the earlier one.
  for (const auto& key : texts) {
    for (const auto& value : texts) {
      writeRecord(storage, key, value);
      EXPECT_EQ(readRecord(storage, key), value);
    }
  }
  RawView raw(path);
  // Seven rows remain, one per key. A key cut at its NUL, two keys merged, or a dropped table
  // would change this answer.
  EXPECT_EQ(raw.column("SELECT count(*) FROM pending"),
            std::vector<std::string>{std::to_string(texts.size())});
  // A key that was not written finds nothing, so the "OR 1=1" text did not widen the lookup.
  EXPECT_EQ(readRecord(storage, "other"), std::nullopt);
}

TEST_F(RecordStorageTest, bodyResultIsTheTransactionResult) {
  SQLiteRecordStorage storage("journal.db", options);
  const int result = runUntilDone(
      storage.transaction("acct", [](const std::optional<std::string>& current, RecordWrite& write) {
        write("x");
        // The store is fresh, so `current` is empty and stays so after write("x"); the result is
        // 42, not 1.
        return current ? 1 : 42;
      }));
  EXPECT_EQ(result, 42);
}

TEST_F(RecordStorageTest, abortReachesTheCallerWithItsRecordAndChangesNothing) {
  SQLiteRecordStorage storage("journal.db", options);
  writeRecord(storage, "acct", "pending-1");
  try {
    runUntilDone(
        storage.transaction("acct", [](const std::optional<std::string>& current, RecordWrite& write) {
          // Requested before the throw, so the test fails if the store applies writes without
          // waiting for the body to finish.
          write("overwritten");
          throw PendingOrderExists(*current);
        }));
    FAIL() << "no abort";
  } catch (const PendingOrderExists& abort) {
    // The exception arrives as its own type, with the data the body put in it, not wrapped in a
    // RecordStorageException.
    EXPECT_EQ(abort.record, "pending-1");
  }
  EXPECT_EQ(readRecord(storage, "acct"), "pending-1");
}

TEST_F(RecordStorageTest, otherBodyFailureBecomesRecordStorageExceptionAndChangesNothing) {
  SQLiteRecordStorage storage("journal.db", options);
  writeRecord(storage, "acct", "kept");
  try {
    runUntilDone(storage.transaction("acct", [](const std::optional<std::string>&, RecordWrite& write) {
      // Asks for deletion before failing; the record must still be there at the end.
      write(std::nullopt);
      throw std::runtime_error("bug in the journal");
    }));
    FAIL() << "no failure";
  } catch (const RecordStorageException& error) {
    EXPECT_EQ(error.kind(), Kind::bodyFailed);
    // The caller gets the kind, but the body's own message must not leak into the store's
    // exception text.
    EXPECT_EQ(std::string(error.what()).find("bug in the journal"), std::string::npos);
  }
  EXPECT_EQ(readRecord(storage, "acct"), "kept");
}

TEST_F(RecordStorageTest, unusableFolderFailsAndHealsOnceUsable) {
  // A regular file stands where a parent folder is needed, so "sub" cannot be created below it.
  const std::string blocker = dir + "/blocked";
  writeFile(blocker, "a file where the folder should be");
  SQLiteRecordStorage storage("journal.db", {.directory = blocker + "/sub"});
  EXPECT_EQ(failureKind(storage, "acct"), Kind::unavailable);
  ASSERT_EQ(g_unlink(blocker.c_str()), 0);
  // The same store object is used again: a failed opening must not be remembered, and the next
  // transaction has to try afresh.
  writeRecord(storage, "acct", "now");
  EXPECT_EQ(readRecord(storage, "acct"), "now");
}

TEST_F(RecordStorageTest, interleavedTransactionsOnOneKeyFromTwoObjectsLoseNoUpdate) {
  SQLiteRecordStorage first("journal.db", options);
  SQLiteRecordStorage second("journal.db", options);
  // Both objects must resolve to one file, otherwise the test would not exercise two handles on
  // the same record.
  ASSERT_EQ(first.path(), second.path());
  // Every transaction appends its number to the record; each must see all those started before it.
  constexpr int kCount = 40;
  int finished = 0;
  // Sized up front because the coroutines keep references to its elements; growing it later would
  // move them.
  std::vector<std::string> seen(kCount);
  for (int i = 0; i < kCount; ++i) {
    auto& storage = i % 2 ? second : first;
    // The lambda captures nothing and takes its data as parameters, which the coroutine frame
    // keeps. Captures would belong to the temporary lambda, gone once this statement ends.
    engine::spawn([](TransactionalRecordStorage& s, int n, std::string& out,
                     int& done) -> engine::Task<void> {
      out =
          co_await s.transaction("acct", [n](const std::optional<std::string>& current, RecordWrite& write) {
            const std::string next = current.value_or("") + std::to_string(n) + ",";
            write(next);
            return current.value_or("");
          });
      ++done;
    }(storage, i, seen[i], finished));
  }
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return finished == kCount; }));
  std::string expected;
  for (int i = 0; i < kCount; ++i) {
    // Transaction 0 sees "", 1 sees "0,", 2 sees "0,1,". A lost update or a changed order leaves a
    // number missing or misplaced.
    EXPECT_EQ(seen[i], expected) << "transaction " << i;
    expected += std::to_string(i) + ",";
  }
  EXPECT_EQ(readRecord(first, "acct"), expected);
}

// A second process on the same file.
class ChildProcess {
 public:
  ChildProcess(const std::string& path, const std::string& account, std::size_t size) {
    // `argv` points into these strings, so they must stay unchanged until the spawn call returns.
    std::vector<std::string> args = {RECORD_STORAGE_CHILD, path, account, std::to_string(size)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out = -1;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for kill() to wait for; without it GLib would
    // reap the child itself and waitpid would find nothing.
    EXPECT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &pid_, nullptr, &out, nullptr, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    // Blocks until the child holds its transaction (or exits).
    std::string line;
    // Read byte by byte up to the newline. If the child exits early the pipe ends, the loop stops,
    // and the line is not "ready".
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    ready_ = line == "ready";
  }
  // Also covers a test that returns early from a failed ASSERT, so no child stays behind holding
  // the lock.
  ~ChildProcess() { kill(); }
  bool ready() const { return ready_; }
  // May be called twice, by the test and then by the destructor: the pid is reset to 0 and the
  // second call returns at once.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waits until the process is really gone, so its file locks are released before the test goes
    // on.
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
  }

 private:
  GPid pid_ = 0;
  bool ready_ = false;
};

TEST_F(RecordStorageTest, processKilledMidTransactionLeavesTheLastCommittedRecord) {
  SQLiteRecordStorage storage("journal.db", options);
  writeRecord(storage, "acct", "committed");
  // 4 MiB is far more than the child's tiny page cache holds, so uncommitted pages are already in
  // the journal when it is killed.
  ChildProcess child(path, "acct", 4 << 20);
  ASSERT_TRUE(child.ready());
  child.kill();
  EXPECT_EQ(readRecord(storage, "acct"), "committed");
  // A write after the kill shows that the dead process left neither a lock nor a journal that
  // blocks new commits.
  writeRecord(storage, "acct", "after");
  EXPECT_EQ(readRecord(storage, "acct"), "after");
  RawView raw(path);
  EXPECT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(RecordStorageTest, storeHeldByAnotherProcessFailsAsBusyAndLosesNothing) {
  SQLiteRecordStorage storage("journal.db", options);
  writeRecord(storage, "acct", "committed");
  // A small value is enough here: what matters is the write lock, which the child holds from BEGIN
  // IMMEDIATE on.
  ChildProcess child(path, "acct", 1000);
  ASSERT_TRUE(child.ready());
  // A read goes through the same kind of transaction as a write, so it too must give up after the
  // fixture's 50 ms time-out.
  EXPECT_EQ(failureKind(storage, "acct"), Kind::busy);
  child.kill();
  EXPECT_EQ(readRecord(storage, "acct"), "committed");
}

// Each case damages a store file in its own way; the store must report it and leave the bytes as they were.
struct DamageCase {
  const char* label;
  // Gets the path of a closed, valid store and changes the file in place.
  std::function<void(const std::string& path)> damage;
  Kind expected;
};

std::vector<DamageCase> damageCases() {
  return {
      {"not a database", [](const std::string& p) { writeFile(p, std::string(8192, 'j') + "not sqlite"); },
       Kind::corrupt},
      {"damaged table page",
       [](const std::string& p) {
         std::string bytes = readFile(p);
         // Makes sure there is a whole second page to overwrite; otherwise the loop below would
         // run past the end.
         ASSERT_GT(bytes.size(), 8192u);
         // With SQLite's default page size of 4096 bytes this is the second page. The first, with
         // the file header, stays intact, so the file still looks like a database and the damage
         // shows later.
         for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
         writeFile(p, bytes);
       },
       Kind::corrupt},
      {"newer schema version",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // The file stays a sound database; only its version is one above the 1 that the store
         // writes.
         sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       Kind::unsupportedVersion},
  };
}

// A committed store with rows on more than one page, checkpointed into the main file and closed.
void writeStoreWithManyRows(const std::string& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Makes the keys k1 to k200 with 128 hex characters each, about 25,600 characters of values,
  // which is well beyond the two pages the page damage needs.
  sqlite3_exec(db,
               "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
               "PRAGMA user_version = 1;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
               "INSERT INTO pending SELECT 'k' || i, hex(randomblob(64)) FROM n;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST_F(RecordStorageTest, damagedFilesAreReportedAndLeftUntouchedWhenAskedToKeepThem) {
  SQLiteRecordStorage::Options keepOptions = options;
  keepOptions.database.damagedFile = RecordDatabaseOptions::DamagedFile::keep;
  int n = 0;
  for (const auto& c : damageCases()) {
    SCOPED_TRACE(c.label);
    // A new name per case, so one case's damage cannot reach the next.
    const std::string name = "damaged" + std::to_string(n++) + ".db";
    const std::string file = dir + "/" + name;
    writeStoreWithManyRows(file);
    c.damage(file);
    // Taken after the damage and before the store exists, so any difference later is the store's
    // doing.
    const std::string before = readFile(file);
    SQLiteRecordStorage storage(name, keepOptions);
    EXPECT_EQ(failureKind(storage, "k1"), c.expected);
    try {
      // A write must be refused as well; accepting it would mean that the kept file had been
      // replaced or changed.
      writeRecord(storage, "k1", "must not land");
      ADD_FAILURE() << "the write was accepted";
    } catch (const RecordStorageException&) {
    }
    EXPECT_TRUE(readFile(file) == before) << "the damaged file was changed";
  }
}

// Every store by default: a journal's damaged file left in place would fail its discard too.
TEST_F(RecordStorageTest, aStoreSetsADamagedFileAsideAndStartsAfresh) {
  // The damaged-file option is left at its default, unlike in the test above.
  SQLiteRecordStorage::Options cacheOptions = options;
  int n = 0;
  for (const auto& c : damageCases()) {
    SCOPED_TRACE(c.label);
    const std::string name = "cache" + std::to_string(n++) + ".db";
    const std::string file = dir + "/" + name;
    writeStoreWithManyRows(file);
    c.damage(file);
    const std::string before = readFile(file);
    SQLiteRecordStorage storage(name, cacheOptions);
    // The first transaction still fails with the kind of damage, so the caller learns that records
    // were lost; the new start begins with the next one.
    EXPECT_EQ(failureKind(storage, "k1"), c.expected);
    std::vector<std::string> aside;
    GDir* folder = g_dir_open(dir.c_str(), 0, nullptr);
    while (const char* entry = g_dir_read_name(folder)) {
      // Only the prefix is checked; what follows it is left to the store.
      if (std::string(entry).starts_with(name + ".damaged-")) aside.emplace_back(entry);
    }
    g_dir_close(folder);
    if (c.expected != Kind::corrupt) {
      // A file of a newer client is no damage: it stays where it is, as it is.
      EXPECT_TRUE(aside.empty());
      EXPECT_TRUE(readFile(file) == before);
      continue;
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readFile(dir + "/" + aside[0]) == before) << "the damaged bytes are kept aside";
    // The same store object must work again without being rebuilt.
    writeRecord(storage, "k1", "fresh");
    EXPECT_EQ(readRecord(storage, "k1"), "fresh");
    // k2 was among the 200 rows of the old file, so its absence shows that nothing was carried
    // over.
    EXPECT_EQ(readRecord(storage, "k2"), std::nullopt) << "a new file";
  }
}

}  // namespace
}  // namespace velmora
