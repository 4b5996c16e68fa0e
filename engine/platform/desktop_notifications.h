#pragma once

// The desktop's notifications: a notification server on the session bus shows them, with buttons (actions)
// when it can, and tells the application which button or the notification itself the user pressed.
//
// An id names one notification for the application: showing a notification with the id of one still on the
// desktop replaces it in place, and close(id) takes it away. Responses carry the id, so a press is always
// routed to the notification it was made on, whatever id the server gave it. A press on the notification
// itself (its default action) comes as a response without an action id.
//
// A desktop without a notification server cannot show anything: show() then fails with
// DesktopNotificationError. queryServer() tells beforehand whether a server answers and what it can do; a
// server without "actions" shows no buttons, so a caller that needs them (an incoming call) must offer them
// elsewhere.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"

namespace velmora::engine::platform {

struct NotificationAction {
  std::string id;  // reported back on a press; never "default", which names a press on the notification
  std::string label;
  bool operator==(const NotificationAction&) const = default;
};

enum class NotificationUrgency { low, normal, critical };

struct DesktopNotification {
  std::int64_t id = 0;
  std::string title;
  std::string body;
  // The buttons, in the order they are shown.
  std::vector<NotificationAction> actions;
  NotificationUrgency urgency = NotificationUrgency::normal;
  // The kind of notification in the desktop's vocabulary ("call.incoming", "im.received"); empty for none.
  std::string category;
  // A themed icon name or an absolute image path; empty for the application's own icon.
  std::string iconName;
  // Handed back with every response to this notification.
  std::optional<std::string> payload;
  // Milliseconds on screen; nullopt lets the desktop decide.
  std::optional<int> expireAfterMs;
  bool operator==(const DesktopNotification&) const = default;
};

// What the user did with a notification.
struct NotificationResponse {
  std::int64_t id = 0;
  // The pressed action's id; nullopt for a press on the notification itself.
  std::optional<std::string> actionId;
  std::optional<std::string> payload;
  bool operator==(const NotificationResponse&) const = default;
};

// Why a notification left the desktop.
enum class NotificationCloseReason { expired, dismissed, closedByApp, other };

struct NotificationClosed {
  std::int64_t id = 0;
  NotificationCloseReason reason = NotificationCloseReason::other;
  bool operator==(const NotificationClosed&) const = default;
};

// The notification server as it answered: nothing answered when `answering` is false.
struct NotificationServer {
  bool answering = false;
  std::string name;
  std::vector<std::string> capabilities;  // "actions", "body", "persistence", ...
  bool supportsActions() const {
    for (const auto& capability : capabilities) {
      if (capability == "actions") return true;
    }
    return false;
  }
};

// No notification server answered, or it refused the notification. The message says which.
class DesktopNotificationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;

  // Shows `notification`, or replaces the one shown with its id. Completes once the server has taken it.
  virtual Task<void> show(DesktopNotification notification) = 0;
  // Takes the notification with `id` off the desktop; nothing when none is shown under it.
  virtual Task<void> close(std::int64_t id) = 0;
  // Asks the session bus whether a notification server answers, and what it can do. Never fails.
  virtual Task<NotificationServer> queryServer() = 0;
  // The label of the notification's default action, which some servers show for a press on the notification
  // itself ("Open Velmora"); empty until set.
  virtual void setDefaultActionLabel(std::string label) = 0;

  virtual Broadcast<NotificationResponse>& responses() = 0;
  virtual Broadcast<NotificationClosed>& closed() = 0;
};

}  // namespace velmora::engine::platform
