/*
 * Checks the URL against the journal rule first, then hashes its bytes as given, so a trailing
 * slash or another letter case yields a different key.
 */
#include "clientcore/core/models/json/journal_environment_key.h"

#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/utils/sha256.h"

namespace velmora {

std::string journalEnvironmentKey(std::string_view apiBaseUrl) {
  if (!journal_fields::isApiBaseUrl(apiBaseUrl)) {
    throw RecordStorageException(RecordStorageException::Kind::bodyFailed,
                                 "The service address cannot key a journal");
  }
  return utils::sha256Hex(apiBaseUrl);
}

}  // namespace velmora
