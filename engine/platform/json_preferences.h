#pragma once

// JsonPreferences: the preferences store kept as one JSON object in a file (preferences.json) in a folder
// that the owner chooses (the application uses its folder under the user's data folder). Each store owns its
// values in memory; the file belongs to every store on the folder, in this process and in others.
//
// The file is read at construction and the values are held in memory. A setter changes memory at once (the
// getters see the new value as soon as it returns) and leaves the file to the store's BackgroundQueue, so
// that the main loop never waits on the disk or on another writer's lock. There, under an exclusive lock
// (flock) on preferences.json.lock in the same folder, a write reads the file again, applies to it only what
// this store changed since its last saved write (the keys it set, the keys it removed, and after clear() an
// empty start), writes the result to a temporary file in the same folder, flushes it to disk and renames it
// over the old file, so a crash leaves either the old or the new file, never a torn one; a write that would
// leave the file as it is writes nothing. When the write comes back, the main loop takes the merged result
// (with the other writers' keys) into memory, under the changes made since. Writes run one at a time in the
// order of the changes; the changes made while one is running go together into the next.
//
// What holds across processes, and for several stores on one folder in one process: no write drops a key that
// another store wrote or brings back a key that another store removed; of two changes of one key, the one
// saved last wins. A store learns of the others' changes at its own writes only; between them its getters
// answer from memory. A temporary file is removed only by a store that holds the lock, and every writer holds
// the lock from creating its temporary file to the rename, so only the leftovers of a writer that died are
// removed.
//
// A write waits for another writer's lock for about a second at most (on the worker thread); then, as after
// any other failed write, it logs a warning and the changes stay in memory and are written with the next
// change, the next flush(), or at the latest by the destructor. flush() ends once every change made so far
// has been written (true) or the write failed (false). The destructor waits for the writes queued so far and
// writes what is not saved yet, so that no change is lost at exit. The constructor does not wait for the lock
// at all; what it would do under the lock (removing leftover temporary files, moving an unusable file aside)
// is then left to the first write.
//
// A file that cannot be read or is not a JSON object is moved aside (preferences.json.corrupt-<time>), so
// that no later write overwrites it, and the store starts empty (or, when this happens at a write, keeps what
// it holds in memory).
//
// Values that JSON cannot hold are refused (the setter returns false and nothing changes): keys and texts
// that are not UTF-8, and doubles that are not finite. Entries of the file that none of the getters can read
// (null, objects, mixed lists) are kept as they are.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/async/background_queue.h"
#include "engine/platform/preferences.h"

namespace velmora::engine::platform {

class JsonPreferences : public Preferences {
 public:
  static constexpr const char* kFileName = "preferences.json";
  // The file that writers lock; it stays in the folder (removing it would let two writers lock two files).
  static constexpr const char* kLockFileName = "preferences.json.lock";

  // Reads `folder`/preferences.json (a missing file or folder is an empty store; the folder is created at the
  // first write).
  explicit JsonPreferences(std::string folder);
  JsonPreferences(const JsonPreferences&) = delete;
  JsonPreferences& operator=(const JsonPreferences&) = delete;
  // Blocks until the queued writes and one for any change not saved yet have run.
  ~JsonPreferences() override;

  // g_get_user_data_dir()/`applicationFolder`, the folder the application keeps its preferences in.
  static std::string defaultFolder(const std::string& applicationFolder);

  const std::string& filePath() const { return at_.path; }

  std::optional<bool> getBool(std::string_view key) const override;
  std::optional<std::int64_t> getInt(std::string_view key) const override;
  std::optional<double> getDouble(std::string_view key) const override;
  std::optional<std::string> getString(std::string_view key) const override;
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;
  bool containsKey(std::string_view key) const override;
  std::vector<std::string> keys() const override;

  bool setBool(std::string_view key, bool value) override;
  bool setInt(std::string_view key, std::int64_t value) override;
  bool setDouble(std::string_view key, double value) override;
  bool setString(std::string_view key, std::string_view value) override;
  bool setStringList(std::string_view key, const std::vector<std::string>& value) override;
  bool remove(std::string_view key) override;
  bool clear() override;

  // Writes what is not saved yet (once more, after a failed write) and ends when every write queued so far
  // has come back: true when all changes made so far are on disk.
  Task<bool> flush() override;

 private:
  // Where the store's files are; a copy goes with every write, so that the worker shares nothing with memory.
  struct Location {
    std::string folder;
    std::string path;
    std::string lockPath;
  };
  enum class Found { kObject, kMissing, kUnusable };
  struct FileContents {
    Found found = Found::kMissing;
    nlohmann::json values;
    // The bytes read, for a write that would change nothing (kObject).
    std::string text;
    // Why the file cannot be used (kUnusable).
    std::string why;
  };
  // What one write takes along, by value: the unsaved changes and what memory holds.
  struct WriteRequest {
    std::map<std::string, std::optional<nlohmann::json>> changes;
    bool cleared = false;
    // What the store holds, saved instead of an unusable file.
    nlohmann::json memory;
    // Remove the leftovers of dead writers first (once per store).
    bool sweep = false;
  };
  // What the main loop takes over when a write comes back.
  struct WriteResult {
    bool saved = false;
    bool swept = false;
    // The file's contents after the write (other writers' keys included).
    nlohmann::json merged;
  };
  // A change that no saved write holds yet: a value set, or nullopt for a key removed, and when it was made.
  struct Change {
    std::optional<nlohmann::json> value;
    std::uint64_t sequence = 0;
  };

  void load();
  static FileContents readFile(const Location& at);
  static void removeLeftoverTemporaries(const Location& at);
  // `then` says what the store does instead, for the log line.
  static void moveAside(const Location& at, const std::string& why, const char* then);
  // On the worker thread.
  static WriteResult write(const Location& at, const WriteRequest& request);
  static bool writeFile(const Location& at, const std::string& text);

  const nlohmann::json* find(std::string_view key) const;
  bool put(std::string_view key, nlohmann::json value);
  void record(std::string name, std::optional<nlohmann::json> value);
  bool unsaved() const { return !changes_.empty() || clearedAt_.has_value(); }
  // Queues a write unless one is on its way (its return queues the next); queueWrite() always does.
  void scheduleWrite();
  void queueWrite();
  void takeOver(std::uint64_t upTo, JobOutcome<WriteResult> outcome);

  Location at_;
  nlohmann::json values_ = nlohmann::json::object();
  std::map<std::string, Change> changes_;
  // When clear() was called, while no saved write holds it: such a write starts from an empty object.
  std::optional<std::uint64_t> clearedAt_;
  // The number of the last change (a set, a removal, a clear).
  std::uint64_t lastChange_ = 0;
  // A write is queued or running; the changes made meanwhile wait for its return.
  bool writing_ = false;
  // True once this store has removed leftover temporary files under the lock.
  bool swept_ = false;
  // Last, so that it goes first: it finishes the writes while the rest of the store is still there.
  BackgroundQueue queue_;
};

}  // namespace velmora::engine::platform
