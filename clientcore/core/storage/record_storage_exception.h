#pragma once

// The one failure that the record store reports. It says which store failed and in what way (the file could
// not be opened, it is not a usable database, another process holds it, a statement or the transaction body
// failed), never anything of the records themselves. When it is thrown nothing has changed in the store.

#include <stdexcept>
#include <string>

namespace velmora {

class RecordStorageException : public std::runtime_error {
 public:
  enum class Kind {
    // The folder or file cannot be created or opened (permissions, disk full, I/O error).
    unavailable,
    // The file is not a database of this store or is damaged; it is left exactly as it is.
    corrupt,
    // Another connection holds the write lock longer than the busy time-out.
    busy,
    // The file was written by a newer version of the client (an unknown schema version).
    unsupportedVersion,
    // A statement or the commit failed for another reason.
    statementFailed,
    // The transaction body threw something other than a RecordTransactionAbort.
    bodyFailed,
  };

  RecordStorageException(Kind kind, std::string message)
      : std::runtime_error(std::move(message)), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace velmora
