// A second process on a record store file, for the tests of what survives it: it takes the write lock
// (BEGIN IMMEDIATE), writes a large uncommitted value for one key so that pages reach the journal, says
// "ready" on standard output and waits until it is killed. It never commits.
//
//   record_storage_child <database path> <account> <value size in bytes>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <database> <account> <size>\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
  // A tiny page cache makes SQLite spill the uncommitted pages into the journal before the commit.
  if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA cache_size = 1; BEGIN IMMEDIATE", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    return 4;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO pending (account, value) VALUES (?1, ?2)", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    return 5;
  }
  const std::string value(std::strtoul(argv[3], nullptr, 10), 'u');
  sqlite3_bind_text(stmt, 1, argv[2], -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(stmt) != SQLITE_DONE) return 6;
  sqlite3_finalize(stmt);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
