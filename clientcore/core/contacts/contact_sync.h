#pragma once

// ContactSync: keeps the contacts cache in step with the service's contact list. Two entry points, both for
// the shell, both never failing (each logs its own failure and leaves the cache as it was, to be tried again
// at the next run or contact event):
//
//   syncContactsWithServer   once per run, after the signed-in services start. It uploads device contacts
//                            (nothing on this desktop), then asks the service for one contact (the version
//                            probe) and downloads the whole list when the last merge is more than 23 whole
//                            hours old (or there was none, or the clock went back), otherwise only what
//                            changed since the cache's last-updated time, or nothing when the cache is
//                            current.
//   refreshServerContacts    after a contact event of a newer version: what changed since the cache's
//                            last-updated time (the whole list when it has none), merged by id.
//
// Downloads page through GET "/me/contacts" 500 at a time until "next_cursor" is absent or empty. Syncs of
// one cache run one at a time, in the order they were started (ContactsCacheService::serverSyncTurn), and
// each ends only once its changes are in the cache; a refresh whose version the cache has reached by its turn
// downloads nothing. An answer older than the cache never lands: a probe below the cached version stops the
// sync, and a full download that the cache has moved past while paging is not merged. The version is taken
// only after the merge is stored. A cursor the service hands out twice, or more than kMaxPages pages, fails
// the download (ContactPagingError) rather than merging part of the list. A sync whose cache is replaced
// meanwhile (another account signed in) stops without touching the new one.
//
//   engine::spawn(ContactSync::refreshServerContacts(container, version), alive_, "contact refresh");

#include <cstdint>
#include <stdexcept>

#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

// The service's paging went wrong: a cursor came again, or the list did not end within the page limit.
class ContactPagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace ContactSync {

inline constexpr const char* kLogName = "ContactSync";
inline constexpr int kPageSize = 500;
inline constexpr int kProbeSize = 1;
// 200,000 contacts: far beyond any address book, small enough to bound a service that never ends its list.
inline constexpr int kMaxPages = 400;

engine::Task<void> syncContactsWithServer(engine::ProviderContainer& container);
engine::Task<void> refreshServerContacts(engine::ProviderContainer& container, std::int64_t version);

}  // namespace ContactSync

}  // namespace velmora
