#pragma once

// SSEService: the one client of the service's live event stream ("/me/events/stream"), for the whole process.
// It opens the stream with its own HTTP connection (none of the REST client's hooks apply), reads it line by
// line (SSELineParser), keeps it alive and publishes every event, read into its typed record, on the
// broadcast of its domain (LiveEventRoutes, core/events). It holds no feature logic: the owners of the state
// an event changes listen to their domains themselves.
//
//   engine::Subscription marks = live::jobEvents.on<live::JobStatusChanged>(container, markJob);
//   sse.connect();
//
// Keeping alive, all on the engine clock: a 30 s health ticker (from the first connect until disconnect)
// connects again whenever the stream is not open; a 15 s watchdog reconnects once more than 45 s passed
// without a dispatched event (a ":" comment does not count: the service sends "heartbeat" events); a dropped
// or failed connection reconnects after 1, 2, 4, 8, 16 s and then every 30 s, and that back-off starts at
// 1 s again only once a connection carried an event (a stream that opens and fails at once keeps backing
// off); the response head must come within 10 s. A 401 asks onAuthRefresh once and, when the session was
// refreshed, connects again at once; a 401 that the refresh did not cure leaves the stream down until the
// health ticker. The stream takes the service's one origin guard (core/config/service_origin_guard.h): to a
// refused address nothing is sent. Reading yields to the main loop after every kLinesPerTurn lines, so that
// a flood of events never freezes the window.
// Every connection resumes after the last event id seen (it survives reconnects); resetSession forgets it,
// and so does the end of a session (the account service's session resets).
//
// Each connection is one generation: cleanup (disconnect, a failure, the watchdog) ends it, and whatever of
// it was still under way (a token read, the response head, a line read, a 401 refresh) stops silently.
// Malformed (its record cannot be read from it) and unknown events are logged and skipped; a listener that
// throws is reported and the stream goes on. An incoming call's offer is held back until ringApproval
// approved the ring for the stream's owner; ICE candidates of that call that arrive meanwhile are published
// after the offer. At most kMaxPendingRings offers wait for their approval and each holds at most
// kMaxHeldCandidates candidates: a flood of offers of distinct calls, or of candidates, drops what comes past
// them with one log line, so that it costs a bounded number of approval requests and bytes.
//
// The start-up owns the one instance (sseServiceProvider); everything in its context must outlive it.
// onAuthRefresh and ringApproval are plain fields; a listener may disconnect the stream while it runs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/core/events/sse_connection_state.h"
#include "clientcore/core/events/stream_events.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/http/http_client.h"
#include "engine/http/http_interceptor.h"

namespace velmora {

// What the start-up hands the event stream. Everything referenced outlives the service.
struct SSEServiceContext {
  AuthTokens& tokens;
  DeviceIdManager& deviceIds;
  SessionPresence& presence;
  // The container whose live event broadcasts the stream publishes on.
  engine::ProviderContainer& events;
  // Fires when a session ends (the account service's sessionResets()); the stream then resets its session.
  engine::Broadcast<void>* sessionResets = nullptr;
  // The API origin followed by "/api/v1"; empty: Env::apiBaseUrl().
  std::string baseUrl{};
};

class SSEService {
 public:
  static constexpr std::string_view kComponent = "SSE";
  static constexpr std::string_view kStreamPath = "/me/events/stream";
  static constexpr std::chrono::seconds kHealthInterval{30};
  static constexpr std::chrono::seconds kWatchdogInterval{15};
  static constexpr std::chrono::seconds kStaleLimit{45};
  static constexpr std::chrono::seconds kMaxReconnectDelay{30};
  static constexpr std::chrono::seconds kResponseHeadTimeout{10};
  // A connection open this long resets the back-off even when it carried nothing but the greeting.
  static constexpr std::chrono::seconds kSteadyConnection{30};
  // The event the service opens every stream with; it says nothing of the connection's health.
  static constexpr std::string_view kGreeting = "connected";
  // Lines read in one turn of the main loop before the reading yields to it (see read()).
  static constexpr std::size_t kLinesPerTurn = 64;

  // Refreshes the session after the stream was refused with 401; true when the tokens were refreshed
  // (nothing counts as false).
  using AuthRefreshSlot = std::function<engine::Task<std::optional<bool>>()>;
  // Whether the incoming call `callId` (its webrtc_offer payload) may ring for `streamOwner`, the user the
  // stream was opened for: the approved ring's metadata ("user_id", "device_id", "notification_kind" and,
  // when the approval gave one, "presentation_receipt"), written into the offer before the offer is
  // published, or nothing when the ring must not sound (another account's ring, no device, a refusal).
  using RingApproval = std::function<engine::Task<std::optional<nlohmann::json>>(
      std::string callId, nlohmann::json payload, std::string streamOwner)>;

  // Approves every ring and adds no metadata: the approval until the delivery gate is wired in.
  static engine::Task<std::optional<nlohmann::json>> approveEveryRing(std::string callId,
                                                                      nlohmann::json payload,
                                                                      std::string streamOwner);

  explicit SSEService(SSEServiceContext context);
  SSEService(const SSEService&) = delete;
  SSEService& operator=(const SSEService&) = delete;
  ~SSEService();

  // Opens the stream unless the user is known to be signed out or a connection is being opened or open.
  // Returns at once; the connection goes on in the background.
  void connect();
  // Closes the stream and stops every timer; nothing reconnects until the next connect().
  void disconnect();
  // Forgets the last event id, then disconnect(): the next connection starts a fresh session.
  void resetSession();

  SSEConnectionState state() const { return state_; }
  // Every state assignment, in order (the same state assigned again is published again).
  engine::Broadcast<SSEConnectionState>& connectionStates() { return connectionStates_; }
  // The user the open stream was opened for; nothing between connections. Read by a listener while a record
  // is published, it is the user that event was sent for.
  const std::optional<std::string>& streamOwner() const { return streamOwner_; }
  // The last "id:" seen on the stream; the next connection resumes after it.
  const std::optional<std::string>& lastEventId() const { return lastEventId_; }

  // Publishes one complete event: the stream hands every event here. Public so that the benchmark measures
  // the routing without a socket. Never throws.
  void dispatchEvent(const std::string& name, const std::optional<std::string>& id, std::string_view data);

  static constexpr std::size_t kMaxPendingRings = 8;
  static constexpr std::size_t kMaxHeldCandidates = 64;

  AuthRefreshSlot onAuthRefresh;
  // Empty: no ring is approved.
  RingApproval ringApproval = approveEveryRing;

 private:
  struct Connection;
  using RingBuffer = std::shared_ptr<std::vector<live::WebRTCIce>>;

  engine::Task<void> run(std::shared_ptr<Connection> connection);
  // True when the stream is open and ready to be read.
  engine::Task<bool> open(std::shared_ptr<Connection> connection);
  engine::Task<void> read(std::shared_ptr<Connection> connection);
  engine::Task<void> refreshUnauthorized(std::shared_ptr<Connection> connection);
  bool current(const std::shared_ptr<Connection>& connection) const {
    return connection && connection == connection_;
  }

  void processLine(Connection& connection, std::string_view line);
  engine::http::HttpClient& client();
  void handleError(const std::exception_ptr& failure);
  void handleDisconnect();
  void scheduleReconnect();
  void cleanup();
  void setState(SSEConnectionState next);
  void startWatchdog();
  void watchdogTick();
  void healthTick();

  // The stream's own part of publishing (sse_service_routes.cc): the offers held for their ring, and the
  // confirmation of a connection.
  void relayCall(live::CallEvent event, engine::Broadcast<live::CallEvent>& out);
  void relayStream(live::StreamEvent event, engine::Broadcast<live::StreamEvent>& out);
  void removePendingRing(const std::optional<std::string>& callId);
  void holdIncomingOffer(live::WebRTCOffer offer);
  engine::Task<void> approveRing(live::WebRTCOffer offer, std::string streamOwner, RingBuffer buffer);

  AuthTokens& tokens_;
  DeviceIdManager& deviceIds_;
  SessionPresence& presence_;
  std::string baseUrl_;
  std::shared_ptr<engine::http::HttpInterceptor> originGuard_;
  std::unique_ptr<engine::http::HttpClient> client_;
  LiveEventRoutes routes_;

  std::optional<std::string> streamOwner_;
  std::shared_ptr<Connection> connection_;  // the generation: null between connections
  std::map<std::string, RingBuffer, std::less<>> pendingRings_;
  // An offer or a candidate past the caps was dropped since the last log line of it.
  bool ringsOverflowLogged_ = false;
  bool candidatesOverflowLogged_ = false;
  std::optional<std::string> lastEventId_;
  int reconnectAttempt_ = 0;
  // The connection under way was opened at once after a 401 and a refresh; a second 401 asks no more.
  bool reconnectingAfterRefresh_ = false;
  engine::Timer reconnectTimer_;
  std::optional<engine::Clock::TimePoint> lastEventTime_;
  engine::PeriodicTimer watchdog_;
  engine::PeriodicTimer healthTimer_;
  SSEConnectionState state_ = SSEConnectionState::disconnected;
  engine::Broadcast<SSEConnectionState> connectionStates_;
  engine::Subscription sessionResets_;

  engine::AliveToken alive_;  // last: the connection and the ring approvals end before the rest goes
};

}  // namespace velmora
