#pragma once

// MemorySecureStore: a session store in memory for the benchmarks, optionally holding entries from the
// start (a signed-in user's token).

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/secure_store.h"

namespace velmora::bench {

class MemorySecureStore final : public engine::platform::SecureStore {
 public:
  explicit MemorySecureStore(std::map<std::string, std::string> entries = {}) : values_(std::move(entries)) {}

  engine::Task<std::optional<std::string>> read(std::string key) override {
    const auto found = values_.find(key);
    co_return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  engine::Task<void> write(std::string key, std::string value) override {
    values_[std::move(key)] = std::move(value);
    co_return;
  }
  engine::Task<void> remove(std::string key) override {
    values_.erase(key);
    co_return;
  }
  engine::Task<std::map<std::string, std::string>> readAll() override { co_return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace velmora::bench
