#pragma once

// The one failure that the record store reports. It says which store failed and in what way (the file could
// not be opened, it is not a usable database, another process holds it, a statement or the transaction body
// failed), never anything of the records themselves. When it is thrown nothing has changed in the store.

#include <exception>
#include <stdexcept>
#include <string>

namespace velmora {

class RecordStorageException : public std::runtime_error {
 public:
  enum class Kind {
    // The folder or file cannot be created or opened (permissions, disk full, I/O error).
    unavailable,
    // The file is not a database of this store or is damaged (it was set aside under a name of its own, see
    // RecordDatabaseOptions), or a journal could not decode its record.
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

// Whether `error` says that what a journal held cannot be read: a record this client cannot decode, or a
// damaged store file (set aside, so that the next transaction starts a new one). Either way what the record
// stood for is unknown; the recovery panel says so and lets the user discard it.
inline bool isUnreadableJournalFailure(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const RecordStorageException& failure) {
    return failure.kind() == RecordStorageException::Kind::corrupt;
  } catch (...) {
  }
  return false;
}

}  // namespace velmora
