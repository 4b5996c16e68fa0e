#pragma once

// AccountDeletionBlockedError: the service refused to delete the account (HTTP 409) because something would
// be lost: "active_subscription" (a running subscription must end first) or "credits_remaining" (purchased
// credits, creditsBalance of them). The session stays.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora {

class AccountDeletionBlockedError : public std::runtime_error {
 public:
  AccountDeletionBlockedError(std::string code, std::string error, std::optional<std::int64_t> creditsBalance)
      : std::runtime_error("AccountDeletionBlockedError(" + code + "): " + error),
        code_(std::move(code)),
        error_(std::move(error)),
        creditsBalance_(creditsBalance) {}
  const std::string& code() const { return code_; }
  const std::string& error() const { return error_; }
  const std::optional<std::int64_t>& creditsBalance() const { return creditsBalance_; }

 private:
  std::string code_;
  std::string error_;
  std::optional<std::int64_t> creditsBalance_;
};

}  // namespace velmora
