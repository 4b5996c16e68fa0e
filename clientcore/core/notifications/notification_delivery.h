#pragma once

// NotificationDelivery: the service's delivery gate, asked before the desktop shows a notification for a live
// event or rings for an incoming call. One account may be signed in on several desktops and may have switched
// a kind of notification off, and only the desktop that owns the event stream may show an SMS preview, so
// the service decides: GET "/me/notification-delivery" for this user, this device and this kind. Nothing is
// shown unless the answer's "allowed" is the boolean true and the signed-in session is still the one that
// asked, before and after the request: a sign-out, an account switch or a new sign-in of the same user (a
// new telemetry epoch) while the request runs drops the answer.
//
// The gate stands on four functions: the session refresh (none until the shell installs one through
// setSessionRefresh), the current user, the device id and the request itself, sent on an HTTP client of the
// gate's own: 4 s to connect and to answer, no redirects (the request carries the bearer token), a small
// body cap, and none of the REST client's hooks, so a refused notification never triggers a retry, a
// sign-out or a routing of the REST client.
//
// One gate per process: the start-up makes it and installs it as NotificationDelivery::shared(). It holds no
// state between calls; every notification asks anew. Nothing here throws to its caller: every failure (no
// connection, a time-out, a refusal, a 401 that a refresh cannot mend, an answer that is not an object) is
// "no answer". A cancelled caller still ends with CancelledError.
//
//   NotificationDelivery::installShared(std::make_shared<NotificationDelivery>(settings));
//   if (co_await NotificationDelivery::shared().allows("job_status", owner)) show(...);

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

struct NotificationDeliverySettings {
  // The API base URL, ending in "/api/v1" (ApiClient::apiBaseUrl).
  std::string apiBaseUrl;
  // The stored access token, sent as the bearer token when it is not empty.
  std::function<engine::Task<std::optional<std::string>>()> accessToken;
  // The stored user id (AuthTokens::getUserId).
  std::function<engine::Task<std::optional<std::string>>()> currentUser;
  // This installation's device id (DeviceIdManager::getOrCreateDeviceId).
  std::function<engine::Task<std::string>()> deviceId;
  std::chrono::milliseconds timeout = std::chrono::seconds(4);
};

class NotificationDelivery : public engine::TaskOwner {
 public:
  // Refreshes the session's tokens; true when that succeeded.
  using SessionRefresh = std::function<engine::Task<bool>()>;

  static constexpr std::string_view kPath = "/me/notification-delivery";
  static constexpr std::string_view kSmsKind = "sms_received";
  // Gate answers are a few members; anything larger is refused unread.
  static constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kSmsAskSpacing{500};
  static constexpr int kMaxWaitingSmsAsks = 8;

  explicit NotificationDelivery(NotificationDeliverySettings settings);
  NotificationDelivery(const NotificationDelivery&) = delete;
  NotificationDelivery& operator=(const NotificationDelivery&) = delete;

  // The gate of the process; throws std::logic_error before the start-up installed one.
  static NotificationDelivery& shared();
  static void installShared(std::shared_ptr<NotificationDelivery> gate);
  // Drops the installed gate when it is `gate` (its owner goes).
  static void releaseShared(const NotificationDelivery* gate);

  // The slot the shell fills once the signed-in services start; an empty function removes it.
  void setSessionRefresh(SessionRefresh refresh) { sessionRefresh_ = std::move(refresh); }

  // Whether a notification of `kind` may be shown to `userId` on this desktop ("push" channel).
  engine::Task<bool> allows(std::string kind, std::optional<std::string> userId);
  // The gate's answer for the SMS `messageId` of the stream owner `userId`: it carries the preview to show.
  // Every message asks, but paced: one ask every kSmsAskSpacing, the asks meanwhile wait their turn, and
  // past kMaxWaitingSmsAsks waiting a message gets no answer (its notification is not shown; the thread
  // still has it), so a flood of texts costs two asks a second.
  engine::Task<std::optional<nlohmann::json>> authorizedSmsForStream(std::optional<std::string> userId,
                                                                     std::optional<std::string> messageId);
  // The gate itself: the allowing answer, or none. `device` (when given) must be this desktop's device id;
  // `ring` asks on the channel of an incoming call ("in_app_call") instead of "push".
  engine::Task<std::optional<nlohmann::json>> read(std::string kind, std::optional<std::string> userId,
                                                   std::optional<std::string> device = std::nullopt,
                                                   std::optional<std::string> messageId = std::nullopt,
                                                   bool ring = false);

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  struct Asked;

  // One request; the decoded object (empty for an empty body). Throws HttpError, or
  // NotificationDeliveryError for an answer that is not an object.
  engine::Task<nlohmann::json> fetch(std::string kind, std::string channel, std::string userId,
                                     std::string deviceId, std::optional<std::string> messageId);
  engine::Task<bool> sameSession(const Asked& asked);
  // Waits for the turn of one more SMS ask; false when too many wait already.
  engine::Task<bool> smsTurn();

  NotificationDeliverySettings settings_;
  SessionRefresh sessionRefresh_;
  engine::http::HttpClient http_;
  // The earliest start of the next SMS ask, and how many asks wait for theirs (shared with the waits, which
  // may outlive the gate).
  std::optional<engine::Clock::TimePoint> nextSmsAsk_;
  std::shared_ptr<int> waitingSmsAsks_ = std::make_shared<int>(0);
  bool smsOverflowLogged_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora
