/*
 * Announces an incoming call by sound and notification, and remembers which notification belongs
 * to which call. show() spawns the notification as a task of its own and itself waits only for the
 * ringtone, so a slow notification server does not delay the sound. ringing_, ringingCallId_ and
 * the tickets of rings_ describe the current ring; stopRingtone() clears them together, and
 * dismiss() leaves them alone while another call rings. callOfNotification() later leads a pressed
 * button back to its call.
 */
#include "clientcore/core/notifications/incoming_call_alert_service.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

using engine::platform::AudioPlayerError;
using engine::platform::DesktopNotification;
using engine::platform::DesktopNotificationError;
using engine::platform::NotificationAction;

// The kind of a failure, for the log; its text may carry more than a log line should.
std::string errorType(const std::exception_ptr& failure) {
  // Rethrowing is how the type held by an exception_ptr is found. The specific types are caught
  // first, since std::exception would also take any that derive from it.
  try {
    std::rethrow_exception(failure);
  } catch (const DesktopNotificationError&) {
    return "DesktopNotificationError";
  } catch (const AudioPlayerError&) {
    return "AudioPlayerError";
  } catch (const engine::TimeoutError&) {
    return "TimeoutError";
  } catch (const std::exception&) {
    return "exception";
  } catch (...) {
    return "unknown";
  }
}

void logFailure(std::string_view message, std::string type) {
  devError(message, {.name = std::string(IncomingCallAlertService::kLog),
                     .payload = {{"errorType", std::move(type)}}});
}

}  // namespace

IncomingCallAlertService::IncomingCallAlertService(
    std::shared_ptr<engine::platform::DesktopNotifications> notifications,
    std::shared_ptr<engine::platform::AudioPlayerFactory> audio)
    : notifications_(std::move(notifications)), audio_(std::move(audio)) {
  if (notifications_) {
    // Ids of generic notifications arrive here too; erasing an id that is not in the map does
    // nothing.
    closedNotifications_ = notifications_->closed().listen(
        [this](const engine::platform::NotificationClosed& closed) { callNotifications_.erase(closed.id); });
  }
}

IncomingCallAlertService::~IncomingCallAlertService() {
  // The ringtone loops, so it would not end by itself if something else still held the player.
  if (ringtone_) ringtone_->stop();
}

engine::Task<void> IncomingCallAlertService::show(std::string callId, std::string title, std::string body,
                                                  std::string acceptLabel, std::string rejectLabel) {
  // A second call during a ring gets no alert at all: no notification, no sound, and the ringing
  // id stays with the first call.
  if (ringing_) co_return;
  // Set before the notification is spawned, because a button press is accepted only for the call
  // named here.
  ringingCallId_ = callId;
  CallButtons call{callId, std::move(acceptLabel), std::move(rejectLabel)};
  engine::spawn(showDesktopNotification(std::move(title), std::move(body), std::nullopt, std::move(call)),
                alive_, "call notification");
  co_await startRingtone();
  devInfo("Incoming call alert shown", kLog, {{"callId", callId}});
}

engine::Task<void> IncomingCallAlertService::startRingtone() {
  if (ringing_) co_return;
  // Set before the first wait: two rings announced back to back make one ringtone.
  ringing_ = true;
  // Ties this start to its own ring: stopRingtone() resets rings_, which outdates the ticket even
  // if a later ring has set ringing_ again.
  const engine::LatestWins::Ticket ring = rings_.join();
  // Without a sound output ringing_ stays true, as it does after a failed play: the alert counts
  // as ringing, silently, until stopRingtone().
  if (!audio_) {
    logFailure("Failed to play ringtone", "no sound output");
    co_return;
  }
  // Made once and reused by later rings, so an earlier start that is still waiting shares this
  // player with the current ring.
  if (!ringtone_) ringtone_ = audio_->createPlayer();
  engine::platform::AudioPlayer& player = *ringtone_;
  player.setLooping(true);
  const engine::JobOutcome<void> played = co_await engine::settle(player.play(std::string(kRingtoneSource)));
  // Suppose ring A waits in play(), is stopped, and ring B begins. A resumes with an outdated
  // ticket, finds ringing_ true and leaves the shared player to B. Had B not begun, A would stop
  // the sound that started too late.
  if (!ring.current()) {
    // The ring ended while the sound was starting; a new ring, if one began since, plays on.
    if (!ringing_) player.stop();
    co_return;
  }
  if (played.failed()) logFailure("Failed to play ringtone", errorType(played.error()));
}

engine::Task<void> IncomingCallAlertService::stopRingtone() {
  ringing_ = false;
  ringingCallId_.reset();
  rings_.reset();
  if (ringtone_) ringtone_->stop();
  co_return;
}

engine::Task<void> IncomingCallAlertService::dismiss(std::string callId) {
  // With no ringing id set, any call id passes, so a repeated dismissal still closes the window's
  // prompt.
  if (ringingCallId_ && *ringingCallId_ != callId) {
    devInfo("Incoming call alert dismissal for another call ignored", kLog,
            {{"callId", callId}, {"ringingCallId", *ringingCallId_}});
    co_return;
  }
  co_await stopRingtone();
  if (prompt_.dismiss) prompt_.dismiss(callId);
  devInfo("Incoming call alert dismissed", kLog, {{"callId", callId}});
}

engine::Task<void> IncomingCallAlertService::playSecondaryChime() {
  if (!audio_) {
    logFailure("Failed to play secondary chime", "no sound output");
    co_return;
  }
  // A player of its own, kept until the next chime: the ringtone's player is never touched.
  chime_ = audio_->createPlayer();
  // This copy keeps the player alive through the wait, since another chime may replace chime_
  // meanwhile.
  std::shared_ptr<engine::platform::AudioPlayer> player = chime_;
  player->setLooping(false);
  const engine::JobOutcome<void> played = co_await engine::settle(player->play(std::string(kChimeSource)));
  if (played.failed()) logFailure("Failed to play secondary chime", errorType(played.error()));
}

void IncomingCallAlertService::showGenericNotification(std::string title, std::string body,
                                                       std::optional<std::string> tag,
                                                       std::optional<std::string> path) {
  // The path travels as the payload that a click is later read from. The tag is only logged, so
  // two notifications with the same tag are both sent, each under its own id.
  engine::spawn(showDesktopNotification(std::move(title), std::move(body), std::move(path), std::nullopt),
                alive_, "notification");
  devInfo("Generic notification shown", kLog, {{"tag", tag ? nlohmann::json(*tag) : nlohmann::json()}});
}

std::optional<std::string> IncomingCallAlertService::callOfNotification(std::int64_t notificationId) const {
  const auto found = callNotifications_.find(notificationId);
  if (found == callNotifications_.end()) return std::nullopt;
  return found->second;
}

void IncomingCallAlertService::remember(std::int64_t notificationId, std::string callId) {
  // Added before the trim below, so no more than kRememberedCalls entries remain on return. A
  // button on a notification whose entry was dropped finds no call.
  callNotifications_[notificationId] = std::move(callId);
  while (callNotifications_.size() > kRememberedCalls) callNotifications_.erase(callNotifications_.begin());
}

void IncomingCallAlertService::offerInWindow(const CallButtons& call, const std::string& title,
                                             const std::string& body) {
  if (!prompt_.show) return;
  devInfo("Incoming call offered in the window: the notification server shows no buttons", kLog,
          {{"callId", call.callId}});
  prompt_.show(IncomingCallPrompt{call.callId, title, body, call.acceptLabel, call.rejectLabel});
}

engine::Task<void> IncomingCallAlertService::showDesktopNotification(std::string title, std::string body,
                                                                     std::optional<std::string> payload,
                                                                     std::optional<CallButtons> call) {
  if (!notifications_) {
    // With no service the window is the only place left to offer the call; a generic notification
    // is just logged as failed.
    if (call) offerInWindow(*call, title, body);
    logFailure("Failed to show desktop notification", "no notification service");
    co_return;
  }
  DesktopNotification notification;
  // Taken before any wait, so notifications being sent at the same time never share an id.
  notification.id = nextNotificationId_++;
  notification.title = title;
  notification.body = body;
  notification.payload = std::move(payload);
  if (call) {
    notification.actions = {NotificationAction{std::string(kAcceptCallAction), call->acceptLabel},
                            NotificationAction{std::string(kRejectCallAction), call->rejectLabel}};
    notification.category = "call.incoming";
    // Remembered before the first wait and before show(), so a press on a button always comes
    // after its call is known.
    remember(notification.id, call->callId);
    const engine::platform::NotificationServer server = co_await notifications_->queryServer();
    // The window's prompt comes in addition: the notification is still sent to a server without
    // buttons, where it announces the call but cannot answer it.
    if (!server.supportsActions()) offerInWindow(*call, title, body);
  }
  const engine::JobOutcome<void> shown =
      co_await engine::settle(notifications_->show(std::move(notification)));
  if (shown.failed()) logFailure("Failed to show desktop notification", errorType(shown.error()));
}

}  // namespace velmora
