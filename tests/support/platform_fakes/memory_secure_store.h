#pragma once

// MemorySecureStore: a SecureStore that keeps its entries in memory, for tests. It can be told to fail as a
// desktop without a keyring does: every operation then throws SecureStoreError and changes nothing. It can
// also take time as a desktop keyring does, which serves its calls one after another: a read asked for
// while writes are under way is answered after them.

#include <map>
#include <optional>
#include <string>

#include "engine/async/clock.h"
#include "engine/platform/secure_store.h"

namespace velmora::testing {

class MemorySecureStore : public engine::platform::SecureStore {
 public:
  engine::Task<std::optional<std::string>> read(std::string key) override;
  engine::Task<void> write(std::string key, std::string value) override;
  engine::Task<void> remove(std::string key) override;
  engine::Task<std::map<std::string, std::string>> readAll() override;

  // From now on every operation fails with this message (as an absent keyring); nullopt ends that.
  void failWith(std::optional<std::string> message) { failure_ = std::move(message); }
  // Only writes fail (a keyring that reads but refuses to store).
  void failWritesWith(std::optional<std::string> message) { writeFailure_ = std::move(message); }

  // From now on every operation takes `latency` on the engine's clock, after those asked for before it.
  void takeEach(engine::Clock::Duration latency) { latency_ = latency; }

  // The entries as they are now, for assertions.
  const std::map<std::string, std::string>& entries() const { return entries_; }
  int operationCount() const { return operations_; }

 private:
  void check(bool writing);
  // Waits for this operation's turn and its latency.
  engine::Task<void> turn();

  std::map<std::string, std::string> entries_;
  std::optional<std::string> failure_;
  std::optional<std::string> writeFailure_;
  int operations_ = 0;
  engine::Clock::Duration latency_{};
  engine::Clock::TimePoint busyUntil_{};
};

}  // namespace velmora::testing
