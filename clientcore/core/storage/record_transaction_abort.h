#pragma once

// Thrown by a transaction body to end the transaction with a reason of its own. The store rolls back and the
// caller receives the very exception (the journals derive their "pending record exists" reasons from it, each
// carrying the record that was found).

#include <exception>

namespace velmora {

class RecordTransactionAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "record transaction aborted"; }
};

}  // namespace velmora
