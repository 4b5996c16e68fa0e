#pragma once

// A stand-in for the journal that the phone-number feature keeps of its pending paid request, for the tests
// of what survives a crash: one request per account key of a TransactionalRecordStorage, written as its
// toJson() text. It does what such a journal must do before every send (count the attempt and commit it)
// and nothing more; each call runs the main loop until its transaction has come back.

#include <optional>
#include <string>

#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/json/bounded_parse.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

template <typename Request>
void journalRequest(TransactionalRecordStorage& storage, const std::string& key, const Request& request) {
  runUntilDone(
      storage.transaction(key, [text = request.toJson().dump()](const std::optional<std::string>&,
                                                                RecordWrite& write) { write(text); }));
}

// The journaled request, read back the way a restarted client reads it; nothing when the key has none.
template <typename Request>
std::optional<Request> journaledRequest(TransactionalRecordStorage& storage, const std::string& key) {
  const std::optional<std::string> text = runUntilDone(storage.transaction(
      key, [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  if (!text) return std::nullopt;
  return Request::fromJson(engine::parseJsonWithin(*text, 16).value);
}

// Counts one more attempt of the journaled request and commits it; returns the request to send. A send that
// a crash interrupts is thereby always on record before anything left the client.
template <typename Request>
Request startJournaledRequest(TransactionalRecordStorage& storage, const std::string& key) {
  return runUntilDone(storage.transaction(key, [](const std::optional<std::string>& current,
                                                  RecordWrite& write) {
    Request started = Request::fromJson(engine::parseJsonWithin(current.value_or(""), 16).value).starting();
    write(started.toJson().dump());
    return started;
  }));
}

}  // namespace velmora::testing
