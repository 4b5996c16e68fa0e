#pragma once

// AccountLockedException: too many failed sign-ins; the service accepts the next attempt after the given
// number of seconds.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

class AccountLockedException : public std::runtime_error {
 public:
  AccountLockedException(std::int64_t retryAfterSeconds, std::string error)
      : std::runtime_error("AccountLockedException: " + error + " (retry after " +
                           std::to_string(retryAfterSeconds) + "s)"),
        retryAfterSeconds_(retryAfterSeconds),
        error_(std::move(error)) {}
  std::int64_t retryAfterSeconds() const { return retryAfterSeconds_; }
  const std::string& error() const { return error_; }

 private:
  std::int64_t retryAfterSeconds_;
  std::string error_;
};

}  // namespace velmora
