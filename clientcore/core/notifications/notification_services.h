#pragma once

// NotificationServices: the notification side of the process in one place, for the start-up to make once
// and keep for the run: the delivery gate (installed as NotificationDelivery::shared()), the service that
// rings and shows notifications, the presentation of live events, the handler of what the user does with a
// notification, and the permission answer. It also joins the live events:
//
//   NotificationServices notifications(notificationServicesSetup(container, platformServices));
//   sse.ringApproval = notifications.ringApproval();                   // offer, stream owner -> metadata
//   auto shown = notifications.presentLiveEvents(container, owner);    // the events that may notify
//   notifications.setSessionRefresh(refreshSession);                   // the same refresh as the stream's
//   co_await notifications.handler().initialize(callSlots);            // when the signed-in services start
//   routes = notifications.locations().listen([&](const std::string& to) { router.go(to); });   // the app
//
// The hooks and subscriptions stop doing anything once this object is gone. It never navigates: a click that
// opens a place of the app publishes that place's location on locations(), and the app routes it.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/notifications/fcm_notification_handler.h"
#include "clientcore/core/notifications/incoming_call_alert_service.h"
#include "clientcore/core/notifications/notification_delivery.h"
#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/notifications/notification_presentation.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/audio_player.h"
#include "engine/platform/desktop_notifications.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/window_manager.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct NotificationServicesSetup {
  NotificationDeliverySettings delivery;
  // Each may be null: a desktop without notifications, sound or window manager.
  std::shared_ptr<engine::platform::DesktopNotifications> notifications;
  std::shared_ptr<engine::platform::AudioPlayerFactory> audio;
  std::shared_ptr<engine::platform::WindowManager> windowManager;
  // The current catalog.
  std::function<std::shared_ptr<const AppLocalizations>()> localizations;
};

// The setup of the running application: the gate on the REST client's base URL, the stored session and the
// device id of `container`; notifications, sound and window of `services`; the catalog of `container`, read
// when it is used.
NotificationServicesSetup notificationServicesSetup(engine::ProviderContainer& container,
                                                    const engine::PlatformServices& services);

// The call banner of the application's window, for a desktop whose notification server shows no buttons:
// show(prompt, answer) puts it up, and the banner calls answer(true) for Accept and answer(false) for
// Reject, which act through the rules of the notification's own buttons; dismiss(callId) takes it down when
// that call's ring ends.
struct WindowCallPrompt {
  std::function<void(const IncomingCallPrompt& prompt, std::function<void(bool accept)> answer)> show;
  std::function<void(const std::string& callId)> dismiss;
};

class NotificationServices {
 public:
  // The ring approval of the event stream: the ring metadata of an incoming offer ("user_id", "device_id",
  // "notification_kind", "presentation_receipt") once the gate approved it; none when it may not ring.
  using RingApproval = std::function<engine::Task<std::optional<nlohmann::json>>(
      nlohmann::json offer, std::optional<std::string> streamOwner)>;

  explicit NotificationServices(NotificationServicesSetup setup);
  ~NotificationServices();
  NotificationServices(const NotificationServices&) = delete;
  NotificationServices& operator=(const NotificationServices&) = delete;

  NotificationDelivery& delivery() { return *delivery_; }
  IncomingCallAlertService& alerts() { return *alerts_; }
  SseNotificationPresentation& presentation() { return *presentation_; }
  FCMNotificationHandler& handler() { return *handler_; }
  // The locations that clicks on notifications open (a job, a conversation, a page of the app), one per
  // click.
  engine::Broadcast<std::string>& locations() { return locations_; }
  NotificationPermissionService& permission() { return *permission_; }

  // The live events of `container` that may become desktop notifications go to the presentation, for the
  // user `streamOwner` names while each is published (the stream's owner), in the catalog of that moment.
  std::vector<engine::Subscription> presentLiveEvents(engine::ProviderContainer& container,
                                                      SseNotificationPresentation::StreamOwner streamOwner);
  RingApproval ringApproval();
  void setSessionRefresh(NotificationDelivery::SessionRefresh refresh);
  void setWindowCallPrompt(WindowCallPrompt prompt);

 private:
  std::function<std::shared_ptr<const AppLocalizations>()> localizations_;
  engine::Broadcast<std::string> locations_;
  std::shared_ptr<NotificationDelivery> delivery_;
  std::unique_ptr<IncomingCallAlertService> alerts_;
  std::unique_ptr<SseNotificationPresentation> presentation_;
  std::unique_ptr<FCMNotificationHandler> handler_;
  std::unique_ptr<NotificationPermissionService> permission_;
  engine::AliveToken alive_;
};

}  // namespace velmora
