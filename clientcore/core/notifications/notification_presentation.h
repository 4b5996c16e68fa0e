#pragma once

// SseNotificationPresentation: turns five kinds of live event into desktop notifications: a received SMS,
// a new voicemail, a created calendar event, the action items and events of an analysed call, and the end
// of a call task. It listens to their domains itself (listen()) and does not hold the stream up: for each
// such record it makes the texts in the current language, asks the delivery gate, and shows the
// notification only when the gate allows it for the user the event stream was opened for.
//
// An SMS is shown only as the gate gives it: the gate's answer for that message carries the sender and the
// text to show (an event's own preview is never shown), and it is the only approval. The other kinds ask
// the gate with the event name as the kind of notification.
//
// Each notification carries the location its click opens. Identifiers from the event become part of that
// location only when they pass the link rules' patterns; otherwise the notification opens the list it
// belongs to ("/phone" for SMS, "/actions" for the rest). An event with a member of an unexpected type never
// gets here: the stream drops it (a malformed record); a gate preview of an unexpected type ends the
// handling of its message without a notification.
//
// The shell makes one when the signed-in services first start and keeps it for the run.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/notifications/notification_delivery.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

class SseNotificationPresentation : public engine::TaskOwner {
 public:
  // Shows a notification: title, body, tag (for the log) and the location its click opens.
  using ShowNotification = std::function<void(
      std::string title, std::string body, std::optional<std::string> tag, std::optional<std::string> path)>;

  SseNotificationPresentation(NotificationDelivery& delivery, ShowNotification show);
  SseNotificationPresentation(const SseNotificationPresentation&) = delete;
  SseNotificationPresentation& operator=(const SseNotificationPresentation&) = delete;

  // The user the stream was opened for, as it is while a record is published.
  using StreamOwner = std::function<std::optional<std::string>()>;
  // The current catalog (none: English).
  using Localizations = std::function<std::shared_ptr<const AppLocalizations>()>;

  // Each event that may become a notification, the user the stream was opened for, and the catalog.
  engine::Task<void> handle(live::VoicemailReceived event, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);
  engine::Task<void> handle(live::CalendarEventCreated event, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);
  engine::Task<void> handle(live::ItemsSynced event, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);
  engine::Task<void> handle(live::JobStatusChanged event, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);
  engine::Task<void> handle(live::SmsReceived event, std::optional<std::string> streamOwner,
                            std::shared_ptr<const AppLocalizations> localizations);

  // Listens to those records in `container` and hands each to handle() (not awaited, so that the stream
  // goes on with the next event), with the owner and the catalog of that moment, until the subscriptions
  // end or this object goes.
  std::vector<engine::Subscription> listen(engine::ProviderContainer& container, StreamOwner streamOwner,
                                           Localizations localizations);

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  struct Notification {
    std::string title;
    std::string body;
    std::string tag;
    std::string path;
  };
  // Shows `notification` once the gate allows the kind `event` for `streamOwner`; nothing for none.
  engine::Task<void> presentAllowed(std::string event, std::optional<Notification> notification,
                                    std::optional<std::string> streamOwner);
  template <typename Record, typename Event>
  engine::Subscription handleEach(engine::ProviderContainer& container,
                                  const live::LiveEventDomain<Event>& domain, const StreamOwner& streamOwner,
                                  const Localizations& localizations);
  void present(std::string title, std::string body, std::string tag, std::string path);

  NotificationDelivery& delivery_;
  ShowNotification show_;
  engine::AliveToken alive_;
};

}  // namespace velmora
