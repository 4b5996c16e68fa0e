#pragma once

// AuthException: an account call that failed, with the service's snake-case error code (or one of the
// client's own: "auth_request_failed", "invalid_token", "native_auth_sync_failed") and a message for logs.
// Screens never show the message; they show getAuthErrorMessage of the code.

#include <stdexcept>
#include <string>

namespace velmora {

class AuthException : public std::runtime_error {
 public:
  AuthException(std::string message, std::string code)
      : std::runtime_error("AuthException: " + message),
        message_(std::move(message)),
        code_(std::move(code)) {}
  // Message and code the same (the client's own codes).
  explicit AuthException(const std::string& code) : AuthException(code, code) {}

  const std::string& message() const { return message_; }
  const std::string& code() const { return code_; }

 private:
  std::string message_;
  std::string code_;
};

}  // namespace velmora
