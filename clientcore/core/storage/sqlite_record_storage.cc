/*
 * Checks a store's file name, joins it to a folder and passes each transaction on to the
 * RecordDatabase for that path.
 */
#include "clientcore/core/storage/sqlite_record_storage.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/utils/platform_utils.h"

namespace velmora {
namespace {

bool isPlainFileName(std::string_view name) {
  // A slash or a dot name could lead out of the folder, and a NUL would end the path early once it
  // is read as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

SQLiteRecordStorage::SQLiteRecordStorage(std::string fileName, Options options)
    : fileName_(std::move(fileName)) {
  if (!isPlainFileName(fileName_)) throw std::invalid_argument("record store file name must be a plain name");
  const std::string directory =
      options.directory ? *options.directory : PlatformUtils::applicationSupportDirectory();
  // If the file's database is already alive, forPath returns that one and options.database has no
  // effect.
  database_ = RecordDatabase::forPath(directory + "/" + fileName_, options.database);
}

engine::Task<void> SQLiteRecordStorage::runTransaction(std::string account, RecordTransactionBody body) {
  // The task keeps the database alive; this object may go while the transaction is queued.
  return database_->transact(std::move(account), std::move(body));
}

std::unique_ptr<TransactionalRecordStorage> createRecordStorage(std::string_view name) {
  return std::make_unique<SQLiteRecordStorage>(std::string(name) + ".db");
}

}  // namespace velmora
