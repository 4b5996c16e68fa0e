// The connection side of the event stream: opening it, reading it, keeping it alive and ending it. The
// publishing of events is in sse_service_routes.cc.
#include "clientcore/core/events/sse_service.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/events/sse_failure.h"
#include "clientcore/core/events/sse_line_parser.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"
#include "engine/async/idle.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_body_stream.h"
#include "engine/http/http_client.h"

namespace velmora {

namespace http = engine::http;

// One connection: everything that lives from one connect() to its cleanup. The reading task holds it too,
// so the body stays valid until that task has noticed its end. Cancelling `stop` aborts the request under
// way; closing the body ends the response and its connection.
struct SSEService::Connection {
  engine::CancelToken stop;
  std::shared_ptr<http::HttpBodyStream> body;
  SSELineParser parser;
  std::optional<engine::Clock::TimePoint> openedAt;
};

namespace {

void log(std::string_view message, LogPayload payload = nullptr) {
  devInfo(message, SSEService::kComponent, std::move(payload));
}

void logFailure(std::string_view message, const std::exception_ptr& failure,
                LogLevel level = LogLevel::warn) {
  devLog(message, SSEService::kComponent,
         {.level = level,
          .payload = {{"error_type", sseFailureType(failure)}},
          .error = engine::describeException(failure)});
}

}  // namespace

engine::Task<std::optional<nlohmann::json>> SSEService::approveEveryRing(std::string, nlohmann::json,
                                                                         std::string) {
  co_return nlohmann::json::object();
}

SSEService::SSEService(SSEServiceContext context)
    : tokens_(context.tokens),
      deviceIds_(context.deviceIds),
      presence_(context.presence),
      baseUrl_(Env::serviceApiBaseUrl(context.baseUrl)),
      originGuard_(makeServiceOriginGuard(baseUrl_, kComponent)),
      routes_(context.events) {
  routes_.relay(live::callEvents, [this](live::CallEvent event, engine::Broadcast<live::CallEvent>& out) {
    relayCall(std::move(event), out);
  });
  routes_.relay(live::streamEvents,
                [this](live::StreamEvent event, engine::Broadcast<live::StreamEvent>& out) {
                  relayStream(std::move(event), out);
                });
  if (context.sessionResets) sessionResets_ = context.sessionResets->listen([this] { resetSession(); });
}

SSEService::~SSEService() = default;

void SSEService::setState(SSEConnectionState next) {
  state_ = next;
  connectionStates_.emit(next);
}

void SSEService::connect() {
  if (presence_.present() == false) return;
  if (state_ == SSEConnectionState::connecting || state_ == SSEConnectionState::connected) {
    log("SSE already connected or connecting");
    return;
  }
  setState(SSEConnectionState::connecting);
  if (!healthTimer_.running()) healthTimer_.start(kHealthInterval, [this] { healthTick(); });
  auto connection = std::make_shared<Connection>();
  connection_ = connection;
  const engine::CancelToken stop = connection->stop;
  engine::spawn(run(std::move(connection)), alive_, "SSE connection", stop);
}

void SSEService::disconnect() {
  log("SSE disconnecting");
  setState(SSEConnectionState::disconnected);
  reconnectTimer_.cancel();
  healthTimer_.stop();
  cleanup();
  client_.reset();
  reconnectAttempt_ = 0;
  reconnectingAfterRefresh_ = false;
}

void SSEService::resetSession() {
  lastEventId_.reset();
  disconnect();
}

engine::Task<void> SSEService::run(std::shared_ptr<Connection> connection) {
  std::exception_ptr failure;
  bool opened = false;
  try {
    std::optional<std::string> owner = co_await tokens_.getUserId();
    if (!current(connection)) co_return;
    streamOwner_ = std::move(owner);
    opened = co_await open(connection);
  } catch (const engine::CancelledError&) {
    // Not settle(): a cancellation that reaches a connection still current did not come from its cleanup,
    // so it is handled as a connection failure; only one of a connection that was ended goes on up.
    if (!current(connection)) throw;
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current(connection)) co_return;
  if (failure) {
    logFailure("SSE connection error", failure);
    handleError(failure);
    co_return;
  }
  if (opened) co_await read(std::move(connection));
}

engine::Task<bool> SSEService::open(std::shared_ptr<Connection> connection) {
  std::optional<std::string> token = co_await tokens_.getAccessToken();
  if (!current(connection)) co_return false;
  if (!token || token->empty()) {
    cleanup();
    setState(SSEConnectionState::disconnected);
    co_return false;
  }
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  if (!current(connection)) co_return false;
  http::HttpOptions options;
  options.query = {{"device_id", deviceId}, {"context", "app"}, {"checks_banners", "1"}};
  // An empty id resumes nothing, so only a real one is sent.
  if (lastEventId_ && !lastEventId_->empty()) options.query.emplace_back("last_event_id", *lastEventId_);
  log("Connecting to SSE");

  // Read again right before sending: a sign-out or refresh may have happened while the device id was read.
  token = co_await tokens_.getAccessToken();
  if (!current(connection)) co_return false;
  if (!token || token->empty()) {
    cleanup();
    setState(SSEConnectionState::disconnected);
    co_return false;
  }
  options.headers.set("Authorization", "Bearer " + *token);
  options.headers.set("Accept", "text/event-stream");
  options.headers.set("Cache-Control", "no-cache");
  options.responseType = http::ResponseType::stream;
  options.validateStatus = [](int) { return true; };
  // The bearer token goes only where the stream was asked for; a redirect is a failed connection.
  options.followRedirects = false;
  // The service's one origin guard: nothing is sent, not even the token, to an address it refuses.
  engine::Task<http::HttpResponse> request = client().get(std::string(kStreamPath), std::move(options));
  http::HttpResponse response = co_await engine::withTimeout(std::move(request), kResponseHeadTimeout);
  if (!current(connection)) co_return false;
  if (response.statusCode == 401) {
    if (response.stream) response.stream->close();
    response = {};
    co_await refreshUnauthorized(connection);
    co_return false;
  }
  if (response.statusCode != 200) {
    if (response.stream) response.stream->close();
    throw SSEConnectionError("SSE connection failed: " + std::to_string(response.statusCode));
  }
  connection->body = std::move(response.stream);
  connection->openedAt = engine::Clock::current().now();
  setState(SSEConnectionState::connected);
  // The back-off is not reset here: a stream that opens and fails at once would otherwise be reopened
  // every second for ever. It resets once the stream carried an event (processLine) or stayed open for
  // a while (read()).
  reconnectingAfterRefresh_ = false;
  startWatchdog();
  log("SSE connected successfully");
  co_return true;
}

engine::Task<void> SSEService::refreshUnauthorized(std::shared_ptr<Connection> connection) {
  if (reconnectingAfterRefresh_) {
    // One refresh did not cure it (a refresh inside its cooldown hands back the same tokens): asking again
    // would only loop. The stream stays down until the health ticker tries again, and the attempt counts.
    reconnectingAfterRefresh_ = false;
    ++reconnectAttempt_;
    log("SSE still unauthorized after a refresh; waiting for the health ticker");
    cleanup();
    setState(SSEConnectionState::disconnected);
    co_return;
  }
  bool refreshed = false;
  if (AuthRefreshSlot refresh = onAuthRefresh) {
    const engine::JobOutcome<std::optional<bool>> attempt = co_await engine::settle(refresh);
    if (attempt.failed()) {
      logFailure("SSE auth refresh failed", attempt.error(), LogLevel::error);
    } else {
      refreshed = attempt.value().value_or(false);
    }
  }
  if (!current(connection)) co_return;
  cleanup();
  setState(SSEConnectionState::disconnected);
  // A failed refresh schedules nothing: the health ticker tries again.
  if (refreshed) {
    reconnectingAfterRefresh_ = true;
    connect();
  }
}

engine::Task<void> SSEService::read(std::shared_ptr<Connection> connection) {
  std::exception_ptr failure;
  try {
    std::size_t linesThisTurn = 0;
    while (true) {
      // A flood never runs dry, and lines already received are handed out without a trip through the
      // loop: after each bounded batch the reading waits for an idle turn of the main loop, so that input,
      // layout and drawing go on whatever the service sends.
      if (++linesThisTurn > kLinesPerTurn) {
        linesThisTurn = 1;
        co_await engine::yieldToMainLoop();
        if (!current(connection)) co_return;
      }
      std::optional<std::string> line = co_await connection->body->nextLine();
      if (!current(connection)) co_return;
      if (!line) break;
      processLine(*connection, *line);
      if (!current(connection)) co_return;
    }
  } catch (const engine::CancelledError&) {
    // As in run(): a cancellation counts as a failure while the connection is current.
    if (!current(connection)) throw;
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current(connection)) co_return;
  // A connection that stayed open as long as the longest wait was no flapping stream, whatever it carried.
  if (connection->openedAt && engine::Clock::current().now() - *connection->openedAt >= kSteadyConnection)
    reconnectAttempt_ = 0;
  if (failure) {
    handleError(failure);
  } else {
    handleDisconnect();
  }
}

// One client for every connection until disconnect(): a client of its own per attempt would keep about 2 KB
// of the HTTP library's per attempt, for as long as a failing stream keeps trying.
http::HttpClient& SSEService::client() {
  if (!client_) {
    client_ = std::make_unique<http::HttpClient>(http::HttpClientOptions{.baseUrl = baseUrl_});
    client_->addInterceptor(originGuard_);
  }
  return *client_;
}

void SSEService::processLine(Connection& connection, std::string_view line) {
  std::optional<SSEWireEvent> event = connection.parser.feed(line, lastEventId_);
  if (!event) return;
  // A connection that carried an event was a success: the next failure waits 1 s again. The service's
  // greeting is not one: a service that greets and then drops the stream would be asked every second.
  if (event->name != kGreeting) reconnectAttempt_ = 0;
  dispatchEvent(event->name, event->id, event->data);
}

void SSEService::handleError(const std::exception_ptr& failure) {
  logFailure("SSE error", failure);
  cleanup();
  scheduleReconnect();
}

void SSEService::handleDisconnect() {
  log("SSE stream ended");
  cleanup();
  if (state_ != SSEConnectionState::disconnected) scheduleReconnect();
}

void SSEService::scheduleReconnect() {
  if (state_ == SSEConnectionState::disconnected) return;
  setState(SSEConnectionState::reconnecting);
  const std::chrono::seconds delay =
      reconnectAttempt_ >= 5 ? kMaxReconnectDelay
                             : std::min(std::chrono::seconds(1 << reconnectAttempt_), kMaxReconnectDelay);
  ++reconnectAttempt_;
  log("SSE scheduling reconnect in " + std::to_string(delay.count()) + "s (attempt " +
      std::to_string(reconnectAttempt_) + ")");
  reconnectTimer_.start(delay, [this] {
    if (state_ == SSEConnectionState::reconnecting) connect();
  });
}

void SSEService::cleanup() {
  std::shared_ptr<Connection> ended = std::move(connection_);
  connection_.reset();
  pendingRings_.clear();
  streamOwner_.reset();
  watchdog_.stop();
  lastEventTime_.reset();
  if (ended) {
    ended->stop.cancel();
    if (ended->body) ended->body->close();
  }
}

void SSEService::startWatchdog() {
  lastEventTime_ = engine::Clock::current().now();
  watchdog_.start(kWatchdogInterval, [this] { watchdogTick(); });
}

void SSEService::watchdogTick() {
  if (state_ != SSEConnectionState::connected || !lastEventTime_) return;
  const auto silent =
      std::chrono::duration_cast<std::chrono::microseconds>(engine::Clock::current().now() - *lastEventTime_);
  if (silent <= kStaleLimit) return;
  log("SSE watchdog: stale stream (no events for " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(silent).count()) +
      "s), forcing reconnect");
  reconnectAttempt_ = 0;
  cleanup();
  scheduleReconnect();
}

void SSEService::healthTick() {
  if (state_ == SSEConnectionState::connected) return;
  log("SSE health ticker: state=" + std::string(sseConnectionStateText(state_)) + ", attempting connect");
  connect();
}

}  // namespace velmora
