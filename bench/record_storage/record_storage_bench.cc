// Transactions per second of the record store on a real file, beside the same read-decide-write done with
// raw sqlite3 calls and the same connection settings, so the cost of the store's own layers shows in one run.
// Every commit is synchronous to disk (synchronous = FULL), so the numbers mostly measure the disk.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/spawn.h"

namespace {

using velmora::RecordWrite;

std::string benchFolder() {
  const char* base = g_getenv("VELMORA_BENCH_TMP");
  return base && *base ? base : g_get_tmp_dir();
}

// The store's transactions complete without suspending when nobody else holds the store, so a spawned task
// has finished when spawn returns; the loop is drained anyway for anything it scheduled.
template <typename T>
void runNow(velmora::engine::Task<T> task) {
  bool done = false;
  velmora::engine::spawn(
      [](velmora::engine::Task<T> inner, bool& finished) -> velmora::engine::Task<void> {
        (void)co_await std::move(inner);
        finished = true;
      }(std::move(task), done),
      "bench");
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

void RecordStorageTransaction(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  velmora::SQLiteRecordStorage storage("bench.db", {.directory = folder.path()});
  const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  std::int64_t n = 0;
  for (auto _ : state) {
    runNow(storage.transaction("account-key",
                               [&](const std::optional<std::string>& current, RecordWrite& write) {
                                 benchmark::DoNotOptimize(current);
                                 write(value + std::to_string(n++));
                               }));
  }
  state.SetItemsProcessed(state.iterations());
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

BENCHMARK(RecordStorageTransaction)->Arg(256)->Arg(16384);
BENCHMARK(RawSqliteTransaction)->Arg(256)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
