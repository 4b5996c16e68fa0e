#pragma once

// FreedesktopNotifications: DesktopNotifications through the notification server of the session bus
// (org.freedesktop.Notifications, the protocol every Linux desktop's server speaks), called with GDBus's
// asynchronous calls, so that a slow or hung server never holds the event loop: each call has a time limit.
//
// The server numbers notifications itself; the application's ids are mapped onto the server's, so replacing
// and closing go by the application's id and every response names it. Calls go to the server one at a time,
// in the order they were made, so a close made right after a show finds the notification the show made.
//
// Bodies are plain text: when the server reads markup in bodies ("body-markup"), the text is escaped first,
// so that a caller's name or message can never add markup, a link or an image to a notification.
//
// The state that the bus signals reach is shared with the calls in flight; the object may go at any time,
// after which its pending calls still finish but nothing is announced.

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/desktop_notifications.h"

namespace velmora {

struct FreedesktopNotificationsOptions {
  // The application's name as the server shows it.
  std::string appName;
  // The application id (the desktop entry's name without ".desktop"), which servers use for the icon and
  // the per-application settings; empty sends none.
  std::string desktopEntry;
  std::chrono::milliseconds callLimit = std::chrono::seconds(10);
};

class FreedesktopNotifications : public engine::platform::DesktopNotifications {
 public:
  explicit FreedesktopNotifications(FreedesktopNotificationsOptions options);
  ~FreedesktopNotifications() override;
  FreedesktopNotifications(const FreedesktopNotifications&) = delete;
  FreedesktopNotifications& operator=(const FreedesktopNotifications&) = delete;

  engine::Task<void> show(engine::platform::DesktopNotification notification) override;
  engine::Task<void> close(std::int64_t id) override;
  engine::Task<engine::platform::NotificationServer> queryServer() override;
  void setDefaultActionLabel(std::string label) override;
  engine::Broadcast<engine::platform::NotificationResponse>& responses() override;
  engine::Broadcast<engine::platform::NotificationClosed>& closed() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace velmora
