#pragma once

// NotificationPermissionService: whether the desktop lets the application show notifications. A Linux
// desktop asks no permission of its own: notifications can be shown exactly when a notification server
// answers on the session bus, so that is what counts as granted. The first-run notifications step and the
// notification settings use it; they handle granted and permanentlyDenied themselves.

#include <memory>

#include "engine/async/task.h"
#include "engine/platform/desktop_notifications.h"
#include "engine/state/provider.h"

namespace velmora {

enum class NotificationPermissionResult { granted, denied, permanentlyDenied };

class NotificationPermissionService {
 public:
  // A null service stands for a desktop without notifications: never granted.
  explicit NotificationPermissionService(
      std::shared_ptr<engine::platform::DesktopNotifications> notifications);

  // True when a notification server answers.
  engine::Task<bool> isGranted();
  // There is nothing to ask for on this desktop: granted when a server answers, else denied (a server may
  // start later, so it is never permanent).
  engine::Task<NotificationPermissionResult> request();

 private:
  engine::Task<bool> serverAnswers();

  std::shared_ptr<engine::platform::DesktopNotifications> notifications_;
};

// The permission answer of the process: the start-up puts in the one over the desktop's notifications; the
// default stands for a desktop without them.
inline const engine::Provider<std::shared_ptr<NotificationPermissionService>> notificationPermissionProvider{
    "notificationPermissionProvider",
    [](engine::Ref&) { return std::make_shared<NotificationPermissionService>(nullptr); }};

}  // namespace velmora
