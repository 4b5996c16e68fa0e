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
// The records heard through listen() never each start a request of their own: under a flood of events the
// gate's requests would pile up without end. They wait in one line for the gate instead, which has at most
// kGateRequests requests out at a time. The notifications of one kind for one user that wait together are
// asked about in one request once their turn comes (the gate's answer is about the kind and the user, not
// about one event); an SMS asks about its own message. A newer record makes an older one moot: a job's newer
// status replaces its waiting notification (or, when the job runs again, takes it back), also one whose
// request is out already; the same SMS message heard again is asked about once. At most kMaxWaiting
// notifications wait: past that the oldest are dropped, and the log says how many. Once the line is empty
// it holds nothing. handle() is the path of one record on its own: it asks the gate for that record.
//
// The shell makes one when the signed-in services first start and keeps it for the run.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

  // Listens to those records in `container` and puts each in the gate's line (see above; the stream goes
  // on with the next event at once), with the owner and the catalog of that moment, until the subscriptions
  // end or this object goes.
  std::vector<engine::Subscription> listen(engine::ProviderContainer& container, StreamOwner streamOwner,
                                           Localizations localizations);

  // The gate's requests out at a time for the records of listen().
  static constexpr int kGateRequests = 2;
  // The notifications that wait for the gate at most.
  static constexpr std::size_t kMaxWaiting = 1000;

  // What waits for the gate and what it is asking about now, for the tests and benchmarks.
  std::size_t waitingNotifications() const { return waitingCount_; }
  int gateRequestsOut() const { return asking_; }

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  struct Notification {
    std::string title;
    std::string body;
    std::string tag;
    std::string path;
  };
  // One notification in the line. `key` names what a newer record replaces it by (empty: nothing does);
  // `serial` tells it from that newer one.
  struct Entry {
    std::optional<Notification> notification;  // none once a newer record took it back
    std::string key;
    std::uint64_t serial = 0;
  };
  // One request's worth: the notifications of one kind for one user, or one SMS.
  struct Waiting {
    std::string kind;
    std::optional<std::string> owner;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> byKey;  // where each keyed entry is in `entries`
    std::size_t dead = 0;                                // entries without a notification
    std::size_t firstLive = 0;                           // no notification before this entry
    std::optional<live::SmsReceived> sms;
    std::shared_ptr<const AppLocalizations> texts;
  };
  class GateSlot;

  // The notification of a record in `texts` (a catalog); none for a record that shows nothing.
  static std::optional<Notification> notificationFor(const live::VoicemailReceived& event,
                                                     const AppLocalizations& texts);
  static std::optional<Notification> notificationFor(const live::CalendarEventCreated& event,
                                                     const AppLocalizations& texts);
  static std::optional<Notification> notificationFor(const live::ItemsSynced& event,
                                                     const AppLocalizations& texts);
  static std::optional<Notification> notificationFor(const live::JobStatusChanged& event,
                                                     const AppLocalizations& texts);
  // The key a newer record of the same thing replaces it by; empty for none.
  static std::string mootKey(const live::JobStatusChanged& event);
  template <typename Record>
  static std::string mootKey(const Record&) {
    return {};
  }

  // Shows `notification` once the gate allows the kind `event` for `streamOwner`; nothing for none.
  engine::Task<void> presentAllowed(std::string event, std::optional<Notification> notification,
                                    std::optional<std::string> streamOwner);
  template <typename Record, typename Event>
  engine::Subscription handleEach(engine::ProviderContainer& container,
                                  const live::LiveEventDomain<Event>& domain, const StreamOwner& streamOwner,
                                  const Localizations& localizations);
  template <typename Record>
  void enqueue(const Record& record, std::string kind, std::optional<std::string> owner,
               std::shared_ptr<const AppLocalizations> texts);
  void enqueue(const live::SmsReceived& record, std::string kind, std::optional<std::string> owner,
               std::shared_ptr<const AppLocalizations> texts);
  // Puts `notification` (none: the record shows nothing) in the line, or replaces what `key` names.
  void wait(std::string kind, std::optional<std::string> owner, std::optional<Notification> notification,
            std::string key);
  // Drops the entries without a notification from `batch` once they are the most of it.
  void compact(Waiting& batch);
  void trimLine();
  // Starts requests for the line's front while fewer than kGateRequests are out.
  void pump();
  engine::Task<void> ask(Waiting waiting);
  void present(std::string title, std::string body, std::string tag, std::string path);

  NotificationDelivery& delivery_;
  ShowNotification show_;
  std::deque<Waiting> line_;
  std::size_t waitingCount_ = 0;
  std::size_t dropped_ = 0;
  int asking_ = 0;
  bool pumping_ = false;
  std::uint64_t nextSerial_ = 1;
  // The keyed notifications in the line or under way: the serial of the newest for each key.
  std::unordered_map<std::string, std::uint64_t> newest_;
  // The SMS messages in the line.
  std::unordered_set<std::string> waitingSms_;
  engine::AliveToken alive_;
};

}  // namespace velmora
