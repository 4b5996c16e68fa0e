#include "tests/support/platform_fakes/memory_secure_store.h"

namespace velmora::testing {

void MemorySecureStore::check(bool writing) {
  ++operations_;
  if (failure_) throw engine::platform::SecureStoreError(*failure_);
  if (writing && writeFailure_) throw engine::platform::SecureStoreError(*writeFailure_);
}

engine::Task<std::optional<std::string>> MemorySecureStore::read(std::string key) {
  check(false);
  auto it = entries_.find(key);
  if (it == entries_.end()) co_return std::nullopt;
  co_return it->second;
}

engine::Task<void> MemorySecureStore::write(std::string key, std::string value) {
  check(true);
  entries_[std::move(key)] = std::move(value);
  co_return;
}

engine::Task<void> MemorySecureStore::remove(std::string key) {
  check(true);
  entries_.erase(key);
  co_return;
}

engine::Task<std::map<std::string, std::string>> MemorySecureStore::readAll() {
  check(false);
  co_return entries_;
}

}  // namespace velmora::testing
