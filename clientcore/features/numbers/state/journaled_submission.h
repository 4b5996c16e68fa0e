#pragma once

// JournaledSubmission: what the phone-number order and the regulatory submission share over their journals:
// one operation at a time (a second one fails with StateError `busyMessage`, changing nothing), its state
// told to a listener, the last failure kept and rethrown, and the journaled request that a "pending exists"
// refusal
// (`PendingExists`, carrying journaled()) names, which becomes the pending request.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// The signed-in user's id (AuthTokens::getUserId in the app).
using UserIdSource = std::function<engine::Task<std::optional<std::string>>()>;

template <typename Request, typename PendingExists>
class JournaledSubmission {
 public:
  JournaledSubmission(const JournaledSubmission&) = delete;
  JournaledSubmission& operator=(const JournaledSubmission&) = delete;

  const std::optional<Request>& pendingRequest() const { return pending_; }
  const std::exception_ptr& lastError() const { return lastError_; }
  bool busy() const { return busy_; }
  // Called after every change of the state values.
  void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

 protected:
  JournaledSubmission(UserIdSource userIds, const char* busyMessage)
      : userIds_(std::move(userIds)), busyMessage_(busyMessage) {}
  ~JournaledSubmission() = default;

  void notify() {
    if (listener_) listener_();
  }

  // What else goes when a refusal hands over another journaled request.
  virtual void pendingAdopted() {}

  template <typename T>
  engine::Task<T> run(std::function<engine::Task<T>()> operation) {
    if (busy_) throw StateError(busyMessage_);
    busy_ = true;
    lastError_ = nullptr;
    notify();
    std::exception_ptr failure;
    try {
      engine::Task<T> running = operation();
      if constexpr (std::is_void_v<T>) {
        co_await std::move(running);
        busy_ = false;
        notify();
        co_return;
      } else {
        T value = co_await std::move(running);
        busy_ = false;
        notify();
        co_return value;
      }
    } catch (const PendingExists& exists) {
      pending_ = exists.journaled();
      pendingAdopted();
      failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
    busy_ = false;
    lastError_ = failure;
    notify();
    std::rethrow_exception(failure);
  }

  // The signed-in user's id; StateError without one.
  engine::Task<std::string> currentUser() {
    engine::Task<std::optional<std::string>> reading = userIds_();
    std::optional<std::string> user = co_await std::move(reading);
    if (!user || user->empty()) throw StateError("A signed-in account is required.");
    co_return std::move(*user);
  }

  std::optional<Request> pending_;
  std::exception_ptr lastError_;
  bool busy_ = false;

 private:
  UserIdSource userIds_;
  const char* busyMessage_;
  std::function<void()> listener_;
};

}  // namespace velmora::numbers
