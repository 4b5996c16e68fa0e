#pragma once

// RemoteLogService: ships the developer log of a signed-in user to the service. The developer logger hands it
// every record that is not local-only (the remote sink of dev_logger.h); it keeps a record only while a
// telemetry user is signed in, tags it with the current trace and span and with the capture identity
// (TelemetryAuthSnapshot) taken at that moment, buffers it in memory and posts buffered records in batches to
// "/logs" under the API base URL:
//
//   {"device_id": "...", "session_id": "..." | null, "app_version": "1.4.0", "platform": "linux",
//    "logs": [<LogEntry::toJson>, ...]}            oldest first, with the capture identity's bound headers
//
// Sends start every 5 s, when 50 records are buffered, and when connectivity comes back after none. The
// answers: 2xx delivered (the records are marked synced); 401 one token refresh and one retry per batch, and
// when the refresh gives nothing the account service's unauthorized handling; 413 the batch halved until
// single records remain, a single record still refused dropped; 400 and 403 dropped; anything else (no
// answer, a time-out, a server error, a redirect) kept in front of newer records for a later attempt, the
// attempts spaced by the engine's backoff (from 5 s, doubling, at most 5 min) until one is delivered or
// connectivity comes back. Records captured under one identity are never sent under another: a batch whose
// identity no longer matches TelemetryAuthBoundary is dropped, and the identity is checked again after every
// wait, so a sign-out during a send drops the batch instead of sending or keeping it.
//
// Everything a batch holds goes through the telemetry redaction (telemetry_policy.h) as the batch is built,
// on top of the log redaction the logger applied: no secret, e-mail address or contact link leaves.
//
// Telemetry never fails into the app: capture is one record built and appended, no input or output; the
// buffer holds at most 1,000 records (the oldest go first; a failed batch put back may exceed it until the
// next capture); a send catches all its failures. Its own diagnostics are debug lines on this machine only
// (under "RemoteLogService", never handed back to itself).
//
// The process has one (instance()); the start-up configures it with the account's handles, then runs
// initialize() once, before the first screen; sign-in and sign-out reach it through userContext().
// Everything runs on the main loop; nothing is locked.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/apm/log_entry.h"
#include "clientcore/core/apm/telemetry_auth.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/logging/dev_log_record.h"
#include "clientcore/core/logging/log_database.h"
#include "clientcore/core/models/account/session_user_context.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/retry.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/connectivity.h"

namespace velmora {

// What the service needs of the account side. Every member may be empty: without the access token or the
// user id nothing is captured; without refreshSession a 401 is answered by no refresh.
struct RemoteLogAccount {
  StoredAccessToken accessToken;
  std::function<engine::Task<std::optional<std::string>>()> userId;
  // A token refresh; true when it produced new tokens (which the account service has stored, telling this
  // service the user again).
  std::function<engine::Task<bool>()> refreshSession;
  std::function<engine::Task<void>()> handleUnauthorized;
};

struct RemoteLogSettings {
  // The REST base (origin and "/api/v1"); empty: the build's.
  std::string apiBaseUrl;
  // The desktop's network monitor; none: always online.
  std::shared_ptr<engine::platform::Connectivity> connectivity;
  // The folder of the local log database; empty: the application's data folder and "databases".
  std::string databaseDirectory;
  // The spacing of attempts after a kept failure.
  engine::RetryPolicy backoff{.maxAttempts = 0,
                              .initialDelay = std::chrono::seconds(5),
                              .multiplier = 2.0,
                              .maxDelay = std::chrono::minutes(5),
                              .jitter = 0.2};
};

class RemoteLogService {
 public:
  static constexpr std::string_view kComponent = "RemoteLogService";
  static constexpr std::string_view kPlatform = "linux";
  static constexpr std::chrono::seconds kFlushInterval{5};
  static constexpr std::size_t kFlushThreshold = 50;
  static constexpr std::size_t kMaxBufferedRecords = 1000;
  static constexpr std::chrono::seconds kSendTimeout{10};
  static constexpr std::chrono::seconds kDatabaseOpenLimit{5};

  // The outcome of one POST.
  enum class SendResult { success, unauthorized, tooLarge, rejected, otherFailure };
  static std::string_view sendResultText(SendResult result);  // "_SendResult.success", ...

  // The process's service; made on first use and never destroyed.
  static RemoteLogService& instance();

  explicit RemoteLogService(RemoteLogSettings settings = {});
  ~RemoteLogService();
  RemoteLogService(const RemoteLogService&) = delete;
  RemoteLogService& operator=(const RemoteLogService&) = delete;

  // Before initialize(): where to send and what to ask the account side. Ignored once initialised.
  void configure(RemoteLogSettings settings, RemoteLogAccount account);

  // Once: keeps the device id and app version, takes the stored user as the capture user (or clears the
  // capture identity), lowers the minimum level to debug, opens and empties the local log database (at most
  // 5 s; a failure is one debug line and the service works without it), starts listening to connectivity
  // and the flush timer. Later calls do nothing. Never fails.
  engine::Task<void> initialize(std::string appVersion, std::string deviceId);

  // The remote sink: keeps `record` when initialised, a telemetry user is signed in and its level is at least
  // the minimum; starts a send at 50 buffered records.
  void log(const DevLogRecord& record);

  // The account service stored new tokens for `userId`: makes it the capture user; a change of identity
  // empties the buffer and the local database.
  void updateUserContext(const std::string& userId);
  // Sign-out: clears the capture identity, stops capture, empties the buffer and the local database.
  void clearUserContext();

  // Sends what is buffered now (what the timer, the threshold and regained connectivity start). Never fails.
  engine::Task<void> flush();

  // How sign-in and sign-out reach this service (registered with the account service's user contexts).
  std::shared_ptr<SessionUserContext> userContext();

  bool initialized() const { return initialized_; }
  bool online() const { return online_; }
  const std::optional<std::string>& userId() const { return userId_; }
  std::size_t bufferedCount() const { return buffer_.size(); }
  // Flushes waiting for their send's outcome.
  int sendsInFlight() const { return sendsInFlight_; }
  // The ids of the buffered records, oldest first.
  std::vector<std::string> bufferedIds() const;
  LogDatabase& database() { return *database_; }

 private:
  struct CapturedLog {
    LogEntry entry;
    TelemetryAuthSnapshot snapshot;
  };

  void startFlushTimer();
  void startConnectivityMonitor();
  void startFlush();
  bool mayFlushNow() const;
  engine::Task<bool> sendBatch(std::vector<LogEntry> entries, TelemetryAuthSnapshot snapshot);
  engine::Task<SendResult> trySend(const std::vector<LogEntry>& entries, const TelemetryAuth& auth,
                                   const TelemetryAuthSnapshot& snapshot);
  engine::Task<SendResult> post(const std::vector<LogEntry>& entries, const TelemetryAuth& auth,
                                const TelemetryAuthSnapshot& snapshot);
  engine::Task<SendResult> refreshAndRetry(const std::vector<LogEntry>& entries,
                                           const TelemetryAuthSnapshot& snapshot, SendResult result);
  // refreshAndRetry()'s refresh and second send; refreshAndRetry() keeps `result` when it throws.
  engine::Task<SendResult> refreshThenSend(const std::vector<LogEntry>& entries,
                                           const TelemetryAuthSnapshot& snapshot, SendResult result);
  nlohmann::ordered_json batchBody(const std::vector<LogEntry>& entries) const;
  void forgetInDatabase(std::vector<std::string> ids);
  void markSyncedInDatabase(std::vector<std::string> ids);
  void clearDatabase();
  void noteKeptFailure();
  void print(const std::string& line) const;

  RemoteLogSettings settings_;
  RemoteLogAccount account_;
  bool accountHandedOver_ = false;
  std::unique_ptr<LogDatabase> database_;
  std::deque<CapturedLog> buffer_;
  engine::PeriodicTimer flushTimer_;
  engine::Subscription connectivity_;
  bool online_ = true;
  bool initializing_ = false;
  bool initialized_ = false;
  std::optional<std::string> deviceId_;
  std::optional<std::string> appVersion_;
  std::optional<std::string> platform_;
  std::optional<std::string> userId_;
  LogLevel minimumLevel_ = LogLevel::info;
  int keptFailures_ = 0;
  int sendsInFlight_ = 0;
  std::optional<engine::Clock::TimePoint> nextAttemptAt_;
  std::shared_ptr<SessionUserContext> userContext_;
  engine::AliveToken alive_;  // last: the sends go before what they use
};

}  // namespace velmora
