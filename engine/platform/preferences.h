#pragma once

// The key-value preferences store: local choices of this installation (bool, int, double, text, text list).
// Values are read once at start and held in memory; a change is in memory at once and written to storage
// in the background, off the main loop (flush() waits for it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task.h"

namespace velmora::engine::platform {

class Preferences {
 public:
  virtual ~Preferences() = default;

  // A getter returns nullopt when the key is absent or holds a value of another type.
  virtual std::optional<bool> getBool(std::string_view key) const = 0;
  virtual std::optional<std::int64_t> getInt(std::string_view key) const = 0;
  virtual std::optional<double> getDouble(std::string_view key) const = 0;
  virtual std::optional<std::string> getString(std::string_view key) const = 0;
  virtual std::optional<std::vector<std::string>> getStringList(std::string_view key) const = 0;
  virtual bool containsKey(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;

  // A setter returns false when it refuses the value (one that storage cannot hold); nothing changes then.
  // Otherwise the getters see the change at once and storage receives it later: a write that fails is logged
  // and repeated with the next change, and the value stays in memory for this run.
  virtual bool setBool(std::string_view key, bool value) = 0;
  virtual bool setInt(std::string_view key, std::int64_t value) = 0;
  virtual bool setDouble(std::string_view key, double value) = 0;
  virtual bool setString(std::string_view key, std::string_view value) = 0;
  virtual bool setStringList(std::string_view key, const std::vector<std::string>& value) = 0;
  virtual bool remove(std::string_view key) = 0;
  virtual bool clear() = 0;

  // Ends once every change made so far has reached storage (true), or the write failed (false; logged, and
  // the changes stay in memory). Stores that write synchronously end at once.
  virtual Task<bool> flush() { co_return true; }
};

}  // namespace velmora::engine::platform
