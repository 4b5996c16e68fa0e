#pragma once

// IncomingCallAlertService: the one place that rings and shows desktop notifications. The call engine uses it
// when a call comes in (a notification with Accept and Reject buttons and the ringtone in a loop until the
// ring ends) and for a second call during a call (a short chime); the notifications of live events go
// through showGenericNotification. Whether a ring may happen at all is decided before show() is called,
// through the delivery gate and the call engine.
//
// Every notification gets an id of its own for the run, so a later notification never replaces an earlier
// one: an event notification never takes the Accept and Reject buttons of a ringing call off the desktop.
// The service remembers which call each call notification was made for, so a press on its buttons is routed
// to that call only (callOfNotification), and it knows which call rings now (ringingCallId).
//
// Ringing goes on without a notification server: the ringtone does not depend on one. A server that shows no
// buttons (no "actions" capability), or none at all, cannot offer Accept and Reject; the call is then
// offered in the application's own window through the prompt the shell installs (setCallPrompt).
//
// The ringtone is the asset "audio/ringtone.wav", looped; the chime is the asset "audio/chime.wav", played
// once on a player of its own so that it never stops a ringtone. Nothing here throws to its caller: every
// failure is logged under "IncomingCallAlert" and the call handling goes on. A ringtone that fails to start
// leaves the service ringing (silently) until it is stopped, so a repeated show() for that ring shows no
// second notification.
//
// The start-up makes the one service of the process; notifications and sound may be null (a desktop without
// them), which is logged at use.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/alive_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/audio_player.h"
#include "engine/platform/desktop_notifications.h"

namespace velmora {

// An incoming call offered in the application's window, with the texts of its notification.
struct IncomingCallPrompt {
  std::string callId;
  std::string title;
  std::string body;
  std::string acceptLabel;
  std::string rejectLabel;
  bool operator==(const IncomingCallPrompt&) const = default;
};

// What the window does for a call that the notification server cannot offer with buttons: show the prompt
// (raise the window, offer Accept and Reject), and take it away when that call stops ringing.
struct IncomingCallPromptHooks {
  std::function<void(const IncomingCallPrompt&)> show;
  std::function<void(const std::string& callId)> dismiss;
};

class IncomingCallAlertService : public engine::TaskOwner {
 public:
  static constexpr std::string_view kLog = "IncomingCallAlert";
  static constexpr std::string_view kRingtoneSource = "asset:///assets/audio/ringtone.wav";
  static constexpr std::string_view kChimeSource = "asset:///assets/audio/chime.wav";
  static constexpr std::string_view kAcceptCallAction = "accept_call";
  static constexpr std::string_view kRejectCallAction = "reject_call";
  // Call notifications remembered for their buttons; older ones are forgotten first.
  static constexpr std::size_t kRememberedCalls = 16;

  IncomingCallAlertService(std::shared_ptr<engine::platform::DesktopNotifications> notifications,
                           std::shared_ptr<engine::platform::AudioPlayerFactory> audio);
  ~IncomingCallAlertService() override;
  IncomingCallAlertService(const IncomingCallAlertService&) = delete;
  IncomingCallAlertService& operator=(const IncomingCallAlertService&) = delete;

  // Announces the call `callId`: its notification with the two buttons (not awaited) and the ringtone. Does
  // nothing while a ring is on.
  engine::Task<void> show(std::string callId, std::string title, std::string body, std::string acceptLabel,
                          std::string rejectLabel);
  // Starts the ringtone in a loop; nothing while a ring is on.
  engine::Task<void> startRingtone();
  // Ends the ring: the flag at once, then the sound.
  engine::Task<void> stopRingtone();
  // The ring of `callId` ended (answered, rejected, answered elsewhere): stops the ringtone. The call's
  // notification stays until the desktop or the user takes it away. A dismissal naming another call than
  // the one that rings changes nothing.
  engine::Task<void> dismiss(std::string callId);
  // The chime of a second incoming call during a call, once.
  engine::Task<void> playSecondaryChime();
  // A notification without buttons whose click opens `path` (none: the window only). The tag names it in
  // the log.
  void showGenericNotification(std::string title, std::string body,
                               std::optional<std::string> tag = std::nullopt,
                               std::optional<std::string> path = std::nullopt);

  bool ringing() const { return ringing_; }
  // The call whose ring is on, when the ring was announced by show().
  const std::optional<std::string>& ringingCallId() const { return ringingCallId_; }
  // The call that the call notification `notificationId` announces; none for any other notification.
  std::optional<std::string> callOfNotification(std::int64_t notificationId) const;

  void setCallPrompt(IncomingCallPromptHooks hooks) { prompt_ = std::move(hooks); }

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  struct CallButtons {
    std::string callId;
    std::string acceptLabel;
    std::string rejectLabel;
  };

  engine::Task<void> showDesktopNotification(std::string title, std::string body,
                                             std::optional<std::string> payload,
                                             std::optional<CallButtons> call);
  void offerInWindow(const CallButtons& call, const std::string& title, const std::string& body);
  void remember(std::int64_t notificationId, std::string callId);

  std::shared_ptr<engine::platform::DesktopNotifications> notifications_;
  std::shared_ptr<engine::platform::AudioPlayerFactory> audio_;
  IncomingCallPromptHooks prompt_;
  bool ringing_ = false;
  std::optional<std::string> ringingCallId_;
  // One round per ring, ended at every stop, so that a ringtone whose start was still under way when its ring
  // ended is stopped.
  engine::LatestWins rings_;
  std::unique_ptr<engine::platform::AudioPlayer> ringtone_;
  // Shared with the chime's own play while it starts, so that a newer chime never frees a player in use.
  std::shared_ptr<engine::platform::AudioPlayer> chime_;
  std::int64_t nextNotificationId_ = 1;
  std::map<std::int64_t, std::string> callNotifications_;
  engine::Subscription closedNotifications_;
  engine::AliveToken alive_;
};

}  // namespace velmora
