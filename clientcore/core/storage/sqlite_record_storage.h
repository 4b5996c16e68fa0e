#pragma once

// SQLiteRecordStorage: the TransactionalRecordStorage behind every pending-operation journal. One SQLite file
// per store, in the application-support folder unless a folder is given; one record per account key; writes
// replace the record. Cheap to create and never touches the disk before its first transaction. Objects that
// name the same file share one RecordDatabase and its queue, so their transactions run one after another on
// that file's worker thread, in the order they were started; two different files never wait for each other,
// and the main loop waits for neither. A transaction that is queued keeps the file's database alive, so this
// object may go before its transactions end.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/storage/record_database.h"
#include "clientcore/core/storage/transactional_record_storage.h"

namespace velmora {

struct SQLiteRecordStorageOptions {
  // The folder of the file; the application-support folder when not given.
  std::optional<std::string> directory = std::nullopt;
  RecordDatabaseOptions database = {};
};

class SQLiteRecordStorage : public TransactionalRecordStorage {
 public:
  using Options = SQLiteRecordStorageOptions;

  // `fileName` is a plain file name (no folder part); throws std::invalid_argument otherwise.
  explicit SQLiteRecordStorage(std::string fileName, Options options = {});

  const std::string& fileName() const { return fileName_; }
  const std::string& path() const { return database_->path(); }

 protected:
  engine::Task<void> runTransaction(std::string account, RecordTransactionBody body) override;

 private:
  std::string fileName_;
  std::shared_ptr<RecordDatabase> database_;
};

// A store named `name` in the application-support folder: the file is `name` followed by ".db".
std::unique_ptr<TransactionalRecordStorage> createRecordStorage(std::string_view name);

}  // namespace velmora
