/*
 * Asks the permission service through settle(), which hands back a failure as an outcome, so a
 * missing service or a failed check overwrites the remembered answer with false.
 */
#include "clientcore/core/notifications/first_result_notification_status.h"

#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora {

engine::Task<bool> FirstResultNotificationStatus::refresh() {
  bool granted = false;
  if (permission_) {
    engine::Task<bool> asking = permission_->isGranted();
    engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(asking));
    granted = !outcome.failed() && outcome.take();
  }
  lastKnownGranted_ = granted;
  co_return granted;
}

}  // namespace velmora
