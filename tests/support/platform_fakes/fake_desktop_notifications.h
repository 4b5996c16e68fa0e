#pragma once

// FakeDesktopNotifications: DesktopNotifications that keep the desktop in memory, for tests. It shows what it
// is told, as a server with actions does, records every call, and plays what a user or the desktop does
// with a notification: press() a button or the notification itself, expire() or dismiss() it. It can be
// told that no server answers, as on a desktop without one: show() then fails as the real one does.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/desktop_notifications.h"

namespace velmora::testing {

class FakeDesktopNotifications : public engine::platform::DesktopNotifications {
 public:
  engine::Task<void> show(engine::platform::DesktopNotification notification) override;
  engine::Task<void> close(std::int64_t id) override;
  engine::Task<engine::platform::NotificationServer> queryServer() override;
  void setDefaultActionLabel(std::string label) override { defaultActionLabel_ = std::move(label); }
  engine::Broadcast<engine::platform::NotificationResponse>& responses() override { return responses_; }
  engine::Broadcast<engine::platform::NotificationClosed>& closed() override { return closed_; }

  // False: no server answers (show() fails, queryServer() says so).
  void setAnswering(bool answering) { answering_ = answering; }
  // What queryServer() reports; by default "actions", "body" and "body-markup".
  void setCapabilities(std::vector<std::string> capabilities) { capabilities_ = std::move(capabilities); }

  // A press on the action `actionId` of the notification `id`, or on the notification itself (nullopt).
  // False when no such notification (or action) is on the desktop.
  bool press(std::int64_t id, std::optional<std::string> actionId = std::nullopt);
  // The desktop took the notification away; false when it was not shown.
  bool expire(std::int64_t id);
  bool dismiss(std::int64_t id);

  // Every notification shown, in order (replacements too).
  const std::vector<engine::platform::DesktopNotification>& shown() const { return shown_; }
  // What is on the desktop now, by id.
  const std::map<std::int64_t, engine::platform::DesktopNotification>& onScreen() const { return onScreen_; }
  // The ids that close() was called with, in order.
  const std::vector<std::int64_t>& closeCalls() const { return closeCalls_; }
  const std::string& defaultActionLabel() const { return defaultActionLabel_; }

 private:
  bool takeAway(std::int64_t id, engine::platform::NotificationCloseReason reason);

  bool answering_ = true;
  std::vector<std::string> capabilities_ = {"actions", "body", "body-markup"};
  std::string defaultActionLabel_;
  std::vector<engine::platform::DesktopNotification> shown_;
  std::map<std::int64_t, engine::platform::DesktopNotification> onScreen_;
  std::vector<std::int64_t> closeCalls_;
  engine::Broadcast<engine::platform::NotificationResponse> responses_;
  engine::Broadcast<engine::platform::NotificationClosed> closed_;
};

}  // namespace velmora::testing
