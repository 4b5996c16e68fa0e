/*
 * Asks the service whether a notification may be shown and hands back its answer only if the
 * session that asked is still there. allows() and authorizedSmsForStream() both end in read(),
 * which checks user and device, sends the request through fetch(), refreshes the session at most
 * once after a 401, and checks the session again before returning. fetch() may throw; read()
 * settles it, so a failed request becomes an empty result. Text messages first pass smsTurn(),
 * whose spacing and waiting count are shared by all calls on the same gate.
 */
#include "clientcore/core/notifications/notification_delivery.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {
namespace {

constexpr std::string_view kLog = "NotificationDelivery";

std::shared_ptr<NotificationDelivery>& sharedGate() {
  static std::shared_ptr<NotificationDelivery> gate;
  return gate;
}

// An answer of the gate that is not a JSON object.
class NotificationDeliveryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

engine::http::HttpClientOptions gateClientOptions(const NotificationDeliverySettings& settings) {
  engine::http::HttpClientOptions options;
  options.baseUrl = settings.apiBaseUrl;
  options.connectTimeout = settings.timeout;
  options.receiveTimeout = settings.timeout;
  options.bodyTimeout = settings.timeout;
  // The request carries the bearer token: it goes to the service's own address and nowhere else.
  options.followRedirects = false;
  options.maxResponseBytes = NotificationDelivery::kMaxAnswerBytes;
  return options;
}

}  // namespace

// What one gate request was asked for, to tell afterwards whether the session is still the same.
struct NotificationDelivery::Asked {
  std::string userId;
  std::string deviceId;
  // Empty when no authenticated snapshot existed at the time of asking; sameSession() then
  // compares only user and device.
  std::optional<TelemetryAuthSnapshot> snapshot;
};

// The client options are read from the member settings_, since the parameter has been moved from
// by then. This relies on settings_ being declared before http_ in the class.
NotificationDelivery::NotificationDelivery(NotificationDeliverySettings settings)
    : settings_(std::move(settings)), http_(gateClientOptions(settings_)) {
  http_.addInterceptor(makeServiceOriginGuard(settings_.apiBaseUrl, "NotificationDelivery"));
}

NotificationDelivery& NotificationDelivery::shared() {
  if (!sharedGate()) throw std::logic_error("NotificationDelivery::shared is installed by the start-up");
  return *sharedGate();
}

void NotificationDelivery::installShared(std::shared_ptr<NotificationDelivery> gate) {
  sharedGate() = std::move(gate);
}

void NotificationDelivery::releaseShared(const NotificationDelivery* gate) {
  // The comparison keeps an owner that goes late from dropping a gate installed after its own.
  if (sharedGate().get() == gate) sharedGate().reset();
}

engine::Task<bool> NotificationDelivery::allows(std::string kind, std::optional<std::string> userId) {
  std::optional<nlohmann::json> answer = co_await read(std::move(kind), std::move(userId));
  co_return answer.has_value();
}

engine::Task<std::optional<nlohmann::json>> NotificationDelivery::authorizedSmsForStream(
    std::optional<std::string> userId, std::optional<std::string> messageId) {
  const bool turn = co_await smsTurn();
  if (!turn) co_return std::nullopt;
  // The turn comes before read(), so the user and device are checked after the wait: a message
  // whose user is no longer the current one by then gets no answer.
  co_return co_await read(std::string(kSmsKind), std::move(userId), std::nullopt, std::move(messageId));
}

engine::Task<bool> NotificationDelivery::smsTurn() {
  const engine::Clock::TimePoint now = engine::Clock::current().now();
  // With no ask in the last 500 ms the message goes at once. This is also the only place that
  // re-arms the overflow warning, so a continuous flood logs it once.
  if (!nextSmsAsk_ || *nextSmsAsk_ <= now) {
    nextSmsAsk_ = now + kSmsAskSpacing;
    smsOverflowLogged_ = false;
    co_return true;
  }
  if (*waitingSmsAsks_ >= kMaxWaitingSmsAsks) {
    if (!std::exchange(smsOverflowLogged_, true)) {
      devWarn("Too many text messages wait for the delivery gate; the newest are not notified", kLog,
              {{"waiting", kMaxWaitingSmsAsks}});
    }
    co_return false;
  }
  // The wait is taken before the slot moves on, so each waiting ask gets its own time. After an
  // ask at 0 ms, two more at 100 ms wait 400 and 900 ms, and the next free slot is then 1500 ms.
  const engine::Clock::Duration wait = *nextSmsAsk_ - now;
  *nextSmsAsk_ += kSmsAskSpacing;
  // A local copy of the counter, because the gate may be gone when the sleep ends; nothing after
  // the wait touches a member.
  const std::shared_ptr<int> waiting = waitingSmsAsks_;
  ++*waiting;
  struct Leave {
    std::shared_ptr<int> count;
    // Runs on every way out of the wait, also when the sleep ends with an exception, so an
    // abandoned ask does not keep its place among the eight.
    ~Leave() { --*count; }
  } leave{waiting};
  co_await engine::sleepFor(wait);
  co_return true;
}

engine::Task<bool> NotificationDelivery::sameSession(const Asked& asked) {
  // The snapshot is compared first because it needs no waiting. It also catches a new sign-in of
  // the same user, which the user and device ids below cannot show.
  if (asked.snapshot && !TelemetryAuthBoundary::stillMatches(*asked.snapshot)) co_return false;
  const std::optional<std::string> user = co_await settings_.currentUser();
  if (user != asked.userId) co_return false;
  const std::string device = co_await settings_.deviceId();
  co_return device == asked.deviceId;
}

engine::Task<std::optional<nlohmann::json>> NotificationDelivery::read(std::string kind,
                                                                       std::optional<std::string> userId,
                                                                       std::optional<std::string> device,
                                                                       std::optional<std::string> messageId,
                                                                       bool ring) {
  if (kind.empty() || !userId || userId->empty()) co_return std::nullopt;
  Asked asked;
  asked.userId = *userId;
  // Taken before the first co_await, so that a session change during any later step can be
  // noticed.
  asked.snapshot = TelemetryAuthBoundary::authenticatedSnapshot();
  if (asked.snapshot && asked.snapshot->captureUserId != asked.userId) co_return std::nullopt;
  const std::optional<std::string> current = co_await settings_.currentUser();
  if (current != asked.userId) co_return std::nullopt;
  asked.deviceId = co_await settings_.deviceId();
  if (asked.deviceId.empty() || (device && *device != asked.deviceId)) co_return std::nullopt;
  const std::string channel = ring ? "in_app_call" : "push";

  // settle() turns an exception of fetch() into a failed outcome, which lets the 401 case below be
  // told from other failures.
  engine::JobOutcome<nlohmann::json> answer =
      co_await engine::settle(fetch(kind, channel, asked.userId, asked.deviceId, messageId));

  if (answer.failed() && engine::http::hasHttpStatus(answer.error(), 401)) {
    // A token that expired since it was read: refresh once and ask again, unless the session changed in
    // the meantime or the shell has not installed a refresh yet.
    if (!sessionRefresh_) co_return std::nullopt;
    // A refresh is made only for the session that asked; after an account switch it would act on
    // another user's tokens.
    const bool before = co_await sameSession(asked);
    if (!before) co_return std::nullopt;
    const engine::JobOutcome<bool> refreshed = co_await engine::settle(sessionRefresh_);
    if (refreshed.failed()) {
      devWarn("Session refresh for the delivery gate failed", kLog, nullptr,
              engine::describeException(refreshed.error()));
    }
    if (refreshed.failed() || !refreshed.value()) co_return std::nullopt;
    // The refresh takes time as well, so the session is checked once more before the second
    // request.
    const bool after = co_await sameSession(asked);
    if (!after) co_return std::nullopt;
    // The second request is the last: another 401 falls through to the failure branch below.
    // fetch() reads the access token anew, so it picks up what the refresh stored.
    answer = co_await engine::settle(fetch(kind, channel, asked.userId, asked.deviceId, messageId));
  }
  if (answer.failed()) {
    devDebug("Delivery gate gave no answer: " + engine::describeException(answer.error()), kLog);
    co_return std::nullopt;
  }

  const nlohmann::json& decision = answer.value();
  const auto allowed = decision.find("allowed");
  // Only a JSON true passes; "true" as a text, 1, null or a missing member counts as a refusal.
  if (allowed == decision.end() || !allowed->is_boolean() || !allowed->get<bool>()) co_return std::nullopt;
  const bool still = co_await sameSession(asked);
  if (!still) co_return std::nullopt;
  // Moves the object out of the outcome, so decision and allowed must not be used after this.
  co_return answer.take();
}

engine::Task<nlohmann::json> NotificationDelivery::fetch(std::string kind, std::string channel,
                                                         std::string userId, std::string deviceId,
                                                         std::optional<std::string> messageId) {
  engine::http::HttpOptions options;
  options.query = {{"kind", std::move(kind)},
                   {"channel", std::move(channel)},
                   {"user_id", std::move(userId)},
                   {"device_id", std::move(deviceId)}};
  if (messageId && !messageId->empty()) options.query.emplace_back("message_id", *messageId);
  if (settings_.accessToken) {
    // An absent or empty token leaves the header out; the request is still sent, and the service
    // decides how to answer it.
    const std::optional<std::string> token = co_await settings_.accessToken();
    if (token && !token->empty()) options.headers.set("Authorization", "Bearer " + *token);
  }
  engine::http::HttpResponse response = co_await http_.get(std::string(kPath), std::move(options));
  // An empty body becomes an empty object, which has no "allowed" member, so read() treats it as a
  // refusal and not as an error.
  if (std::holds_alternative<std::monostate>(response.data)) co_return nlohmann::json::object();
  if (!response.isJson() || !response.json().is_object()) {
    throw NotificationDeliveryError("The delivery gate's answer is not a JSON object");
  }
  co_return response.json();
}

}  // namespace velmora
