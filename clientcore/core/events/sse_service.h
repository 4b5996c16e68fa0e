#pragma once

// SSEService: the one client of the service's live event stream ("/me/events/stream"), for the whole process.
// It opens the stream with its own HTTP connection (none of the REST client's hooks apply), reads it line by
// line (SSELineParser), keeps it alive and routes every event by name to one handler slot or to a broadcast
// stream. It holds no feature logic: the shell fills the slots once per run, the softphone takes four call
// slots over while it holds a call, and the budget views listen to the two budget streams.
//
//   sse.onJobStatus = [](const nlohmann::json& payload) { ... };   // replaces the previous handler
//   engine::Subscription hints = sse.jobBudgetEvents().listen(applyHint);
//   sse.connect();
//
// Keeping alive, all on the engine clock: a 30 s health ticker (from the first connect until disconnect)
// connects again whenever the stream is not open; a 15 s watchdog reconnects once more than 45 s passed
// without a dispatched event (a ":" comment does not count: the service sends "heartbeat" events); a dropped
// or failed connection reconnects after 1, 2, 4, 8, 16 s and then every 30 s; the response head must come
// within 10 s. A 401 asks onAuthRefresh once and, when the session was refreshed, connects again at once.
// Every connection resumes after the last event id seen (it survives reconnects); resetSession forgets it,
// and so does the end of a session (the account service's session resets).
//
// Each connection is one generation: cleanup (disconnect, a failure, the watchdog) ends it, and whatever of
// it was still under way (a token read, the response head, a line read, a 401 refresh) stops silently.
// Malformed or unknown events are logged and skipped; a handler that throws is logged and the stream goes
// on. An incoming call's offer is held back until ringApproval approved the ring for the stream's owner;
// ICE candidates of that call that arrive meanwhile are replayed after the offer.
//
// The start-up owns the one instance (sseServiceProvider); everything in its context must outlive it. Slots
// are plain fields; a slot holds at most one handler, an empty slot drops its events. A handler may replace
// or clear any slot, its own included, and may disconnect the stream while it runs.

#include <chrono>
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
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/events/sse_connection_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"

namespace velmora {

// What the start-up hands the event stream. Everything referenced outlives the service.
struct SSEServiceContext {
  AuthTokens& tokens;
  DeviceIdManager& deviceIds;
  SessionPresence& presence;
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

  using PayloadSlot = std::function<void(const nlohmann::json& payload)>;
  using ItemIdSlot = std::function<void(const std::string& itemId)>;
  using ItemIdsSlot = std::function<void(const std::vector<std::string>& itemIds)>;
  // Refreshes the session after the stream was refused with 401; true when the tokens were refreshed
  // (nothing counts as false).
  using AuthRefreshSlot = std::function<engine::Task<std::optional<bool>>()>;
  // The notification presenter: after their own slot, the events that may become a desktop notification.
  using NotificationSlot = std::function<void(const std::string& event, const nlohmann::json& payload,
                                              const std::optional<std::string>& streamOwner)>;
  // Whether the incoming call `callId` (its webrtc_offer payload) may ring for `streamOwner`, the user the
  // stream was opened for: the approved ring's metadata ("user_id", "device_id", "notification_kind" and,
  // when the approval gave one, "presentation_receipt"), written into the offer before onWebRTCOffer gets
  // it, or nothing when the ring must not sound (another account's ring, no device, a refusal).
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
  // budget_warning and budget_stopped payloads, each with "budget_event_type" set to its event name.
  engine::Broadcast<nlohmann::json>& budgetEvents() { return budgetEvents_; }
  // job_budget payloads, and {"reconnected": true} whenever the service confirms a (re)connection: hints
  // may have been missed meanwhile, so listeners refresh what they show.
  engine::Broadcast<nlohmann::json>& jobBudgetEvents() { return jobBudgetEvents_; }
  // The last "id:" seen on the stream; the next connection resumes after it.
  const std::optional<std::string>& lastEventId() const { return lastEventId_; }

  // Routes one complete event: the stream hands every event here. Public so that the benchmark measures the
  // routing without a socket. Never throws.
  void dispatchEvent(const std::string& name, const std::optional<std::string>& id, std::string_view data);

  // --- Slots ---------------------------------------------------------------------------------------------
  NotificationSlot onNotificationEvent;
  PayloadSlot onRecordingStarted;
  PayloadSlot onRecordingStopped;
  PayloadSlot onRecordingUnavailable;
  PayloadSlot onActionCreated;
  PayloadSlot onActionUpdated;
  ItemIdSlot onActionDeleted;
  PayloadSlot onEventCreated;
  PayloadSlot onEventUpdated;
  ItemIdSlot onEventDeleted;
  ItemIdsSlot onEventsDeletedBatch;  // never empty
  PayloadSlot onItemsSync;
  PayloadSlot onJobStatus;
  PayloadSlot onPreferredNumberChanged;
  PayloadSlot onDeviceRemoved;
  PayloadSlot onSmsEvent;  // sms_received and sms_sent alike: the handler tells them apart by "direction"
  PayloadSlot onCallAnswered;
  PayloadSlot onCallDeclined;
  PayloadSlot onCallEnded;
  PayloadSlot onVoicemailReceived;
  PayloadSlot onContactChanged;
  PayloadSlot onConversationCreated;
  PayloadSlot onConversationUpdated;
  ItemIdSlot onConversationDeleted;
  PayloadSlot onTranscriptChunk;
  PayloadSlot onTranscriptToolActivity;
  PayloadSlot onTokenRevoked;
  PayloadSlot onSubscriptionUpdated;
  PayloadSlot onCallPhaseChanged;
  PayloadSlot onAIAddedToCall;
  PayloadSlot onAIDroppedFromCall;
  AuthRefreshSlot onAuthRefresh;
  PayloadSlot onWebRTCOffer;  // the offer with the approved ring's metadata
  PayloadSlot onWebRTCOfferAvailable;
  PayloadSlot onWebRTCIce;
  PayloadSlot onCallRinging;
  PayloadSlot onCallConnected;
  // Empty: no ring is approved.
  RingApproval ringApproval = approveEveryRing;

 private:
  struct Connection;
  using RingBuffer = std::shared_ptr<std::vector<nlohmann::json>>;
  using Route = void (*)(SSEService&, const std::string& name, const nlohmann::json& payload);

  engine::Task<void> run(std::shared_ptr<Connection> connection);
  // True when the stream is open and ready to be read.
  engine::Task<bool> open(std::shared_ptr<Connection> connection);
  engine::Task<void> read(std::shared_ptr<Connection> connection);
  engine::Task<void> refreshUnauthorized(std::shared_ptr<Connection> connection);
  bool current(const std::shared_ptr<Connection>& connection) const {
    return connection && connection == connection_;
  }

  void processLine(Connection& connection, std::string_view line);
  void handleError(const std::exception_ptr& failure);
  void handleDisconnect();
  void scheduleReconnect();
  void cleanup();
  void setState(SSEConnectionState next);
  void startWatchdog();
  void watchdogTick();
  void healthTick();

  // The routing table by event name (sse_service_routes.cc).
  static const std::map<std::string, Route, std::less<>>& routes();
  void present(const std::string& name, const nlohmann::json& payload);
  void removePendingRing(const nlohmann::json& payload);
  void handleIncomingOffer(const nlohmann::json& payload);
  void handleIce(const nlohmann::json& payload);
  engine::Task<void> approveRing(std::string callId, nlohmann::json payload, std::string streamOwner,
                                 RingBuffer buffer);
  // Calls a handler from a copy of its slot, so that the handler may replace its own slot.
  template <typename Slot, typename... Args>
  static void call(const Slot& slot, Args&&... args) {
    if (!slot) return;
    Slot handler = slot;
    handler(std::forward<Args>(args)...);
  }
  // The same outside the dispatch: a failure is logged as a dispatch error.
  template <typename Slot, typename... Args>
  static void callLogged(const Slot& slot, Args&&... args);

  AuthTokens& tokens_;
  DeviceIdManager& deviceIds_;
  SessionPresence& presence_;
  std::string baseUrl_;

  std::optional<std::string> streamOwner_;
  std::shared_ptr<Connection> connection_;  // the generation: null between connections
  std::map<std::string, RingBuffer, std::less<>> pendingRings_;
  std::optional<std::string> lastEventId_;
  int reconnectAttempt_ = 0;
  engine::Timer reconnectTimer_;
  std::optional<engine::Clock::TimePoint> lastEventTime_;
  engine::PeriodicTimer watchdog_;
  engine::PeriodicTimer healthTimer_;
  SSEConnectionState state_ = SSEConnectionState::disconnected;
  engine::Broadcast<SSEConnectionState> connectionStates_;
  engine::Broadcast<nlohmann::json> budgetEvents_;
  engine::Broadcast<nlohmann::json> jobBudgetEvents_;
  engine::Subscription sessionResets_;

  engine::AliveToken alive_;  // last: the connection and the ring approvals end before the rest goes
};

}  // namespace velmora
