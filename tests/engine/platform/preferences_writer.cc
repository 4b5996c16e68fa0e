// A writer of the preferences in the folder given as its first argument, for the tests that run writers in
// other processes. It runs the main loop as the application does, so that its writes come back to it.
//
// With the folder alone it rewrites the preferences until it is killed: each round stores a large text and
// the round's number and waits until they are saved, so that a kill lands inside a write most of the time.
//
// With a key prefix and a count as well, it sets the keys <prefix>0 ... <prefix><count - 1> to their numbers,
// removing every third one right after setting it, each change written before the next, and ends by saving
// <prefix>done. A write that finds the
// lock taken by another writer fails and leaves its change for the next one, so the last write is repeated
// until it is saved; the exit status is 0 once it is, 1 when it never was.
#include <glib.h>

#include <string>

#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"

namespace {

using velmora::engine::Task;
using velmora::engine::platform::JsonPreferences;

// Runs the main loop until everything set so far is saved or the write failed.
bool flushed(JsonPreferences& preferences) {
  bool done = false;
  bool saved = false;
  velmora::engine::spawn(
      [](JsonPreferences& p, bool& finished, bool& ok) -> Task<void> {
        ok = co_await p.flush();
        finished = true;
      }(preferences, done, saved),
      "flush");
  while (!done) g_main_context_iteration(nullptr, TRUE);
  return saved;
}

[[noreturn]] void rewriteForever(JsonPreferences& preferences) {
  // Each run goes on from the round that the file holds, so a reader can tell an older file from a newer one.
  for (std::int64_t round = preferences.getInt("round").value_or(-1) + 1;; ++round) {
    std::string big(256 * 1024 + static_cast<std::size_t>(round % 997), static_cast<char>('a' + round % 26));
    preferences.setString("big", big);
    preferences.setInt("round", round);
    (void)flushed(preferences);
  }
}

int writeKeys(JsonPreferences& preferences, const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string key = prefix + std::to_string(i);
    // Each change waits for its write, so that the two writers' writes interleave as closely as they can.
    preferences.setInt(key, i);
    (void)flushed(preferences);
    if (i % 3 == 0) {
      preferences.remove(key);
      (void)flushed(preferences);
    }
  }
  for (int attempt = 0; attempt < 200; ++attempt) {
    preferences.setBool(prefix + "done", true);
    if (flushed(preferences)) return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return 2;
  JsonPreferences preferences(argv[1]);
  if (argc == 2) rewriteForever(preferences);
  return writeKeys(preferences, argv[2], std::stoi(argv[3]));
}
