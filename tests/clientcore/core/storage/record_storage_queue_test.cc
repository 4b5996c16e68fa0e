// The record store's line of transactions on its worker thread: commits queued together land in the order
// they were started, a failure in the middle is its own caller's only, a caller that goes while its commit
// runs is never resumed while the commit still lands, and the statements are prepared once per connection.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/storage/record_database.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/storage/record_storage_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/thread_gate.h"

namespace velmora {
namespace {

using recordtest::PendingOrderExists;
using recordtest::RawView;
using recordtest::readRecord;
using recordtest::RecordStorageTest;
using recordtest::writeRecord;
using Kind = RecordStorageException::Kind;

// How one queued transaction ended, as its caller saw it.
struct Outcome {
  bool done = false;
  std::optional<std::string> seen;
  std::string failure;
};

// What each queued transaction does with the record: append its number, or fail in its own way.
enum class Step { append, abort, bodyThrows };

engine::Task<void> queued(TransactionalRecordStorage& storage, int n, Step step,
                          std::shared_ptr<Outcome> out) {
  try {
    auto transaction =
        storage.transaction("acct", [n, step](const std::optional<std::string>& current, RecordWrite& write) {
          write(current.value_or("") + std::to_string(n) + ",");  // must not land when the body fails
          if (step == Step::abort) throw PendingOrderExists(current.value_or(""));
          if (step == Step::bodyThrows) throw std::runtime_error("journal bug");
          return current;
        });
    out->seen = co_await std::move(transaction);
  } catch (const PendingOrderExists& abort) {
    out->failure = "abort after " + abort.record;
  } catch (const RecordStorageException& error) {
    out->failure = error.kind() == Kind::bodyFailed ? "bodyFailed" : error.what();
  }
  out->done = true;
}

// Every transaction is started before the first one has come back, so all of them wait in the store's line
// at once; each sees exactly the commits started before it that succeeded.
TEST_F(RecordStorageTest, queuedCommitsLandInOrderAndAFailureMidQueueIsOnlyItsOwn) {
  SQLiteRecordStorage storage("journal.db", options);
  std::vector<std::string> warnings;
  setLocalDevLogSink([&](const LocalDevLogEntry& entry) { warnings.emplace_back(entry.line); });
  constexpr int kCount = 120;
  auto stepOf = [](int n) {
    return n % 17 == 5 ? Step::abort : n % 23 == 11 ? Step::bodyThrows : Step::append;
  };
  std::vector<std::shared_ptr<Outcome>> outcomes;
  for (int n = 0; n < kCount; ++n) {
    outcomes.push_back(std::make_shared<Outcome>());
    engine::spawn(queued(storage, n, stepOf(n), outcomes.back()));
  }
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcomes.back()->done; }));
  setLocalDevLogSink(nullptr);

  std::string committed;
  int bodyFailures = 0;
  for (int n = 0; n < kCount; ++n) {
    SCOPED_TRACE(n);
    const Outcome& outcome = *outcomes[n];
    ASSERT_TRUE(outcome.done);
    switch (stepOf(n)) {
      case Step::append:
        EXPECT_EQ(outcome.seen, committed.empty() ? std::nullopt : std::optional<std::string>(committed));
        EXPECT_EQ(outcome.failure, "");
        committed += std::to_string(n) + ",";
        break;
      case Step::abort:
        EXPECT_EQ(outcome.failure, "abort after " + committed);
        break;
      case Step::bodyThrows:
        EXPECT_EQ(outcome.failure, "bodyFailed");
        ++bodyFailures;
        break;
    }
  }
  EXPECT_EQ(readRecord(storage, "acct"), committed);
  RawView raw(path);
  EXPECT_EQ(raw.column("SELECT value FROM pending WHERE account = 'acct'"),
            std::vector<std::string>{committed});
  ASSERT_GT(bodyFailures, 0);
  EXPECT_EQ(std::count_if(
                warnings.begin(), warnings.end(),
                [](const std::string& line) { return line.starts_with("Record transaction body failed"); }),
            bodyFailures);
}

// The body runs on the store's worker thread, never on the main loop.
TEST_F(RecordStorageTest, theBodyRunsOffTheMainThread) {
  SQLiteRecordStorage storage("journal.db", options);
  const std::thread::id worker = testing::runUntilDone(storage.transaction(
      "acct", [](const std::optional<std::string>&, RecordWrite&) { return std::this_thread::get_id(); }));
  EXPECT_NE(worker, std::this_thread::get_id());
}

// While a commit runs, its caller's owner goes (and, in some cases, every handle on the store with it): the
// commit lands all the same and the caller is never resumed.
TEST_F(RecordStorageTest, aCommitWhoseCallerGoesWhileItRunsStillLandsAndResumesNobody) {
  struct Case {
    const char* label;
    bool storeGoesToo;
  };
  for (const Case& c : {Case{"the caller's owner goes", false}, Case{"the store goes with it", true}}) {
    SCOPED_TRACE(c.label);
    const std::string name = std::string("gone-") + (c.storeGoesToo ? "store" : "owner") + ".db";
    auto storage = std::make_unique<SQLiteRecordStorage>(name, options);
    writeRecord(*storage, "acct", "before");
    auto gate = std::make_shared<testing::ThreadGate>();
    auto resumed = std::make_shared<bool>(false);
    auto owner = std::make_unique<engine::AliveToken>();
    engine::spawn(
        [](TransactionalRecordStorage& s, std::shared_ptr<testing::ThreadGate> g,
           std::shared_ptr<bool> back) -> engine::Task<void> {
          // Made before the co_await: GCC 12 destroys a capturing lambda inside the expression twice.
          auto transaction =
              s.transaction("acct", [g](const std::optional<std::string>&, RecordWrite& write) {
                g->wait();
                write("committed after the caller went");
              });
          co_await std::move(transaction);
          *back = true;
        }(*storage, gate, resumed),
        *owner);
    gate->awaitReached();
    owner.reset();
    if (c.storeGoesToo) {
      // The last handle goes while the commit waits at the gate: its destruction waits for the commit.
      std::thread opener([gate] { gate->open(); });
      storage.reset();
      opener.join();
    } else {
      gate->open();
      EXPECT_EQ(readRecord(*storage, "acct"), "committed after the caller went");
      storage.reset();
    }
    testing::drainMainLoop();
    EXPECT_FALSE(*resumed);
    RawView raw(dir + "/" + name);
    EXPECT_EQ(raw.column("SELECT value FROM pending WHERE account = 'acct'"),
              std::vector<std::string>{"committed after the caller went"});
  }
}

// The statements of a transaction are prepared once per connection: however many transactions (reads,
// writes, deletions, aborts) follow the first, the count stays where the opening left it.
TEST_F(RecordStorageTest, statementsArePreparedOncePerConnection) {
  SQLiteRecordStorage storage("journal.db", options);
  auto database = RecordDatabase::forPath(path);
  EXPECT_EQ(database->statementsPrepared(), 0u);
  writeRecord(storage, "acct", "first");
  const std::uint64_t afterOpening = database->statementsPrepared();
  EXPECT_GT(afterOpening, 0u);
  for (int n = 0; n < 30; ++n) {
    writeRecord(storage, "acct-" + std::to_string(n % 4), std::to_string(n));
    (void)readRecord(storage, "acct");
    writeRecord(storage, "acct-" + std::to_string(n % 3), std::nullopt);
    try {
      testing::runUntilDone(
          storage.transaction("acct", [](const std::optional<std::string>& current, RecordWrite&) {
            throw PendingOrderExists(current.value_or(""));
          }));
    } catch (const PendingOrderExists&) {
    }
  }
  EXPECT_EQ(database->statementsPrepared(), afterOpening);
  EXPECT_EQ(readRecord(storage, "acct"), "first");
}

}  // namespace
}  // namespace velmora
