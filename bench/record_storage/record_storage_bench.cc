// The record store's commits on a real file, in one run: the old shape, the whole commit (statements, busy
// wait, flush to disk) on the calling thread, so the main loop is blocked for all of it; the store as it is,
// which queues the commit on its worker, so the main loop is busy only to queue it and take its outcome over;
// the throughput of many commits queued at once; and the same read-decide-write with raw sqlite3 calls as the
// floor. Every commit is synchronous to disk (synchronous = FULL), so the wall times mostly measure the disk.
//
// "loop_busy_us" is the main loop's busy time per commit (for the old shape, the commit's whole time); the
// benchmark time of the queued forms is the commit's latency as its caller sees it.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/main_loop_meter.h"
#include "clientcore/core/storage/record_connection.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/spawn.h"

namespace {

using velmora::RecordWrite;
using velmora::bench::MainLoopMeter;
using velmora::bench::seconds;
using Clock = std::chrono::steady_clock;

std::string benchFolder() {
  const char* base = g_getenv("VELMORA_BENCH_TMP");
  return base && *base ? base : g_get_tmp_dir();
}

// One read-decide-write as a journal does it: read the record, write a new one.
velmora::RecordTransactionBody writeBody(std::string value) {
  return [value = std::move(value)](const std::optional<std::string>& current, RecordWrite& write) {
    benchmark::DoNotOptimize(current);
    write(value);
  };
}

// Starts one transaction whose end sets `done`.
void startCommit(velmora::TransactionalRecordStorage& storage, std::string value, int& done) {
  auto commit = storage.transaction("account-key", writeBody(std::move(value)));
  velmora::engine::spawn(
      [](velmora::engine::Task<void> inner, int& finished) -> velmora::engine::Task<void> {
        co_await std::move(inner);
        ++finished;
      }(std::move(commit), done),
      "bench");
}

// The old shape: the connection's transaction runs right here, on the thread that runs the main loop.
void CommitOnTheCallingThread(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  velmora::RecordConnection connection(folder.path() + "/bench.db", {});
  const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  std::int64_t n = 0;
  Clock::duration blocked{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto report = connection.transact("account-key", writeBody(value + std::to_string(n++)));
    blocked += Clock::now() - start;
    if (report.failure) std::rethrow_exception(report.failure);
  }
  state.counters["loop_busy_us"] = benchmark::Counter(seconds(blocked) * 1e6 / static_cast<double>(n));
  state.SetItemsProcessed(state.iterations());
}

// The store: each commit is awaited before the next starts, so the time is one commit's latency.
void QueuedCommitAwaited(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  velmora::SQLiteRecordStorage storage("bench.db", {.directory = folder.path()});
  const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  MainLoopMeter meter;
  std::int64_t n = 0;
  Clock::duration busy{};
  for (auto _ : state) {
    int done = 0;
    const Clock::time_point start = Clock::now();
    startCommit(storage, value + std::to_string(n++), done);
    busy += Clock::now() - start;
    busy += meter.runUntil([&] { return done == 1; });
  }
  state.counters["loop_busy_us"] = benchmark::Counter(seconds(busy) * 1e6 / static_cast<double>(n));
  state.SetItemsProcessed(state.iterations());
}

// The store with range(1) commits queued at once: the worker runs them back to back.
void QueuedCommitsThroughput(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  velmora::SQLiteRecordStorage storage("bench.db", {.directory = folder.path()});
  const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  const int count = static_cast<int>(state.range(1));
  MainLoopMeter meter;
  std::int64_t n = 0;
  Clock::duration busy{};
  for (auto _ : state) {
    int done = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) startCommit(storage, value + std::to_string(n++), done);
    busy += Clock::now() - start;
    busy += meter.runUntil([&] { return done == count; });
  }
  state.counters["loop_busy_us"] = benchmark::Counter(seconds(busy) * 1e6 / static_cast<double>(n));
  state.SetItemsProcessed(n);
}

void check(int code, sqlite3* db) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

void RawSqliteTransaction(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  const std::string path = folder.path() + "/raw.db";
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  check(sqlite3_exec(db,
                     "PRAGMA synchronous = FULL; PRAGMA secure_delete = ON; PRAGMA journal_mode = WAL;"
                     "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT value FROM pending WHERE account = ?1", -1, &select, nullptr), db);
  check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO pending (account, value) VALUES (?1, ?2)", -1, &insert,
                           nullptr),
        db);
  const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  std::int64_t n = 0;
  for (auto _ : state) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_bind_text(select, 1, "account-key", -1, SQLITE_STATIC);
    check(sqlite3_step(select), db);
    benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    sqlite3_reset(select);
    const std::string next = value + std::to_string(n++);
    sqlite3_bind_text(insert, 1, "account-key", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, next.data(), static_cast<int>(next.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  sqlite3_finalize(select);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(CommitOnTheCallingThread)->Arg(256)->Arg(16384)->UseRealTime();
BENCHMARK(QueuedCommitAwaited)->Arg(256)->Arg(16384)->UseRealTime();
BENCHMARK(QueuedCommitsThroughput)->Args({256, 64})->Args({16384, 64})->UseRealTime();
BENCHMARK(RawSqliteTransaction)->Arg(256)->Arg(16384)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
