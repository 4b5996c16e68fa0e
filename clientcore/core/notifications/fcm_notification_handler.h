#pragma once

// FCMNotificationHandler: the desktop notification handler. It sets up the desktop notification service when
// the signed-in services first start, keeps the notification texts in the user's language, and acts on what
// the user does with a notification: Accept or Reject on a call notification answers or rejects that call,
// and a click on any other notification brings the window to the front and opens the location its payload
// names. (The name is that of the push-message handler of other platforms; this desktop has no push
// service, so only the local notifications are live here.)
//
// Buttons act only on the call their notification was made for, and only while that call still rings: a
// press on the buttons of an older call's notification, still on the desktop, never answers or ends another
// call. The call engine's side comes in through NotificationCallSlots; until it is installed, presses on
// call buttons are logged and ignored.
//
// A payload is read by the link rules (readNotificationPayload): a click opens only a location of the route
// table with a well-formed identifier, through the router (the location replaces the current one).
//
// The start-up makes the one handler of the process; nothing here throws to its caller.

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/notifications/incoming_call_alert_service.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/desktop_notifications.h"
#include "engine/platform/window_manager.h"

namespace velmora {

// The call engine's side of call notifications and of clicks during a call. Each may be empty.
struct NotificationCallSlots {
  std::function<void(const std::string& callId)> answerCall;
  std::function<void(const std::string& callId)> rejectCall;
  // Whether a call is in progress (the call engine's state is not disconnected).
  std::function<bool()> callActive;
  // Marks that the credits sheet opens over the call, with a way back to it.
  std::function<void()> openTopUpOverCall;
};

struct FCMNotificationHandlerDependencies {
  std::shared_ptr<engine::platform::DesktopNotifications> notifications;
  std::shared_ptr<engine::platform::WindowManager> windowManager;
  // The service that made the call notifications; it outlives the handler.
  IncomingCallAlertService* alerts = nullptr;
  // Opens a location through the application's router, replacing the current one.
  std::function<void(const std::string& location)> navigate;
  // The current catalog; English when this is empty, gives none or fails.
  std::function<std::shared_ptr<const AppLocalizations>()> localizations;
};

class FCMNotificationHandler : public engine::TaskOwner {
 public:
  static constexpr std::string_view kLog = "FCM";

  explicit FCMNotificationHandler(FCMNotificationHandlerDependencies dependencies);
  FCMNotificationHandler(const FCMNotificationHandler&) = delete;
  FCMNotificationHandler& operator=(const FCMNotificationHandler&) = delete;

  // Sets the notification service up (the label of a click on a notification in the current language) and
  // starts handling what the user does with notifications. Called once per run.
  engine::Task<void> initialize(NotificationCallSlots slots);
  // Puts the notification texts into the current language again; after every change of the locale.
  engine::Task<void> refreshNotificationCategories();
  // Accept or Reject pressed on the call banner of the application's window (a desktop whose notification
  // server shows no buttons): the same rules as the notification's buttons.
  void onWindowCallAction(const std::string& callId, bool accept);
  // The call engine's side, when it comes later than initialize().
  void setCallSlots(NotificationCallSlots slots) { slots_ = std::move(slots); }

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  void onNotificationTap(const engine::platform::NotificationResponse& response);
  void onCallAction(const engine::platform::NotificationResponse& response, bool accept);
  void actOnCall(const std::string& callId, bool accept);
  void goToFixedLocation(const std::string& path);
  void navigate(const std::string& location);
  void ensureWindowVisible();
  std::shared_ptr<const AppLocalizations> appLocalizations() const;

  FCMNotificationHandlerDependencies dependencies_;
  NotificationCallSlots slots_;
  engine::Subscription responses_;
  engine::AliveToken alive_;
};

}  // namespace velmora
