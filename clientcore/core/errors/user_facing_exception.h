#pragma once

// UserFacingException: a failure whose message is already a text for the user (localised by whoever threw
// it), shown unchanged by the shared error notification. Feature services throw it; the account service
// does not.

#include <stdexcept>
#include <string>

namespace velmora {

class UserFacingException : public std::runtime_error {
 public:
  explicit UserFacingException(std::string message)
      : std::runtime_error("Exception: " + message), message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace velmora
