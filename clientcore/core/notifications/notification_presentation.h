#pragma once

// SseNotificationPresentation: turns five kinds of live event into desktop notifications: a received SMS,
// a new voicemail, a created calendar event, the action items and events of an analysed call, and the end
// of a call task. The event dispatch hands it every such event after the event's own handler and does not
// wait; the presentation makes the texts in the current language, asks the delivery gate, and shows the
// notification only when the gate allows it for the user the event stream was opened for.
//
// An SMS is shown only as the gate gives it: the gate's answer for that message carries the sender and the
// text to show (an event's own preview is never shown), and it is the only approval. The other kinds ask
// the gate with the event name as the kind of notification.
//
// Each notification carries the location its click opens. Identifiers from the event become part of that
// location only when they pass the link rules' patterns; otherwise the notification opens the list it
// belongs to ("/phone" for SMS, "/actions" for the rest). A member of an unexpected type (a number where a
// text belongs) ends the handling of that event without a notification.
//
// The shell makes one when the signed-in services first start and keeps it for the run.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/notifications/notification_delivery.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora {

class SseNotificationPresentation : public engine::TaskOwner {
 public:
  // Shows a notification: title, body, tag (for the log) and the location its click opens.
  using ShowNotification = std::function<void(
      std::string title, std::string body, std::optional<std::string> tag, std::optional<std::string> path)>;

  SseNotificationPresentation(NotificationDelivery& delivery, ShowNotification show);
  SseNotificationPresentation(const SseNotificationPresentation&) = delete;
  SseNotificationPresentation& operator=(const SseNotificationPresentation&) = delete;

  // `event` is the live event's name, `data` its data object, `streamOwner` the user the stream was opened
  // for and `localizations` the current catalog (none: English). Events of other names do nothing.
  engine::Task<void> handle(std::string event, nlohmann::json data, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  engine::Task<void> presentSms(const nlohmann::json& data, std::optional<std::string> streamOwner,
                                std::shared_ptr<const AppLocalizations> localizations);
  void present(std::string title, std::string body, std::string tag, std::string path);

  NotificationDelivery& delivery_;
  ShowNotification show_;
  engine::AliveToken alive_;
};

}  // namespace velmora
