// The journal mechanism under every pending-operation journal, on real SQLite files, with a small order
// record of its own: stored texts that do not read back (each is kept, refused by every operation but
// discard, and logged without its text), the shape rules of a stored text, store files that are missing,
// empty, damaged or of a newer client, a process killed in the middle of a write, and saves that race.

#include "clientcore/core/storage/journal_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::runUntilDone;
using Kind = RecordStorageException::Kind;

constexpr const char* kJournalName = "test_orders_v1";
constexpr const char* kAccount = "account_1";
constexpr const char* kKey = "key-of-account_1";

// A journaled order as a journal of this app might keep it.
struct Order {
  std::string account;
  std::string requestId;
  std::int64_t attempts = 0;
  bool operator==(const Order&) const = default;
};

class UnreadableOrder : public RecordStorageException {
 public:
  UnreadableOrder() : RecordStorageException(Kind::corrupt, "A journaled test order cannot be read") {}
};

class OrderExists : public RecordTransactionAbort {
 public:
  explicit OrderExists(Order journaled) : journaled(std::move(journaled)) {}
  Order journaled;
};

using OrderJournal = JournalStore<Order, UnreadableOrder>;

constexpr JournalRecordShape kShape{.maxLength = 256, .members = 4};

std::string encode(const Order& order) {
  return nlohmann::ordered_json{{"version", 1},
                                {"account", order.account},
                                {"request_id", order.requestId},
                                {"attempts", order.attempts}}
      .dump();
}

OrderJournal::Decode orderOf(std::string account) {
  return [account](const json& object) -> std::optional<Order> {
    const auto who = object.find("account");
    const auto id = object.find("request_id");
    const auto attempts = object.find("attempts");
    if (who == object.end() || !who->is_string() || who->get<std::string>() != account) return std::nullopt;
    if (id == object.end() || !id->is_string()) return std::nullopt;
    if (attempts == object.end() || !attempts->is_number_integer()) return std::nullopt;
    return Order{account, id->get<std::string>(), attempts->get<std::int64_t>()};
  };
}

const Order kOrder{kAccount, "request-1", 1};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The names in `dir` that start with `prefix`.
std::vector<std::string> namesIn(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  GDir* folder = g_dir_open(dir.c_str(), 0, nullptr);
  while (const char* entry = g_dir_read_name(folder)) {
    if (std::string(entry).starts_with(prefix)) names.emplace_back(entry);
  }
  g_dir_close(folder);
  return names;
}

// The lines of the log while it lives.
class CapturedLog {
 public:
  CapturedLog() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
  }
  ~CapturedLog() { setLocalDevLogSink({}); }
  std::vector<std::string> lines;
};

class JournalStoreTest : public ::testing::Test {
 protected:
  std::string dir = testing::makeTempDir("journal");
  std::string file = std::string(kJournalName) + ".db";
  std::string path = dir + "/" + file;

  std::shared_ptr<SQLiteRecordStorage> storageOnFile() {
    return std::make_shared<SQLiteRecordStorage>(
        file, SQLiteRecordStorage::Options{.directory = dir,
                                           .database = {.busyTimeout = std::chrono::milliseconds(50)}});
  }
  std::shared_ptr<SQLiteRecordStorage> storage = storageOnFile();
  OrderJournal journal{storage, kJournalName, kShape, encode};
  // How often a step of `prepare` ran, on the store's worker.
  std::shared_ptr<std::atomic<int>> steps = std::make_shared<std::atomic<int>>(0);

  // A new order written when none is journaled; OrderExists with the journaled one otherwise.
  Order prepare(OrderJournal& on, Order order = kOrder) {
    return runUntilDone(
        on.update(kKey, orderOf(kAccount),
                  [order, steps = steps](const std::optional<Order>& stored, OrderJournal::Write& write) {
                    ++*steps;
                    if (stored) throw OrderExists(*stored);
                    write(order);
                    return order;
                  }));
  }
  Order prepare(Order order = kOrder) { return prepare(journal, std::move(order)); }
  // The journaled order with one attempt more, counted from the record.
  Order start() {
    return runUntilDone(journal.update(kKey, orderOf(kAccount),
                                       [](const std::optional<Order>& stored, OrderJournal::Write& write) {
                                         if (!stored) throw std::logic_error("nothing to start");
                                         Order next = *stored;
                                         ++next.attempts;
                                         write(next);
                                         return next;
                                       }));
  }
  std::optional<std::string> stored() {
    return runUntilDone(storage->transaction(
        kKey, [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
  void plant(std::string text) {
    runUntilDone(storage->transaction(
        kKey, [text](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
  }
};

TEST_F(JournalStoreTest, aRecordIsWrittenAndReadBackInItsStoredForm) {
  EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), std::nullopt);
  EXPECT_EQ(prepare(), kOrder);
  EXPECT_EQ(stored(), encode(kOrder));
  EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), kOrder);
  EXPECT_EQ(start().attempts, 2);
  try {
    prepare(Order{kAccount, "request-2", 0});
    ADD_FAILURE() << "a second order was journaled";
  } catch (const OrderExists& exists) {
    EXPECT_EQ(exists.journaled, (Order{kAccount, "request-1", 2}));
  }
  runUntilDone(
      journal.update(kKey, orderOf(kAccount),
                     [](const std::optional<Order>&, OrderJournal::Write& write) { write.erase(); }));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(OrderJournal::decodeText(encode(kOrder), kShape, orderOf(kAccount)), kOrder);
}

// Stored texts that are not an order of this account. None is ever handed to a step: every operation but
// discard fails with the journal's own failure, the text stays as it was, one warning per operation names the
// journal and never the text, and after the user's discard the journal works again.
struct UnreadableCase {
  const char* name;
  std::string text;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

std::string withMember(const char* key, json value) {
  json record = json::parse(encode(kOrder));
  record[key] = std::move(value);
  return record.dump();
}

std::string without(const char* key) {
  json record = json::parse(encode(kOrder));
  record.erase(key);
  return record.dump();
}

const UnreadableCase kUnreadableCases[] = {
    {"emptyText", ""},
    {"cutShort", encode(kOrder).substr(0, 30)},
    {"notJson", "journaled order"},
    {"anArray", "[1,2,3,4]"},
    {"aString", "\"request-1\""},
    {"attemptsAsText", withMember("attempts", "1")},
    {"accountAsNumber", withMember("account", 1)},
    {"versionAsText", withMember("version", "1")},
    {"olderVersion", withMember("version", 0)},
    {"newerVersion", withMember("version", 2)},
    {"noVersion",
     [] {
       json record = json::parse(without("version"));
       record["note"] = 1;
       return record.dump();
     }()},
    {"anExtraMember", withMember("note", "x")},
    {"aMissingMember", without("attempts")},
    {"anotherAccount", withMember("account", "account_2")},
    {"longerThanTheShape",
     [] {
       std::string text = encode(kOrder);
       text.insert(text.size() - 1, std::string(kShape.maxLength + 1 - text.size(), ' '));
       return text;
     }()},
    {"nestedTooDeep",
     withMember("request_id", json::array({json::array({json::array({json::array({1})})})}))},
    {"invalidUtf8", "{\"version\":1,\"account\":\"account_1\",\"request_id\":\"\xC3\",\"attempts\":1}"},
};

class JournalUnreadableRecord : public JournalStoreTest,
                                public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(JournalUnreadableRecord, isKeptRefusedLoggedAndOnlyDiscardedByTheUser) {
  const std::string& text = GetParam().text;
  plant(text);
  CapturedLog log;
  EXPECT_THROW(runUntilDone(journal.read(kKey, orderOf(kAccount))), UnreadableOrder);
  try {
    prepare();
    ADD_FAILURE() << "an order was journaled over a record that cannot be read";
  } catch (const UnreadableOrder&) {
    EXPECT_TRUE(isUnreadableJournalFailure(std::current_exception()));
  }
  EXPECT_EQ(*steps, 0) << "a step was given a record that cannot be read";
  EXPECT_THROW(OrderJournal::decodeText(text, kShape, orderOf(kAccount)), UnreadableOrder);
  EXPECT_EQ(stored(), text) << "the journal changed a record it cannot read";

  ASSERT_EQ(log.lines.size(), 2u) << "one warning per operation";
  for (const std::string& line : log.lines) {
    EXPECT_NE(line.find("cannot be read"), std::string::npos) << line;
    EXPECT_NE(line.find(kJournalName), std::string::npos) << line;
    if (text.size() > 3) {
      EXPECT_EQ(line.find(text), std::string::npos) << "the record's text was logged";
    }
  }

  runUntilDone(journal.discard(kKey));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(prepare(), kOrder);
}

INSTANTIATE_TEST_SUITE_P(Texts, JournalUnreadableRecord, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The shape of a stored text, before the record's own rules read it.
TEST(JournalRecordShape, readsOnlyObjectsOfItsLengthMembersAndVersion) {
  const std::string twoByte = "\xC3\xA9";  // é
  const struct {
    const char* name;
    JournalRecordShape shape;
    std::string text;
    bool read;
  } cases[] = {
      {"at the byte limit", {.maxLength = 24, .members = 2}, R"({"version":1,"a":"1234"})", true},
      {"a byte over", {.maxLength = 23, .members = 2}, R"({"version":1,"a":"1234"})", false},
      {"characters within the limit, bytes over it",
       {.maxLength = 24, .length = JournalRecordShape::Length::characters, .members = 2},
       R"({"version":1,"a":")" + twoByte + twoByte + twoByte + twoByte + R"("})",
       true},
      {"the same counted in bytes",
       {.maxLength = 24, .members = 2},
       R"({"version":1,"a":")" + twoByte + twoByte + twoByte + twoByte + R"("})",
       false},
      {"invalid UTF-8 counted in characters",
       {.maxLength = 24, .length = JournalRecordShape::Length::characters, .members = 2},
       "{\"version\":1,\"a\":\"\xC3\"}",
       false},
      {"another member count", {.maxLength = 64, .members = 3}, R"({"version":1,"a":"1"})", false},
      {"version as a float", {.maxLength = 64, .members = 2}, R"({"version":1.0,"a":"1"})", false},
      {"a huge version",
       {.maxLength = 64, .members = 2},
       R"({"version":18446744073709551617,"a":"1"})",
       false},
      {"four levels", {.maxLength = 64, .members = 2}, R"({"version":1,"a":[[[1]]]})", true},
      {"five levels", {.maxLength = 64, .members = 2}, R"({"version":1,"a":[[[[1]]]]})", false},
      {"trailing text", {.maxLength = 64, .members = 2}, R"({"version":1,"a":"1"} x)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readJournalObject(c.text, c.shape).has_value(), c.read) << c.name;
  }
}

// The store file itself, before the journal's first operation: what the journal does with it.
struct FileCase {
  const char* name;
  std::function<void(const std::string& path)> prepareFile;
  // The first operation's failure, or nothing when it works.
  std::optional<Kind> failure;
  // Whether the file was set aside (its bytes kept beside it) so that the next operation starts afresh.
  bool setAside;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// A store file with an order journaled and many other records, on disk and closed.
void writeJournalFile(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
      "PRAGMA user_version = 1;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
      "INSERT INTO pending SELECT 'k' || i, hex(randomblob(64)) FROM n;"
      "INSERT INTO pending VALUES ('" +
      std::string(kKey) + "', '" + encode(kOrder) + "');";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

const FileCase kFileCases[] = {
    {"noFileYet", [](const std::string&) {}, std::nullopt, false},
    {"anEmptyFile", [](const std::string& path) { writeFile(path, ""); }, std::nullopt, false},
    {"cutShort",
     [](const std::string& path) {
       writeJournalFile(path);
       const std::string whole = readFile(path);
       writeFile(path, whole.substr(0, whole.size() / 2));
     },
     Kind::corrupt, true},
    {"notADatabase", [](const std::string& path) { writeFile(path, std::string(8192, 'j')); }, Kind::corrupt,
     true},
    {"ofANewerClient",
     [](const std::string& path) {
       writeJournalFile(path);
       sqlite3* db = nullptr;
       sqlite3_open(path.c_str(), &db);
       sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     },
     Kind::unsupportedVersion, false},
};

class JournalStoreFile : public JournalStoreTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(JournalStoreFile, isReadDamagedSetAsideOrLeftToItsClient) {
  const FileCase& c = GetParam();
  c.prepareFile(path);
  const std::string before = readFile(path);
  std::exception_ptr failure;
  try {
    EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!c.failure) {
    ASSERT_FALSE(failure);
    EXPECT_EQ(prepare(), kOrder);
    EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), kOrder);
    return;
  }
  ASSERT_TRUE(failure) << "a file that cannot be read was read";
  try {
    std::rethrow_exception(failure);
  } catch (const RecordStorageException& error) {
    EXPECT_EQ(error.kind(), *c.failure);
  }
  std::vector<std::string> aside = namesIn(dir, file + ".damaged-");
  std::erase_if(aside, [](const std::string& name) {
    return name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
  });
  if (!c.setAside) {
    // A newer client's file is no damage: it stays as it is, and this client leaves it alone.
    EXPECT_TRUE(aside.empty());
    EXPECT_THROW(runUntilDone(journal.discard(kKey)), RecordStorageException);
    EXPECT_THROW(prepare(), RecordStorageException);
    EXPECT_TRUE(readFile(path) == before) << "a newer client's journal was changed";
    return;
  }
  // The failure counts as an unreadable record, which the user may discard; the bytes stay beside it.
  EXPECT_TRUE(isUnreadableJournalFailure(failure));
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(readFile(dir + "/" + aside[0]) == before) << "the damaged bytes are kept aside";
  runUntilDone(journal.discard(kKey));
  EXPECT_EQ(prepare(), kOrder);
  EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), kOrder);
}

INSTANTIATE_TEST_SUITE_P(Files, JournalStoreFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A second process that holds an uncommitted write of the record in the store's write-ahead file, as a client
// killed in the middle of a save leaves it.
class HalfWrittenSave {
 public:
  HalfWrittenSave(const std::string& path, const std::string& key) {
    std::vector<std::string> args = {RECORD_STORAGE_CHILD, path, key, std::to_string(1 << 20)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out = -1;
    GError* error = nullptr;
    EXPECT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &pid_, nullptr, &out, nullptr, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    ready_ = line == "ready";
  }
  ~HalfWrittenSave() { crash(); }
  bool ready() const { return ready_; }
  void crash() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
  }

 private:
  GPid pid_ = 0;
  bool ready_ = false;
};

TEST_F(JournalStoreTest, aSaveKilledHalfWayLeavesTheLastCommittedRecord) {
  EXPECT_EQ(prepare(), kOrder);
  {
    HalfWrittenSave child(path, kKey);
    ASSERT_TRUE(child.ready());
    child.crash();
  }
  EXPECT_EQ(runUntilDone(journal.read(kKey, orderOf(kAccount))), kOrder);
  EXPECT_EQ(start().attempts, 2);
  EXPECT_THROW(prepare(), OrderExists);
}

TEST_F(JournalStoreTest, aStepThatFailsAfterWritingChangesNothing) {
  prepare();
  EXPECT_THROW(runUntilDone(journal.update(kKey, orderOf(kAccount),
                                           [](const std::optional<Order>&, OrderJournal::Write& write) {
                                             write.erase();
                                             throw std::runtime_error("the step failed");
                                           })),
               RecordStorageException);
  EXPECT_EQ(stored(), encode(kOrder));
}

// Saves started together, from two journals on the same file as two parts of the app would hold them: exactly
// one order is journaled, and every other save is told which one.
TEST_F(JournalStoreTest, concurrentSavesJournalExactlyOneOrder) {
  OrderJournal other{storageOnFile(), kJournalName, kShape, encode};
  constexpr int kSaves = 12;
  int finished = 0;
  std::vector<std::optional<Order>> written(kSaves);
  std::vector<std::optional<Order>> refusedFor(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    engine::spawn([](OrderJournal& on, int n, std::optional<Order>& wrote, std::optional<Order>& refused,
                     int& done) -> engine::Task<void> {
      const Order mine{kAccount, "request-" + std::to_string(n), 0};
      try {
        engine::Task<Order> saving = on.update(
            kKey, orderOf(kAccount), [mine](const std::optional<Order>& stored, OrderJournal::Write& write) {
              if (stored) throw OrderExists(*stored);
              write(mine);
              return mine;
            });
        wrote = co_await std::move(saving);
      } catch (const OrderExists& exists) {
        refused = exists.journaled;
      }
      ++done;
    }(i % 2 ? other : journal, i, written[i], refusedFor[i], finished));
  }
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return finished == kSaves; }));
  std::vector<Order> winners;
  for (const auto& w : written) {
    if (w) winners.push_back(*w);
  }
  ASSERT_EQ(winners.size(), 1u);
  for (int i = 0; i < kSaves; ++i) {
    if (!written[i]) {
      EXPECT_EQ(refusedFor[i], winners[0]) << "save " << i;
    }
  }
  EXPECT_EQ(stored(), encode(winners[0]));
}

}  // namespace
}  // namespace velmora
