/*
 * Words live records into a title, body, tag and path, and hands them to show_ once the delivery
 * gate agrees. A record heard through a subscription goes from handleEach to enqueue and into
 * line_. From there pump takes batches off the front and spawns ask for each, and the end of ask
 * runs pump again. waitingCount_, waitingSms_, newest_ and each batch's byKey describe what is in
 * line_, so code that adds, replaces or removes an entry has to update them in the same step. An
 * SMS waits as the bare record, because its text comes with the gate's answer; the other kinds
 * wait already worded.
 */
#include "clientcore/core/notifications/notification_presentation.h"

#include <cstdint>
#include <utility>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

constexpr std::string_view kLog = "NotificationPresentation";

using engine::JsonDecodeError;
using engine::JsonReader;

void logMalformed(std::string_view event, const std::string& problem) {
  devWarn("Live event not shown as a notification: a member has an unexpected type", kLog, {{"event", event}},
          problem);
}

// `location` when the event's identifier was accepted, else the list the notification belongs to.
std::string locationOr(const std::optional<std::string>& location, std::string_view fallback,
                       std::string_view event) {
  if (location) return *location;
  devWarn("Identifier of a live event refused for the notification's location", kLog, {{"event", event}});
  return std::string(fallback);
}

// A job's status that ends its run, the statuses a notification is shown for.
bool isFinished(const std::string& status) {
  // Any other status yields no notification, which wait() reads as an order to take back the one
  // waiting for the same job.
  return status == "completed" || status == "failed" || status == "partially_completed";
}

// Callers dereference the result unchecked, so a null catalog has to be replaced here before any
// text is made.
std::shared_ptr<const AppLocalizations> orEnglish(std::shared_ptr<const AppLocalizations> localizations) {
  return localizations ? std::move(localizations) : i18n::lookupAppLocalizations(i18n::Locale("en"));
}

// The gate's kind of a record: its event's name.
template <typename Record>
constexpr std::string_view kindOf();
// The primary template has no body, so a record type given to handleEach needs its own
// specialization. For all but SMS the name goes to delivery_.allows(), and it has to match the
// literal in that record's handle(), or the two paths would ask about different kinds.
template <>
constexpr std::string_view kindOf<live::VoicemailReceived>() {
  return "voicemail_received";
}
template <>
constexpr std::string_view kindOf<live::CalendarEventCreated>() {
  return "event_created";
}
template <>
constexpr std::string_view kindOf<live::ItemsSynced>() {
  return "items_sync";
}
template <>
constexpr std::string_view kindOf<live::JobStatusChanged>() {
  return "job_status";
}
template <>
constexpr std::string_view kindOf<live::SmsReceived>() {
  return NotificationDelivery::kSmsKind;
}

}  // namespace

// The gate is held by reference and has to outlive this object. `show` may be empty; present()
// then does nothing.
SseNotificationPresentation::SseNotificationPresentation(NotificationDelivery& delivery,
                                                         ShowNotification show)
    : delivery_(delivery), show_(std::move(show)) {}

std::optional<SseNotificationPresentation::Notification> SseNotificationPresentation::notificationFor(
    const live::VoicemailReceived& event, const AppLocalizations& texts) {
  const std::string& caller = event.callerName.empty() ? event.callerNumber : event.callerName;
  // An empty conversation id goes straight to "/actions" without trying conversationLocation(), so
  // only an id that is there and refused gets logged.
  return Notification{
      .title = texts.notificationNewVoicemailTitle(),
      .body = texts.notificationFromCaller(i18n::isolateForText(caller)),
      .tag = "voicemail-" + event.conversationId,
      .path = event.conversationId.empty()
                  ? "/actions"
                  : locationOr(conversationLocation(event.conversationId), "/actions", "voicemail_received")};
}

std::optional<SseNotificationPresentation::Notification> SseNotificationPresentation::notificationFor(
    const live::CalendarEventCreated& event, const AppLocalizations& texts) {
  return Notification{.title = texts.notificationNewEventTitle(),
                      .body = event.title.value_or(texts.notificationCalendarEventCreatedFallback()),
                      .tag = "event-" + event.id,
                      .path = "/actions"};
}

std::optional<SseNotificationPresentation::Notification> SseNotificationPresentation::notificationFor(
    const live::ItemsSynced& event, const AppLocalizations& texts) {
  // One count above zero is enough: 0 actions and 2 events still give a notification. With both at
  // zero nothing enters the line and the gate is not asked.
  if (event.actionCount == 0 && event.eventCount == 0) return std::nullopt;
  return Notification{.title = texts.notificationCallAnalysisReadyTitle(),
                      .body = texts.notificationCallAnalysisBody(event.actionCount, event.eventCount),
                      .tag = "items-sync-" + event.callSid.value_or(""),
                      .path = "/actions"};
}

std::optional<SseNotificationPresentation::Notification> SseNotificationPresentation::notificationFor(
    const live::JobStatusChanged& event, const AppLocalizations& texts) {
  const std::string& status = event.status;
  // This check lets the title below treat its last branch as "partially_completed". A status added
  // to isFinished() needs a title branch of its own, or it would be announced as a partial
  // completion.
  if (!isFinished(status)) return std::nullopt;
  const std::string jobId = event.jobId.value_or("");
  return Notification{
      .title = status == "completed" ? texts.notificationJobCompletedTitle()
               : status == "failed"  ? texts.notificationJobFailedTitle()
                                     : texts.notificationJobPartiallyCompletedTitle(),
      .body = event.objective.empty() ? texts.jobDetailScreenJobDefaultTitle() : event.objective,
      .tag = "job-" + jobId,
      .path = jobId.empty() ? "/actions" : locationOr(jobLocation(jobId), "/actions", "job_status")};
}

// Job id 42 gives "job-42". A record without an id gets an empty key, so two such records stay
// separate notifications and neither replaces the other.
std::string SseNotificationPresentation::mootKey(const live::JobStatusChanged& event) {
  return event.jobId && !event.jobId->empty() ? "job-" + *event.jobId : std::string();
}

// The record and owner are taken by value because the coroutine can suspend at the gate, after the
// caller's copies have gone. The same holds for the other handle() overloads.
engine::Task<void> SseNotificationPresentation::handle(
    live::VoicemailReceived event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  co_await presentAllowed("voicemail_received", notificationFor(event, *localizations),
                          std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::CalendarEventCreated event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  co_await presentAllowed("event_created", notificationFor(event, *localizations), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::ItemsSynced event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  co_await presentAllowed("items_sync", notificationFor(event, *localizations), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::JobStatusChanged event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  co_await presentAllowed("job_status", notificationFor(event, *localizations), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::presentAllowed(std::string event,
                                                               std::optional<Notification> notification,
                                                               std::optional<std::string> streamOwner) {
  // A record that shows nothing ends here, before it costs a gate request.
  if (!notification) co_return;
  const bool allowed = co_await delivery_.allows(event, std::move(streamOwner));
  if (!allowed) co_return;
  present(std::move(notification->title), std::move(notification->body), std::move(notification->tag),
          std::move(notification->path));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::SmsReceived event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  // enqueue() makes the same check to keep such a record out of the line; this one covers direct
  // calls of handle().
  if (event.direction == "outbound") co_return;
  localizations = orEnglish(std::move(localizations));
  const std::optional<nlohmann::json> answer =
      co_await delivery_.authorizedSmsForStream(streamOwner, event.messageId);
  if (!answer) co_return;

  // The preview is the gate's, never the event's own.
  std::string sender;
  std::string text;
  // An absent member reads as an empty string, while one of the wrong type throws and ends the
  // handling, even if the sender was already read. An absent preview leaves both strings empty:
  // the notification then has only its title and opens "/phone".
  try {
    if (const auto preview = answer->find("sms_preview"); preview != answer->end() && preview->is_object()) {
      const JsonReader in(*preview, "$.sms_preview");
      sender = in.optionalOr<std::string>("sender_phone", "");
      text = in.optionalOr<std::string>("body", "");
    }
  } catch (const JsonDecodeError& error) {
    logMalformed("sms_received", error.what());
    co_return;
  }
  std::string body;
  if (!sender.empty()) body = localizations->notificationFromCaller(i18n::isolateForText(sender));
  // The line break goes in only between two parts: sender and text give two lines, text alone
  // starts without an empty first line.
  if (!text.empty()) body += (body.empty() ? "" : "\n") + text;
  // The thread location is made from the sender as the gate gave it; the form isolated for display
  // belongs in the body only.
  std::string path =
      sender.empty() ? "/phone" : locationOr(smsThreadLocation(sender), "/phone", "sms_received");
  present(localizations->notificationNewMessageTitle(), std::move(body),
          "sms-" + event.messageId.value_or(""), std::move(path));
}

template <typename Record, typename Event>
engine::Subscription SseNotificationPresentation::handleEach(engine::ProviderContainer& container,
                                                             const live::LiveEventDomain<Event>& domain,
                                                             const StreamOwner& streamOwner,
                                                             const Localizations& localizations) {
  return domain.template on<Record>(
      container, [this, alive = alive_.weak(), streamOwner, localizations](const Record& record) {
        // The callback can outlive this object, so the token is tested before any member is used.
        if (!alive) return;
        std::optional<std::string> owner = streamOwner ? streamOwner() : std::nullopt;
        std::shared_ptr<const AppLocalizations> texts;
        try {
          if (localizations) texts = localizations();
        } catch (...) {
          // The presentation falls back on English.
        }
        // Overload resolution picks the plain SmsReceived overload of enqueue() over the template,
        // so SMS records bypass wait().
        enqueue(record, std::string(kindOf<Record>()), std::move(owner), orEnglish(std::move(texts)));
      });
}

template <typename Record>
void SseNotificationPresentation::enqueue(const Record& record, std::string kind,
                                          std::optional<std::string> owner,
                                          std::shared_ptr<const AppLocalizations> texts) {
  // The texts are finished here, while the record and catalog are at hand. The line keeps only the
  // strings, so neither has to outlive this call.
  wait(std::move(kind), std::move(owner), notificationFor(record, *texts), mootKey(record));
}

void SseNotificationPresentation::enqueue(const live::SmsReceived& record, std::string kind,
                                          std::optional<std::string> owner,
                                          std::shared_ptr<const AppLocalizations> texts) {
  if (record.direction == "outbound") return;
  // A message without an id can't be matched, so each one waits on its own. The id leaves the set
  // when its record leaves the line; the same message heard after that is queued anew.
  if (record.messageId) {
    // The same message heard again while it waits: one answer serves both.
    if (!waitingSms_.insert(*record.messageId).second) return;
  }
  line_.push_back(
      Waiting{.kind = std::move(kind), .owner = std::move(owner), .sms = record, .texts = std::move(texts)});
  ++waitingCount_;
  // Trimming comes before pump(), so the limit is applied to the line as it stands with the new
  // record in it.
  trimLine();
  pump();
}

void SseNotificationPresentation::wait(std::string kind, std::optional<std::string> owner,
                                       std::optional<Notification> notification, std::string key) {
  // The kind's batch that has not been asked about yet, if there is one: it is the last of its kind and
  // owner.
  Waiting* batch = nullptr;
  // SMS items are passed over, so with a voicemail batch ahead of an SMS, a second voicemail for
  // the same owner joins that batch and is asked about before the SMS. A new batch is made only
  // when this search fails, which keeps at most one per kind and owner in the line.
  for (auto it = line_.rbegin(); it != line_.rend(); ++it) {
    if (!it->sms && it->kind == kind && it->owner == owner) {
      batch = &*it;
      break;
    }
  }
  if (!key.empty()) {
    // Whatever waits or is under way for the same thing is moot now. One under way finds a newer serial (or
    // none, for a record that shows nothing) when its answer comes, and shows nothing.
    if (notification) {
      // This has to equal the serial the notification gets further down. Both places there use
      // nextSerial_++, so nothing between here and there may advance the counter. Example: serial
      // 7 is under way for "job-42" and a new record gets 9; newest_ then says 9, and the answer
      // for 7 shows nothing.
      newest_[key] = nextSerial_;
    } else {
      newest_.erase(key);
    }
    if (batch) {
      if (const auto found = batch->byKey.find(key); found != batch->byKey.end()) {
        Entry& older = batch->entries[found->second];
        if (notification) {
          // The newer one takes the older one's place in the line.
          older.notification = std::move(notification);
          // One notification takes the other's place, so waitingCount_ is unchanged and there is
          // nothing to trim.
          older.serial = nextSerial_++;
          return;
        }
        // The entry stays as a hole, because byKey holds positions and removing it would shift
        // those after it. The count drops now, so pump() and trimLine() must not count the hole
        // again. compact() may move the entries, so `older` and `found` are not used after it.
        older.notification.reset();
        --waitingCount_;
        ++batch->dead;
        batch->byKey.erase(found);
        compact(*batch);
      }
    }
  }
  if (!notification) return;
  if (!batch) batch = &line_.emplace_back(Waiting{.kind = std::move(kind), .owner = std::move(owner)});
  // The size before push_back is the position the new entry will have.
  if (!key.empty()) batch->byKey[key] = batch->entries.size();
  batch->entries.push_back(
      Entry{.notification = std::move(notification), .key = std::move(key), .serial = nextSerial_++});
  ++waitingCount_;
  trimLine();
  // trimLine() may have removed the batch that `batch` points to, so the pointer is dead from here
  // on.
  pump();
}

void SseNotificationPresentation::compact(Waiting& batch) {
  // A batch is mostly notifications taken back only under a flood of records that take each other back.
  if (batch.dead < 16 || batch.dead * 2 < batch.entries.size()) return;
  // erase_if keeps the order of the rest, so the oldest stays first for trimLine(). Positions
  // change, which is why byKey is rebuilt and firstLive starts again at 0.
  std::erase_if(batch.entries, [](const Entry& entry) { return !entry.notification; });
  batch.byKey.clear();
  for (std::size_t i = 0; i < batch.entries.size(); ++i) {
    if (!batch.entries[i].key.empty()) batch.byKey[batch.entries[i].key] = i;
  }
  batch.dead = 0;
  batch.firstLive = 0;
}

// Takes from the front until the count fits. With 1001 waiting, one SMS or one live entry of the
// front batch goes; the rest of that batch stays in line.
void SseNotificationPresentation::trimLine() {
  while (waitingCount_ > kMaxWaiting && !line_.empty()) {
    Waiting& oldest = line_.front();
    if (oldest.sms) {
      if (oldest.sms->messageId) waitingSms_.erase(*oldest.sms->messageId);
      line_.pop_front();
      --waitingCount_;
      ++dropped_;
      continue;
    }
    // firstLive only moves forward, so repeated trims don't scan the same holes again. This holds
    // because a hole is never refilled: wait() reaches entries through byKey, which lists live
    // ones only.
    while (oldest.firstLive < oldest.entries.size() && !oldest.entries[oldest.firstLive].notification) {
      ++oldest.firstLive;
    }
    // Only holes are left, and they were taken off the count when they were made, so the batch
    // goes without touching waitingCount_ or dropped_.
    if (oldest.firstLive == oldest.entries.size()) {
      line_.pop_front();
      continue;
    }
    Entry& entry = oldest.entries[oldest.firstLive];
    entry.notification.reset();
    // The serial is forgotten only if it is this entry's own. Erasing a newer one would make that
    // newer notification look moot when its answer comes.
    if (!entry.key.empty()) {
      if (const auto newest = newest_.find(entry.key);
          newest != newest_.end() && newest->second == entry.serial) {
        newest_.erase(newest);
      }
      // Without this, a later record for the key would be written into the hole, and waitingCount_
      // and dead would no longer match the entries.
      oldest.byKey.erase(entry.key);
    }
    ++oldest.dead;
    --waitingCount_;
    ++dropped_;
  }
}

// Counts one request out while it lives, and lets the next one go when it ends (also when its owner went).
class SseNotificationPresentation::GateSlot {
 public:
  explicit GateSlot(SseNotificationPresentation& owner) : owner_(owner), alive_(owner.alive_.weak()) {
    ++owner_.asking_;
  }
  // A copy would lower asking_ a second time when it is destroyed.
  GateSlot(const GateSlot&) = delete;
  GateSlot& operator=(const GateSlot&) = delete;
  ~GateSlot() {
    // The count has to fall before pump() runs, since its loop compares asking_ with kGateRequests
    // and would otherwise see no free place.
    --owner_.asking_;
    if (alive_) owner_.pump();
  }

 private:
  SseNotificationPresentation& owner_;
  engine::AliveToken::Weak alive_;
};

void SseNotificationPresentation::pump() {
  // A request that ends before its first wait lets the next go from this same loop, not from a nested one.
  if (pumping_) return;
  pumping_ = true;
  while (asking_ < kGateRequests && !line_.empty()) {
    Waiting next = std::move(line_.front());
    // The item leaves the line and the counts before its request is spawned, so code run by the
    // request finds line_ consistent and a new record of the kind starts a fresh batch.
    line_.pop_front();
    if (next.sms) {
      if (next.sms->messageId) waitingSms_.erase(*next.sms->messageId);
      --waitingCount_;
    } else {
      // Holes were subtracted when they were made, so only live entries count here. newest_ is
      // left alone: ask() needs it to tell which entries became moot while the gate was asked.
      for (const Entry& entry : next.entries) {
        if (entry.notification) --waitingCount_;
      }
      next.byKey.clear();
    }
    // Drops are summed up and reported once when the next request goes out, so a flood doesn't
    // write a log line for each one.
    if (dropped_ > 0) {
      devWarn("Live event notifications dropped: more waited for the delivery gate than it answers", kLog,
              {{"dropped", dropped_}, {"waitingAtMost", kMaxWaiting}});
      dropped_ = 0;
    }
    engine::spawn(ask(std::move(next)), alive_, "notification gate");
  }
  pumping_ = false;
}

engine::Task<void> SseNotificationPresentation::ask(Waiting waiting) {
  // Declared first, so the place is taken before any work and given back on every way out, an
  // exception included.
  const GateSlot slot(*this);
  if (waiting.sms) {
    co_await handle(std::move(*waiting.sms), std::move(waiting.owner), std::move(waiting.texts));
    co_return;
  }
  // A batch can reach the front with holes only, for example when its one finished job went back
  // to another status. It ends without a request.
  bool any = false;
  for (const Entry& entry : waiting.entries) any = any || entry.notification.has_value();
  if (!any) co_return;
  const bool allowed = co_await delivery_.allows(waiting.kind, waiting.owner);
  // newest_ is read after the wait, not before it, because records can arrive while the coroutine
  // is suspended.
  for (Entry& entry : waiting.entries) {
    if (!entry.notification) continue;
    if (!entry.key.empty()) {
      const auto newest = newest_.find(entry.key);
      // A newer record of the same thing came while the gate was asked: this one is moot.
      if (newest == newest_.end() || newest->second != entry.serial) continue;
      newest_.erase(newest);
    }
    // Checked after the serial was erased from newest_: a refused notification is finished too,
    // and leaving its key behind would let the map grow.
    if (!allowed) continue;
    present(std::move(entry.notification->title), std::move(entry.notification->body),
            std::move(entry.notification->tag), std::move(entry.notification->path));
  }
}

// A further kind needs its domain here, a kindOf specialization and a notificationFor overload,
// plus a mootKey overload if newer records should replace older ones.
std::vector<engine::Subscription> SseNotificationPresentation::listen(engine::ProviderContainer& container,
                                                                      StreamOwner streamOwner,
                                                                      Localizations localizations) {
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(
      handleEach<live::SmsReceived>(container, live::messageEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::VoicemailReceived>(container, live::conversationEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::CalendarEventCreated>(container, live::calendarEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::ItemsSynced>(container, live::actionEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::JobStatusChanged>(container, live::jobEvents, streamOwner, localizations));
  return subscriptions;
}

void SseNotificationPresentation::present(std::string title, std::string body, std::string tag,
                                          std::string path) {
  // Calling an empty std::function throws, hence the test.
  if (show_) show_(std::move(title), std::move(body), std::move(tag), std::move(path));
}

}  // namespace velmora
