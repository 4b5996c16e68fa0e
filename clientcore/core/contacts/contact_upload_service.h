#pragma once

// ContactUploadService (contactUploadServiceProvider): the upload of the device's address book to the
// service, which the contact sync runs before it downloads. This desktop has no address book, so the upload
// only logs and reports that it was skipped; it sends nothing.
//
//   SyncResult result = co_await container.read(contactUploadServiceProvider)->syncContactsToServer();
//   result.toString();   // "SyncResult(skipped: Platform not supported)"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/auth/api_client_provider.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora {

// What an upload did. Immutable value.
struct SyncResult {
  std::int64_t synced = 0;
  std::int64_t merged = 0;
  std::int64_t created = 0;
  bool skipped = false;
  std::optional<std::string> reason = std::nullopt;

  // "syncedCount", "mergedCount", "createdCount", "skipped", and "reason" when there is one.
  nlohmann::json toJson() const;
  // "SyncResult(skipped: <reason>)" when skipped, else "SyncResult(synced: 1, merged: 2, created: 3)".
  std::string toString() const;

  bool operator==(const SyncResult&) const = default;
};

class ContactUploadService {
 public:
  static constexpr const char* kLogName = "ContactUpload";
  static constexpr const char* kUnsupportedReason = "Platform not supported";

  // Skipped with kUnsupportedReason on this desktop; never fails.
  engine::Task<SyncResult> syncContactsToServer();
};

// Made anew with the API client, which an upload would go through.
inline const engine::Provider<std::shared_ptr<ContactUploadService>> contactUploadServiceProvider{
    "contactUploadServiceProvider", [](engine::Ref& ref) {
      (void)ref.watch(apiClientProvider);
      return std::make_shared<ContactUploadService>();
    }};

}  // namespace velmora
