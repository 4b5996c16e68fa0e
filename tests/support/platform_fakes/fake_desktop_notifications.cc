/*
 * Plays a notification server in memory: show() puts a notification into a map by id, and close(),
 * expire() and dismiss() remove it through takeAway(), which announces the reason. press() only
 * reports a response and leaves the notification on screen.
 */
#include "tests/support/platform_fakes/fake_desktop_notifications.h"

namespace velmora::testing {

using engine::platform::DesktopNotification;
using engine::platform::NotificationCloseReason;
using engine::platform::NotificationServer;

engine::Task<void> FakeDesktopNotifications::show(DesktopNotification notification) {
  // Checked before anything is stored, so a failed show() leaves no trace in shown() or
  // onScreen().
  if (!answering_)
    throw engine::platform::DesktopNotificationError("No notification server answers on the session bus");
  shown_.push_back(notification);
  // An id already on screen is overwritten without a closed event.
  onScreen_[notification.id] = std::move(notification);
  co_return;
}

engine::Task<void> FakeDesktopNotifications::close(std::int64_t id) {
  // Recorded even when the id is not on screen; then no closed event follows.
  closeCalls_.push_back(id);
  takeAway(id, NotificationCloseReason::closedByApp);
  co_return;
}

engine::Task<NotificationServer> FakeDesktopNotifications::queryServer() {
  if (!answering_) co_return NotificationServer{};
  co_return NotificationServer{.answering = true, .name = "fake", .capabilities = capabilities_};
}

bool FakeDesktopNotifications::press(std::int64_t id, std::optional<std::string> actionId) {
  const auto shown = onScreen_.find(id);
  if (shown == onScreen_.end()) return false;
  if (actionId) {
    bool known = false;
    for (const auto& action : shown->second.actions) known = known || action.id == *actionId;
    if (!known) return false;
  }
  responses_.emit(engine::platform::NotificationResponse{id, std::move(actionId), shown->second.payload});
  return true;
}

bool FakeDesktopNotifications::expire(std::int64_t id) {
  return takeAway(id, NotificationCloseReason::expired);
}

bool FakeDesktopNotifications::dismiss(std::int64_t id) {
  return takeAway(id, NotificationCloseReason::dismissed);
}

bool FakeDesktopNotifications::takeAway(std::int64_t id, NotificationCloseReason reason) {
  // Erased before the emit, so listeners find it gone from onScreen(), and a second removal
  // returns false without another event.
  if (onScreen_.erase(id) == 0) return false;
  closed_.emit(engine::platform::NotificationClosed{id, reason});
  return true;
}

}  // namespace velmora::testing
