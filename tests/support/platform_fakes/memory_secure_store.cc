/*
 * Each operation awaits turn() first, then calls check(), and touches entries_ only after both. A
 * failure set while an operation waits therefore still hits it, and a failed operation counts in
 * operations_ but leaves the map alone.
 */
#include "tests/support/platform_fakes/memory_secure_store.h"

#include <algorithm>

#include "engine/async/sleep_for.h"

namespace velmora::testing {

void MemorySecureStore::check(bool writing) {
  ++operations_;
  if (failure_) throw engine::platform::SecureStoreError(*failure_);
  if (writing && writeFailure_) throw engine::platform::SecureStoreError(*writeFailure_);
}

engine::Task<void> MemorySecureStore::turn() {
  if (latency_ <= engine::Clock::Duration::zero()) co_return;
  const engine::Clock::TimePoint now = engine::Clock::current().now();
  // Calls queue behind each other: with a latency of 10 ms, two made at time 0 move busyUntil_ to
  // 10 and then 20 ms, so the second sleeps 20.
  busyUntil_ = std::max(now, busyUntil_) + latency_;
  co_await engine::sleepFor(busyUntil_ - now);
}

engine::Task<std::optional<std::string>> MemorySecureStore::read(std::string key) {
  co_await turn();
  check(false);
  auto it = entries_.find(key);
  if (it == entries_.end()) co_return std::nullopt;
  co_return it->second;
}

engine::Task<void> MemorySecureStore::write(std::string key, std::string value) {
  co_await turn();
  check(true);
  entries_[std::move(key)] = std::move(value);
  co_return;
}

engine::Task<void> MemorySecureStore::remove(std::string key) {
  co_await turn();
  check(true);
  entries_.erase(key);
  co_return;
}

engine::Task<std::map<std::string, std::string>> MemorySecureStore::readAll() {
  co_await turn();
  check(false);
  co_return entries_;
}

}  // namespace velmora::testing
