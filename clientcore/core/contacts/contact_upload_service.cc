/*
 * Reports each upload as skipped without a network call, and turns an upload's result into JSON or
 * log text.
 */
#include "clientcore/core/contacts/contact_upload_service.h"

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

nlohmann::json SyncResult::toJson() const {
  nlohmann::json json{
      {"syncedCount", synced}, {"mergedCount", merged}, {"createdCount", created}, {"skipped", skipped}};
  if (reason) json["reason"] = *reason;
  return json;
}

std::string SyncResult::toString() const {
  // A skip without a reason reads "SyncResult(skipped: null)", whereas toJson then leaves the
  // "reason" key out.
  if (skipped) return "SyncResult(skipped: " + reason.value_or("null") + ")";
  return "SyncResult(synced: " + std::to_string(synced) + ", merged: " + std::to_string(merged) +
         ", created: " + std::to_string(created) + ")";
}

engine::Task<SyncResult> ContactUploadService::syncContactsToServer() {
  devLog("Contacts not supported on this platform - skipping upload", kLogName);
  co_return SyncResult{.skipped = true, .reason = kUnsupportedReason};
}

}  // namespace velmora
