#pragma once

// The write function handed to a transaction body. A text replaces the record of the transaction's key,
// nullopt deletes it; the last call wins, and nothing reaches the file before the body has returned.

#include <optional>
#include <string>
#include <utility>

namespace velmora {

class RecordWrite {
 public:
  void operator()(std::optional<std::string> value) {
    requested_ = std::move(value);
    called_ = true;
  }
  bool called() const { return called_; }
  const std::optional<std::string>& value() const { return requested_; }

 private:
  std::optional<std::string> requested_;
  bool called_ = false;
};

}  // namespace velmora
