#pragma once

// PlatformError: a failure reported by a native platform service, with the service's machine code
// ("cancelled", "not-supported", ...) and, when it gave one, a message meant for the user. The shared error
// texts turn the codes they know into the catalog's messages and show the message of any other.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora {

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(std::string code, std::optional<std::string> message = std::nullopt)
      : std::runtime_error("PlatformError(" + code + ")"),
        code_(std::move(code)),
        message_(std::move(message)) {}

  const std::string& code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::string code_;
  std::optional<std::string> message_;
};

}  // namespace velmora
