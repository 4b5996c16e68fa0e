/*
 * Buffers log records in memory and sends them to the service in batches. log() appends to the
 * buffer; a full enough buffer, the timer or the return of the network starts flush(), which takes
 * the whole buffer and hands it to sendBatch(). That loads the credential, posts through
 * trySend(), tries a session refresh after a 401 and halves a batch that is too large. Its result
 * means "finished with" rather than "delivered": on false, or on an exception, flush() puts the
 * batch back and sets a backoff, provided the identity still matches. Records carry the identity
 * they were captured under, so those of a former user are discarded.
 */
#include "clientcore/core/apm/remote_log_service.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_policy.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_client.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The answer is never read; what a misbehaving peer sends back is bounded all the same.
constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;

// Sign-in and sign-out as the account service tells them: the capture user itself is set and cleared by
// TelemetryCaptureUserContext; this service hears the stored session.
class RemoteLogUserContext final : public SessionUserContext {
 public:
  // A plain reference is held, so the service has to outlive every holder of the pointer that
  // userContext() hands out.
  explicit RemoteLogUserContext(RemoteLogService& service) : service_(service) {}
  void setAuthenticatedUser(const std::string&) override {}
  void clearAuthenticatedUser() override {}
  void setUserContext(const std::optional<std::string>&, const std::string& userId) override {
    service_.updateUserContext(userId);
  }
  void clearUserContext() override { service_.clearUserContext(); }

 private:
  RemoteLogService& service_;
};

std::vector<std::string> idsOf(const std::vector<LogEntry>& entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const LogEntry& entry : entries) ids.push_back(entry.id);
  return ids;
}

// Every text of a payload through the telemetry redaction, keys and shape kept.
void redactPayloadTexts(LogPayload& value) {
  // Numbers, booleans and null pass unchanged. Iterating over an object visits its values, so in
  // {"a": ["x", 1]} the text "x" is rewritten while the key "a" stays.
  if (value.is_string()) {
    value = redactTelemetryText(value.get_ref<const std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) redactPayloadTexts(item);
  }
}

// An absent text stays absent, so that toJson() still leaves its key out.
std::optional<std::string> redactedText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return redactTelemetryText(*text);
}

// The record as it may leave the process.
LogEntry redactedEntry(const LogEntry& entry) {
  // The redaction works on a copy: the record waiting in the buffer keeps its own text and is
  // redacted anew for each attempt.
  LogEntry out = entry;
  out.message = redactTelemetryText(entry.message);
  out.errorMessage = redactedText(entry.errorMessage);
  out.stackTrace = redactedText(entry.stackTrace);
  if (out.metadata) redactPayloadTexts(*out.metadata);
  return out;
}

// Takes the place of a missing userId callback in initialize(), so that both cases can be awaited
// in the same way.
engine::Task<std::optional<std::string>> noValue() { co_return std::nullopt; }

}  // namespace

std::string_view RemoteLogService::sendResultText(SendResult result) {
  switch (result) {
    case SendResult::success:
      return "_SendResult.success";
    case SendResult::unauthorized:
      return "_SendResult.unauthorized";
    case SendResult::tooLarge:
      return "_SendResult.tooLarge";
    case SendResult::rejected:
      return "_SendResult.rejected";
    case SendResult::otherFailure:
      return "_SendResult.otherFailure";
  }
  // Reached for a value outside the enumerators. Without a default case, compilers can warn when a
  // new enumerator is not handled above.
  return "_SendResult.otherFailure";
}

RemoteLogService& RemoteLogService::instance() {
  // Never destroyed: records may be logged until the very end of the process.
  static RemoteLogService* service = new RemoteLogService();
  return *service;
}

RemoteLogService::RemoteLogService(RemoteLogSettings settings) : settings_(std::move(settings)) {}

RemoteLogService::~RemoteLogService() = default;

void RemoteLogService::configure(RemoteLogSettings settings, RemoteLogAccount account) {
  // initialize() suspends while it uses the settings and the account, so both are fixed once it
  // has begun; a later call is ignored.
  if (initialized_ || initializing_) return;
  settings_ = std::move(settings);
  account_ = std::move(account);
  accountHandedOver_ = true;
}

std::shared_ptr<SessionUserContext> RemoteLogService::userContext() {
  if (!userContext_) userContext_ = std::make_shared<RemoteLogUserContext>(*this);
  return userContext_;
}

void RemoteLogService::print(const std::string& line) const {
  // With sendRemote off, these lines stay out of the remote log; otherwise a failed send would
  // itself create a record to send.
  devLog(line, kComponent, {.level = LogLevel::debug, .sendRemote = false});
}

engine::Task<void> RemoteLogService::initialize(std::string appVersion, std::string deviceId) {
  if (initialized_ || initializing_) co_return;
  // Set before the first co_await, so a second call made while this one is suspended returns at
  // once, without waiting for the start to finish.
  initializing_ = true;
  // An empty id is stored as none, and mayFlushNow() then refuses: records gather in the buffer
  // but are not sent.
  deviceId_ = deviceId.empty() ? std::nullopt : std::optional<std::string>(std::move(deviceId));
  appVersion_ = std::move(appVersion);
  platform_ = std::string(kPlatform);
  if (!database_) database_ = std::make_unique<LogDatabase>(settings_.databaseDirectory);

  const TelemetryAuth auth = co_await loadTelemetryAuth(account_.accessToken);
  const auto readUserId = account_.userId ? account_.userId : noValue;
  const engine::JobOutcome<std::optional<std::string>> storedUser = co_await engine::settle(readUserId);
  std::optional<std::string> userId;
  // A failed read of the stored user is treated like having no user and does not stop the start.
  if (!storedUser.failed()) userId = storedUser.value();
  const std::string trimmed = userId ? std::string(utils::trimWhiteSpace(*userId)) : std::string();
  // A credential and a user id are both needed to begin with an identity. The id is trimmed first,
  // so one made of blanks counts as none and " 42 " becomes "42".
  if (!auth.available() || trimmed.empty()) {
    userId_.reset();
    TelemetryAuthBoundary::clear();
  } else {
    userId_ = trimmed;
    TelemetryAuthBoundary::setAuthenticatedUser(trimmed);
  }
  minimumLevel_ = LogLevel::debug;

  // The wait ends after kDatabaseOpenLimit and settle catches the failure, so a slow or broken
  // store cannot keep the service from starting.
  const auto open = [this] { return engine::withTimeout(database_->init(), kDatabaseOpenLimit); };
  const engine::JobOutcome<void> opened = co_await engine::settle(open);
  if (opened.failed()) {
    print("RemoteLogService: local log database unavailable: " + engine::describeException(opened.error()));
    // An open that is only slow still ends; the emptying waits behind it on the store's worker.
    clearDatabase();
  } else {
    // Nothing is read back from the store before it is emptied, so entries of an earlier run are
    // not sent.
    const auto empty = [this] { return database_->clearAll(); };
    const engine::JobOutcome<void> emptied = co_await engine::settle(empty);
    if (emptied.failed()) {
      print("RemoteLogService: local log database unavailable: " +
            engine::describeException(emptied.error()));
    }
  }

  startConnectivityMonitor();
  startFlushTimer();
  initializing_ = false;
  // Until this is set log() discards what it is given, so records logged during the start are not
  // buffered.
  initialized_ = true;
}

void RemoteLogService::startFlushTimer() {
  // A tick needs no check of its own, as flush() returns at once when the buffer is empty or
  // sending is not allowed yet.
  flushTimer_.start(kFlushInterval, [this] { startFlush(); });
}

void RemoteLogService::startConnectivityMonitor() {
  // Without a connectivity source nothing here changes online_, which keeps its initial value.
  if (!settings_.connectivity) return;
  connectivity_ =
      settings_.connectivity->changes().listen([this](const engine::platform::ConnectivityState& state) {
        const bool wasOnline = online_;
        online_ = state != engine::platform::ConnectivityState::none;
        // Only the step from offline to online counts. A change from one kind of network to
        // another leaves a running backoff alone.
        if (!wasOnline && online_) {
          // Back on the network: what waited goes now, not after the backoff.
          keptFailures_ = 0;
          nextAttemptAt_.reset();
          startFlush();
        }
      });
}

void RemoteLogService::startFlush() { engine::spawn(flush(), alive_, "RemoteLogService.flush"); }

// A batch that flush() has taken out is not listed here until a failed send puts it back.
std::vector<std::string> RemoteLogService::bufferedIds() const {
  std::vector<std::string> ids;
  ids.reserve(buffer_.size());
  for (const CapturedLog& captured : buffer_) ids.push_back(captured.entry.id);
  return ids;
}

void RemoteLogService::log(const DevLogRecord& record) {
  if (!initialized_) return;
  if (!shouldCaptureCustomLog(userId_)) return;
  if (logLevelValue(record.level) < logLevelValue(minimumLevel_)) return;

  // The trace is read at the time of logging, since another one may be current by the time the
  // batch is sent.
  const std::optional<TraceContext> trace = APMService::instance().currentTraceContext();
  const std::optional<TelemetryAuthSnapshot> snapshot = TelemetryAuthBoundary::authenticatedSnapshot();
  if (!snapshot || !TelemetryAuthBoundary::stillMatches(*snapshot)) return;

  LogEntry entry{
      .id = utils::uuidV4(),
      .timestamp = telemetryNow(),
      .level = record.level,
      .message = record.message,
      .loggerName = record.name,
      .metadata = record.payload,
      .errorMessage = record.error,
      .stackTrace = record.stackTrace,
      .traceId = trace ? std::optional<std::string>(trace->traceId) : std::nullopt,
      .spanId = trace ? std::optional<std::string>(trace->spanId) : std::nullopt,
  };
  // The identity is stored beside the record so that flush() can tell whose it is. Past the cap
  // the oldest records are dropped first.
  buffer_.push_back(CapturedLog{std::move(entry), *snapshot});
  while (buffer_.size() > kMaxBufferedRecords) buffer_.pop_front();
  // A flush that would find nothing to do (offline, no device id, inside the backoff) is not started.
  if (buffer_.size() >= kFlushThreshold && mayFlushNow()) startFlush();
}

bool RemoteLogService::mayFlushNow() const {
  if (!online_ || !deviceId_) return false;
  // An empty time means that no backoff is running; at the exact moment it names, sending is
  // allowed again.
  return !nextAttemptAt_ || engine::Clock::current().now() >= *nextAttemptAt_;
}

void RemoteLogService::updateUserContext(const std::string& userId) {
  const std::optional<TelemetryAuthSnapshot> before = TelemetryAuthBoundary::authenticatedSnapshot();
  if (!userId.empty()) {
    TelemetryAuthBoundary::setAuthenticatedUser(userId);
  } else {
    TelemetryAuthBoundary::clear();
  }
  const std::optional<TelemetryAuthSnapshot> after = TelemetryAuthBoundary::authenticatedSnapshot();
  // The identities before and after are compared, so naming the same user again keeps the waiting
  // records as long as the snapshot is unchanged. On a change they must go, because they belong to
  // the former identity.
  if (before != after) {
    buffer_.clear();
    clearDatabase();
  }
  userId_ = userId;
}

void RemoteLogService::clearUserContext() {
  // Clearing the identity also deals with a batch being sent right now: its snapshot no longer
  // matches, so flush() does not put it back into the buffer emptied here.
  TelemetryAuthBoundary::clear();
  userId_.reset();
  buffer_.clear();
  clearDatabase();
}

engine::Task<void> RemoteLogService::flush() {
  if (buffer_.empty() || !mayFlushNow()) co_return;

  std::vector<CapturedLog> batch(std::make_move_iterator(buffer_.begin()),
                                 std::make_move_iterator(buffer_.end()));
  // Emptied before the first suspension, so records logged during the send start a fresh buffer
  // and a second flush cannot pick up the same ones.
  buffer_.clear();
  const TelemetryAuthSnapshot snapshot = batch.front().snapshot;
  // A batch goes out under a single identity. A mixed one is dropped whole rather than split, as
  // is one whose identity is no longer current.
  const bool oneIdentity = std::all_of(
      batch.begin(), batch.end(), [&](const CapturedLog& captured) { return captured.snapshot == snapshot; });
  if (!oneIdentity || !TelemetryAuthBoundary::stillMatches(snapshot)) co_return;

  std::vector<LogEntry> entries;
  entries.reserve(batch.size());
  // The entries are copied, not moved, because batch is needed intact if the send fails.
  for (const CapturedLog& captured : batch) entries.push_back(captured.entry);
  ++sendsInFlight_;
  const engine::JobOutcome<bool> outcome = co_await engine::settle(sendBatch(std::move(entries), snapshot));
  --sendsInFlight_;
  const bool finished = !outcome.failed() && outcome.value();
  if (finished) {
    keptFailures_ = 0;
    nextAttemptAt_.reset();
    co_return;
  }
  // The user may have changed or signed out during the send; the records of the former identity
  // are then let go.
  if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return;
  // Put in front of whatever was logged meanwhile, which keeps the buffer in order of capture and
  // lets the cap in log() drop the oldest first.
  buffer_.insert(buffer_.begin(), std::make_move_iterator(batch.begin()),
                 std::make_move_iterator(batch.end()));
  noteKeptFailure();
}

void RemoteLogService::noteKeptFailure() {
  // Counted before the delay is computed, so the first failure asks for the delay of attempt 1 and
  // the next for that of attempt 2. A finished batch or a return of the network sets the count
  // back to 0.
  ++keptFailures_;
  const engine::RetryPolicy& policy = settings_.backoff;
  nextAttemptAt_ = engine::Clock::current().now() +
                   engine::backoffDelay(policy, keptFailures_, engine::detail::retryRandom(policy));
}

engine::Task<bool> RemoteLogService::sendBatch(std::vector<LogEntry> entries,
                                               TelemetryAuthSnapshot snapshot) {
  if (entries.empty() || !deviceId_) co_return false;
  // The result is true although nothing was sent: the batch belongs to a former identity, and
  // false would ask for another try.
  if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return true;

  const TelemetryAuth auth = co_await loadTelemetryAuth(account_.accessToken);
  if (!auth.available() || !TelemetryAuthBoundary::stillMatches(snapshot)) {
    // No credential for this identity: capture stops until the account service names a user again.
    userId_.reset();
    forgetInDatabase(idsOf(entries));
    co_return true;
  }

  SendResult result = co_await trySend(entries, auth, snapshot);
  // The refresh is tried at most once in this call; a second 401 comes back as unauthorized and
  // ends in the false below.
  if (result == SendResult::unauthorized) result = co_await refreshAndRetry(entries, snapshot, result);

  switch (result) {
    case SendResult::success:
      markSyncedInDatabase(idsOf(entries));
      co_return true;
    case SendResult::rejected:
      print("RemoteLogService: dropping rejected log batch");
      forgetInDatabase(idsOf(entries));
      co_return true;
    case SendResult::tooLarge: {
      // A single entry cannot be halved, so it is given up. This also ends the recursion, since
      // both halves of a larger batch are smaller than the batch.
      if (entries.size() == 1) {
        print("RemoteLogService: dropping one oversized log entry");
        forgetInDatabase(idsOf(entries));
        co_return true;
      }
      // Five entries are split into two and three; each half goes through the whole of sendBatch()
      // again and may be halved further.
      const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
      std::vector<LogEntry> first(entries.begin(), middle);
      std::vector<LogEntry> second(middle, entries.end());
      const bool firstDone = co_await sendBatch(std::move(first), snapshot);
      const bool secondDone = co_await sendBatch(std::move(second), snapshot);
      // Both halves have been awaited by now, so a failure of the first does not keep the second
      // from being tried.
      co_return firstDone&& secondDone;
    }
    case SendResult::unauthorized:
    case SendResult::otherFailure:
      // The batch is worth another try, for instance after a 500 or a time-out, so flush() keeps
      // it and waits out the backoff.
      co_return false;
  }
  co_return false;
}

engine::Task<RemoteLogService::SendResult> RemoteLogService::refreshAndRetry(
    const std::vector<LogEntry>& entries, const TelemetryAuthSnapshot& snapshot, SendResult result) {
  if (!accountHandedOver_ || !account_.refreshSession) {
    print("RemoteLogService: no ProviderContainer wired up \u2014 skipping refresh");
    // Handing back the unauthorized result unchanged makes sendBatch() return false, so the batch
    // is kept rather than lost.
    co_return result;
  }
  engine::Task<SendResult> retrying = refreshThenSend(entries, snapshot, result);
  // An exception from the account's callbacks is caught here and counts as a refresh that did not
  // help.
  const engine::JobOutcome<SendResult> retried = co_await engine::settle(std::move(retrying));
  if (!retried.failed()) co_return retried.value();
  print("RemoteLogService: refresh attempt threw: " + engine::describeException(retried.error()));
  co_return result;
}

engine::Task<RemoteLogService::SendResult> RemoteLogService::refreshThenSend(
    const std::vector<LogEntry>& entries, const TelemetryAuthSnapshot& snapshot, SendResult result) {
  print("RemoteLogService: 401 with session credential, attempting token refresh");
  engine::Task<bool> refresh = account_.refreshSession();
  const bool refreshed = co_await std::move(refresh);
  if (!refreshed) {
    print("RemoteLogService: refresh failed, triggering logout");
    if (account_.handleUnauthorized) {
      engine::Task<void> handled = account_.handleUnauthorized();
      co_await std::move(handled);
    }
    // The original 401 is returned after the account has been told, so what becomes of the batch
    // depends on whether its identity still matches in flush().
    co_return result;
  }
  const TelemetryAuth renewed = co_await loadTelemetryAuth(account_.accessToken);
  // The refresh may have taken long enough for another user to sign in, so the identity is
  // compared again before the renewed token is used.
  if (renewed.available() && TelemetryAuthBoundary::stillMatches(snapshot)) {
    co_return co_await trySend(entries, renewed, snapshot);
  }
  co_return result;
}

engine::Task<RemoteLogService::SendResult> RemoteLogService::trySend(const std::vector<LogEntry>& entries,
                                                                     const TelemetryAuth& auth,
                                                                     const TelemetryAuthSnapshot& snapshot) {
  // With the identity gone, success is reported without a post so that the caller does not retry.
  if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return SendResult::success;
  const auto attempt = [&]() { return post(entries, auth, snapshot); };
  const engine::JobOutcome<SendResult> outcome = co_await engine::settle(attempt);
  if (!outcome.failed()) co_return outcome.value();
  try {
    // Rethrown so that the catch clauses can sort the failure by its type. A cancellation is
    // passed on to the caller instead of being turned into a send result.
    std::rethrow_exception(outcome.error());
  } catch (const http::HttpError& error) {
    if (error.kind() == http::HttpErrorKind::cancelled) throw;
    // Without an answer the status stays empty and equals none of the codes below, so a refused
    // connection ends as otherFailure.
    const std::optional<int> status = error.response() ? error.statusCode() : std::nullopt;
    if (status == 401) co_return SendResult::unauthorized;
    if (status == 413) co_return SendResult::tooLarge;
    // These answers make sendBatch() drop the batch, while other failures such as a 500 leave it
    // to be tried again.
    if (status == 400 || status == 403) co_return SendResult::rejected;
    print("RemoteLogService: Failed to send logs: " + engine::describeException(outcome.error()));
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    print("RemoteLogService: Failed to send logs: " + engine::describeException(outcome.error()));
  }
  co_return SendResult::otherFailure;
}

nlohmann::ordered_json RemoteLogService::batchBody(const std::vector<LogEntry>& entries) const {
  nlohmann::ordered_json logs = nlohmann::ordered_json::array();
  for (const LogEntry& entry : entries) logs.push_back(redactedEntry(entry).toJson());
  // The session id is the one current at sending and applies to the whole batch, unlike the trace
  // ids, which each entry brought from its capture.
  const std::optional<std::string> sessionId = APMService::instance().sessionId();
  return nlohmann::ordered_json{
      {"device_id", deviceId_ ? nlohmann::ordered_json(*deviceId_) : nlohmann::ordered_json(nullptr)},
      {"session_id", sessionId ? nlohmann::ordered_json(*sessionId) : nlohmann::ordered_json(nullptr)},
      {"app_version", appVersion_ ? nlohmann::ordered_json(*appVersion_) : nlohmann::ordered_json(nullptr)},
      {"platform", platform_ ? *platform_ : std::string(kPlatform)},
      {"logs", std::move(logs)},
  };
}

// Success is the only value returned from here; a failure leaves as an exception, which trySend()
// turns into a result.
engine::Task<RemoteLogService::SendResult> RemoteLogService::post(const std::vector<LogEntry>& entries,
                                                                  const TelemetryAuth& auth,
                                                                  const TelemetryAuthSnapshot& snapshot) {
  const std::string baseUrl = Env::serviceApiBaseUrl(settings_.apiBaseUrl);
  // A client of its own for every attempt: nothing of one attempt carries into the next.
  http::HttpClient client(http::HttpClientOptions{
      .baseUrl = baseUrl,
      .connectTimeout = kSendTimeout,
      .receiveTimeout = kSendTimeout,
      .responseType = http::ResponseType::text,
      // The bearer token never follows a redirect to wherever it points.
      .followRedirects = false,
      .maxResponseBytes = kMaxAnswerBytes,
      .bodyTimeout = kSendTimeout,
  });
  client.addInterceptor(makeServiceOriginGuard(baseUrl, kComponent));

  http::HttpOptions options;
  options.extras = auth.requestExtra();
  for (const auto& [name, value] : boundTelemetryHeaders(auth, snapshot)) options.headers.set(name, value);
  // The task is made before the co_await: GCC 12 mishandles temporaries inside a co_await expression.
  engine::Task<http::HttpResponse> sent =
      client.post("/logs", http::RequestBody(batchBody(entries)), std::move(options));
  (void)co_await std::move(sent);
  // Any 2xx: the service took the batch; sending it again would only duplicate it.
  co_return SendResult::success;
}

void RemoteLogService::forgetInDatabase(std::vector<std::string> ids) {
  if (!database_) return;
  // The deletion runs on its own and the caller does not wait for it. The lambda captures nothing
  // and takes its data as parameters, because these are kept in the coroutine's frame while
  // captures would end with the temporary lambda.
  engine::spawn(
      [](RemoteLogService* self, std::vector<std::string> gone) -> engine::Task<void> {
        const auto remove = [&]() { return self->database_->deleteByIds(std::move(gone)); };
        const engine::JobOutcome<void> done = co_await engine::settle(remove);
        if (done.failed()) self->print("RemoteLogService: " + engine::describeException(done.error()));
      }(this, std::move(ids)),
      alive_, "RemoteLogService.deleteByIds");
}

void RemoteLogService::markSyncedInDatabase(std::vector<std::string> ids) {
  if (!database_) return;
  engine::spawn(
      [](RemoteLogService* self, std::vector<std::string> sent) -> engine::Task<void> {
        // The list is moved into the call, which is possible because the coroutine owns it and
        // marks it once.
        const auto mark = [&]() { return self->database_->markSynced(std::move(sent)); };
        const engine::JobOutcome<void> done = co_await engine::settle(mark);
        if (done.failed()) self->print("RemoteLogService: " + engine::describeException(done.error()));
      }(this, std::move(ids)),
      alive_, "RemoteLogService.markSynced");
}

void RemoteLogService::clearDatabase() {
  if (!database_) return;
  // Callers go on before the store is empty; a failure here shows up as a debug line and does not
  // reach them.
  engine::spawn(
      [](RemoteLogService* self) -> engine::Task<void> {
        const auto clear = [&]() { return self->database_->clearAll(); };
        const engine::JobOutcome<void> done = co_await engine::settle(clear);
        if (done.failed()) self->print("RemoteLogService: " + engine::describeException(done.error()));
      }(this),
      alive_, "RemoteLogService.clearAll");
}

}  // namespace velmora
