#pragma once

// FirstResultNotificationStatus: the last known answer to whether the app may show notifications, kept for
// the whole process. The feed's first-result banner reads it to show its "Turn on notifications" prompt at
// once, before a fresh answer is in, and writes it after asking the user; the app shell refreshes it on
// every resume and after each sign-in, without waiting.
//
//   auto status = container.read(firstResultNotificationStatusProvider);
//   if (status->lastKnownGranted() == false) showPrompt();
//   const bool granted = co_await status->refresh();

#include <memory>
#include <optional>

#include "clientcore/core/notifications/notification_permission_service.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora {

class FirstResultNotificationStatus {
 public:
  explicit FirstResultNotificationStatus(std::shared_ptr<NotificationPermissionService> permission)
      : permission_(std::move(permission)) {}

  // None until the first check.
  std::optional<bool> lastKnownGranted() const { return lastKnownGranted_; }
  void setLastKnownGranted(bool granted) { lastKnownGranted_ = granted; }
  // Asks the permission service, keeps the answer and returns it; a failed check counts as not granted.
  engine::Task<bool> refresh();

 private:
  std::shared_ptr<NotificationPermissionService> permission_;
  std::optional<bool> lastKnownGranted_;
};

inline const engine::Provider<std::shared_ptr<FirstResultNotificationStatus>>
    firstResultNotificationStatusProvider{
        "firstResultNotificationStatusProvider", [](engine::Ref& ref) {
          return std::make_shared<FirstResultNotificationStatus>(ref.read(notificationPermissionProvider));
        }};

}  // namespace velmora
