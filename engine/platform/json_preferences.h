#pragma once

// JsonPreferences: the preferences store kept as one JSON object in a file (preferences.json) in a folder
// that the owner chooses (the application uses its folder under the user's data folder).
//
// The file is read once, at construction, and the values are held in memory; every change rewrites the whole
// file atomically: the new content goes to a temporary file in the same folder, is flushed to disk and then
// renamed over the old file, so a crash leaves either the old or the new file, never a torn one. A file that
// cannot be read or is not a JSON object is moved aside (preferences.json.corrupt-<time>), so that no later
// write overwrites it, and the store starts empty. A failed
// write keeps the change in memory, logs a warning and returns false.
//
// Values that JSON cannot hold are refused (the setter returns false and nothing changes): keys and texts
// that are not UTF-8, and doubles that are not finite. Entries of the file that none of the getters can read
// (null, objects, mixed lists) are kept as they are.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/preferences.h"

namespace velmora::engine::platform {

class JsonPreferences : public Preferences {
 public:
  static constexpr const char* kFileName = "preferences.json";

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
  void load();
  void removeStaleTemporaries() const;
  void moveAside(const std::string& why);
  const nlohmann::json* find(std::string_view key) const;
  bool put(std::string_view key, nlohmann::json value);
  bool persist();

  std::string folder_;
  std::string path_;
  nlohmann::json values_ = nlohmann::json::object();
  // True while memory holds changes that the file lacks (the last write failed).
  bool dirty_ = false;
};

}  // namespace velmora::engine::platform
