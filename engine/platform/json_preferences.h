#pragma once

// JsonPreferences: the preferences store kept as one JSON object in a file (preferences.json) in a folder
// that the owner chooses (the application uses its folder under the user's data folder). Each store owns its
// values in memory; the file belongs to every store on the folder, in this process and in others.
//
// The file is read at construction and the values are held in memory. Every change is written at once, under
// an exclusive lock (flock) on preferences.json.lock in the same folder: the store reads the file again,
// applies to it only what it changed itself since its last saved write (the keys it set, the keys it removed,
// and after clear() an empty start), writes the result to a temporary file in the same folder, flushes it to
// disk and renames it over the old file, so a crash leaves either the old or the new file, never a torn one.
// Memory then holds that merged result.
//
// What holds across processes, and for several stores on one folder in one process: no write drops a key that
// another store wrote or brings back a key that another store removed; of two changes of one key, the one
// saved last wins. A store learns of the others' changes at its own writes only; between them its getters
// answer from memory. A temporary file is removed only by a store that holds the lock, and every writer holds
// the lock from creating its temporary file to the rename, so only the leftovers of a writer that died are
// removed.
//
// Setters run on the main loop, so the lock is never waited for without bound: when another writer keeps it
// past a short retry (about a tenth of a second), the setter logs a warning and returns false, and the change
// stays in memory and is written with the next change. Any other failed write does the same. The constructor
// does not wait for the lock at all; what it would do under the lock (removing leftover temporary files,
// moving an unusable file aside) is then left to the first write.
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

#include "engine/platform/preferences.h"

struct stat;

namespace velmora::engine::platform {

class JsonPreferences : public Preferences {
 public:
  static constexpr const char* kFileName = "preferences.json";
  // The file that writers lock; it stays in the folder (removing it would let two writers lock two files).
  static constexpr const char* kLockFileName = "preferences.json.lock";

  // Reads `folder`/preferences.json (a missing file or folder is an empty store; the folder is created at the
  // first write).
  explicit JsonPreferences(std::string folder);

  // g_get_user_data_dir()/`applicationFolder`, the folder the application keeps its preferences in.
  static std::string defaultFolder(const std::string& applicationFolder);

  const std::string& filePath() const { return path_; }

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

 private:
  // Which file memory was read from or last written as: a file replaced by another writer's rename differs.
  struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp stampOf(const struct stat& info);
  enum class Found { kObject, kMissing, kUnusable };
  struct FileContents {
    Found found = Found::kMissing;
    nlohmann::json values;
    // Why the file cannot be used (kUnusable).
    std::string why;
    std::optional<FileStamp> stamp;
  };

  void load();
  FileContents readFile() const;
  void removeLeftoverTemporaries() const;
  // `then` says what the store does instead, for the log line.
  void moveAside(const std::string& why, const char* then);
  // True when memory holds nothing unsaved and the file is still the one memory matches.
  bool isSaved() const;
  const nlohmann::json* find(std::string_view key) const;
  bool put(std::string_view key, nlohmann::json value);
  bool persist();
  std::optional<FileStamp> writeFile(const nlohmann::json& values) const;

  std::string folder_;
  std::string path_;
  std::string lockPath_;
  nlohmann::json values_ = nlohmann::json::object();
  // What this store changed since its last saved write: a value set, or nullopt for a key removed. Kept until
  // a write saves it, so that a write that failed is repeated by the next one.
  std::map<std::string, std::optional<nlohmann::json>> changes_;
  // True when clear() was called since the last saved write: the next write starts from an empty object.
  bool cleared_ = false;
  // The file memory matches; nullopt when there was none.
  std::optional<FileStamp> stamp_;
  // True once this store has removed leftover temporary files under the lock.
  bool swept_ = false;
};

}  // namespace velmora::engine::platform
