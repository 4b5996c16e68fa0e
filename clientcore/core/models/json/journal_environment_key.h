#pragma once

// The service environment that an on-device journal record belongs to, as a key: the lower-case hexadecimal
// SHA-256 of the API base URL's UTF-8 bytes, exactly as written (no normalisation), 64 characters. The URL
// must be one a journaled request may be bound to (journal_fields::isApiBaseUrl: at most 512 characters, http
// or https, a host, no user information, no query, no fragment, not even an empty one); another throws
// RecordStorageException, so a journal never keys records by a URL it could not trust.
//
//   const std::string key = journalEnvironmentKey("https://api.example.test/api/v1") + ":" + owner;
//
// The receptionist preview journal and the job submission journal key their records with it, so that a
// record is never read for another service than the one it was written for.

#include <string>
#include <string_view>

namespace velmora {

std::string journalEnvironmentKey(std::string_view apiBaseUrl);

}  // namespace velmora
