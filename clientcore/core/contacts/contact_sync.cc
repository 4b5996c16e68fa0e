#include "clientcore/core/contacts/contact_sync.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/contacts/contact_upload_service.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/truncated_integer.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "engine/async/errors.h"
#include "engine/json/json_reader.h"

namespace velmora::ContactSync {

namespace {

using Time = ContactsCacheService::Time;
using namespace std::chrono_literals;

struct Download {
  std::vector<ServerContact> records;
  std::optional<Time> lastUpdated;
};

// An answer's "last_updated": nothing when it is absent, null or no date-time; a member of another type is a
// malformed answer.
std::optional<Time> lastUpdatedOf(const nlohmann::json& answer) {
  const auto found = answer.find("last_updated");
  if (found == answer.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw JsonTypeError("a JSON text");
  return utils::parseDateTime(found->get<std::string>());
}

std::optional<std::string> nextCursor(const nlohmann::json& page) {
  const auto found = page.find("next_cursor");
  if (found == page.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
    return std::nullopt;
  return found->get<std::string>();
}

// A full download is due without a last merge, when the last one is more than 23 whole hours ago, and when
// it lies ahead of the clock (the clock was set back, so its age tells nothing).
bool fullSyncDue(const std::optional<Time>& lastMerge, Time now) {
  if (!lastMerge) return true;
  if (*lastMerge > now) return true;
  return std::chrono::floor<std::chrono::hours>(now - *lastMerge).count() > 23;
}

// Every page of the list from the first, with "updated_since" when given.
engine::Task<Download> downloadPages(ApiClient& api, std::optional<Time> since, bool logPages) {
  Download download;
  std::optional<std::string> cursor;
  std::set<std::string> seen;
  for (int page = 0;; ++page) {
    if (page >= kMaxPages) throw ContactPagingError("The contact list did not end within the page limit");
    engine::Task<nlohmann::json> request = api.getContacts(kPageSize, cursor, since);
    const nlohmann::json answer = co_await std::move(request);
    std::size_t count = 0;
    if (const auto contacts = answer.find("contacts"); contacts != answer.end() && !contacts->is_null()) {
      if (!contacts->is_array()) throw JsonTypeError("a JSON array");
      for (const nlohmann::json& entry : *contacts)
        download.records.push_back(ServerContact::fromJson(entry));
      count = contacts->size();
    }
    const std::optional<Time> pageUpdated = lastUpdatedOf(answer);
    if (!download.lastUpdated) download.lastUpdated = pageUpdated;
    const std::optional<std::string> next = nextCursor(answer);
    if (logPages) {
      devLog("Fetched contacts page", kLogName,
             {.payload = {{"count", count}, {"cursor", next ? nlohmann::json(*next) : nlohmann::json()}}});
    }
    if (!next) break;
    if (!seen.insert(*next).second) throw ContactPagingError("The service repeated a contacts cursor");
    cursor = next;
  }
  co_return download;
}

engine::Task<void> runSync(ContactsCacheService& cache, ApiClient& api, WallClock wallClock) {
  AsyncTurnQueue::Turn turn = co_await cache.serverSyncTurn();
  co_await cache.cacheLoaded();
  // A contact saved while the list downloads is applied again on top of it.
  const ContactsCacheService::EditHold held = cache.holdEdits();
  const ContactsCacheState cached = cache.state();
  const bool needsFullSync = fullSyncDue(cached.serverLastSync(), wallClock());
  const bool incremental = !needsFullSync && cached.serverLastUpdated() && !cached.serverContacts().empty();
  devLog("Contact fetch starting", kLogName,
         {.payload = {{"incremental", incremental},
                      {"needsFullSync", needsFullSync},
                      {"cachedCount", cached.serverContacts().size()},
                      {"lastUpdate", cached.serverLastUpdated()
                                         ? nlohmann::json(wireTimestamp(*cached.serverLastUpdated()))
                                         : nlohmann::json()}}});

  engine::Task<nlohmann::json> probeRequest = api.getContacts(kProbeSize);
  const nlohmann::json probe = co_await std::move(probeRequest);
  const std::int64_t version = truncatedInteger(engine::JsonReader(probe, "$"), "version", 0);
  const std::optional<Time> probeUpdated = lastUpdatedOf(probe);
  if (version < cache.state().contactsVersion()) {
    devLog("Contact answer is older than the cache (version: " + std::to_string(version) +
               ", cached: " + std::to_string(cache.state().contactsVersion()) + "); the cache stays",
           kLogName);
    co_return;
  }
  if (!needsFullSync && !cache.isVersionBehind(version) && !cache.needsServerSync(probeUpdated)) {
    devLog("Server contacts up to date (version: " + std::to_string(version) + ")", kLogName);
    co_return;
  }

  const std::optional<Time> since = incremental ? cached.serverLastUpdated() : std::nullopt;
  engine::Task<Download> pages = downloadPages(api, since, true);
  Download download = co_await std::move(pages);
  const std::size_t count = download.records.size();
  if (incremental && download.records.empty()) {
    devLog("No new contacts from server (incremental sync)", kLogName);
    if (download.lastUpdated) {
      engine::Task<void> stored = cache.setServerLastUpdated(*download.lastUpdated);
      co_await std::move(stored);
    }
    cache.setVersion(version);
    co_return;
  }
  if (incremental) {
    engine::Task<void> merged = cache.mergeUpdatedContacts(std::move(download.records), download.lastUpdated);
    co_await std::move(merged);
    devLog("Incremental sync complete", kLogName, {.payload = {{"mergedCount", count}}});
  } else {
    if (cache.state().contactsVersion() > version) {
      devLog("The cache moved past version " + std::to_string(version) +
                 " while the contacts were downloaded; the full list is not merged",
             kLogName);
      co_return;
    }
    engine::Task<void> merged = cache.mergeServerContacts(std::move(download.records), download.lastUpdated);
    co_await std::move(merged);
    devLog("Full sync complete", kLogName, {.payload = {{"contactCount", count}}});
  }
  cache.setVersion(version);
}

engine::Task<void> runRefresh(ContactsCacheService& cache, ApiClient& api, std::int64_t version) {
  AsyncTurnQueue::Turn turn = co_await cache.serverSyncTurn();
  co_await cache.cacheLoaded();
  const ContactsCacheService::EditHold held = cache.holdEdits();
  if (!cache.isVersionBehind(version)) {
    devLog("Contacts already at version " + std::to_string(cache.state().contactsVersion()) +
               "; no refresh for version " + std::to_string(version),
           kLogName);
    co_return;
  }
  const std::optional<Time> since = cache.state().serverLastUpdated();
  engine::Task<Download> pages = downloadPages(api, since, false);
  Download download = co_await std::move(pages);
  const std::size_t count = download.records.size();
  if (!download.records.empty()) {
    engine::Task<void> merged = cache.mergeUpdatedContacts(std::move(download.records), download.lastUpdated);
    co_await std::move(merged);
  }
  cache.setVersion(version);
  devLog("Refreshed server contacts from SSE", kLogName,
         {.payload = {{"count", count}, {"version", version}}});
}

}  // namespace

engine::Task<void> syncContactsWithServer(engine::ProviderContainer& container) {
  // A cancellation of the caller's own chain goes on up; one of the cache's only (another account signed in
  // and the cache was replaced) just ends the sync.
  const engine::CancelToken caller = co_await engine::currentCancelToken();
  try {
    const std::shared_ptr<ContactUploadService> upload = container.read(contactUploadServiceProvider);
    engine::Task<SyncResult> uploading = upload->syncContactsToServer();
    const SyncResult uploaded = co_await std::move(uploading);
    devLog("Contact upload complete", kLogName, {.payload = {{"result", uploaded.toJson()}}});

    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    const WallClock wallClock = container.read(wallClockProvider);
    ContactsCacheService& cache = container.read(contactsCacheProvider.notifier());
    engine::Task<void> sync = runSync(cache, *api, wallClock);
    co_await std::move(sync);
  } catch (const engine::CancelledError&) {
    // Not settle(): a cancellation that is the cache's only (see above) ends the sync with a log line.
    if (caller.isCancelled()) throw;
    devLog("Contact server sync stopped: the contacts cache was replaced", kLogName);
  } catch (...) {
    devError("Contact server sync failed",
             {.name = kLogName, .error = engine::describeException(std::current_exception())});
  }
}

engine::Task<void> refreshServerContacts(engine::ProviderContainer& container, std::int64_t version) {
  const engine::CancelToken caller = co_await engine::currentCancelToken();
  try {
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    ContactsCacheService& cache = container.read(contactsCacheProvider.notifier());
    engine::Task<void> refresh = runRefresh(cache, *api, version);
    co_await std::move(refresh);
  } catch (const engine::CancelledError&) {
    // Not settle(), as in syncContactsWithServer().
    if (caller.isCancelled()) throw;
    devLog("Contact refresh stopped: the contacts cache was replaced", kLogName);
  } catch (...) {
    devError("Failed to refresh server contacts",
             {.name = kLogName, .error = engine::describeException(std::current_exception())});
  }
}

}  // namespace velmora::ContactSync
