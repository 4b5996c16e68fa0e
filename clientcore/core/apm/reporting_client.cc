/*
 * Turns captured events and finished transactions into JSON envelopes and starts their send.
 * ReportingClient and ReportingSpan are thin handles over shared state: the client owns the scope,
 * and a span refers back to it weakly. Finishing a child span only records its end, while
 * finishing a transaction gathers its ended children into one payload. Both kinds of payload then
 * take the same path: the scope is merged in, the matching hook may change or drop the payload,
 * its size is bounded, and envelopeOf() and deliver() pass it on. A standard exception on the way
 * ends in a local debug note.
 */
#include "clientcore/core/apm/reporting_client.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/sodium_init.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/spawn.h"
#include "engine/async/timer.h"

namespace velmora {

namespace {

constexpr std::string_view kLogger = "ReportingClient";
constexpr std::string_view kSdkName = "velmora.native";
constexpr std::string_view kSdkVersion = "1.0.0";
constexpr std::string_view kPlatform = "native";

// The clock counts microseconds, so a count of 1,500,000 becomes 1.5 seconds.
double unixSeconds(TelemetryTime time) { return static_cast<double>(time.time_since_epoch().count()) / 1e6; }

// Debug lines of the client itself stay on this machine: telemetry never feeds itself.
void note(const std::string& message) {
  devLog(message, kLogger, {.level = LogLevel::debug, .sendRemote = false});
}

}  // namespace

// Draws again while every byte is zero. `bytes` must be at least 1, because an empty range also
// counts as all zeros and the loop would not end.
std::string randomTraceHex(std::size_t bytes) {
  utils::ensureSodium();
  std::vector<std::uint8_t> random(bytes);
  do {
    randombytes_buf(random.data(), random.size());
  } while (std::all_of(random.begin(), random.end(), [](std::uint8_t byte) { return byte == 0; }));
  // sodium_bin2hex() also writes a terminating NUL, hence the extra character: 16 bytes need a
  // buffer of 33, which is then cut to 32 digits.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  hex.resize(bytes * 2);
  return hex;
}

ReportJson ReportingBreadcrumb::toJson() const {
  ReportJson json = ReportJson::object();
  json["timestamp"] = timestamp.empty() ? formatTelemetryTimestamp(telemetryNow()) : timestamp;
  if (message) json["message"] = *message;
  json["category"] = category;
  if (type) json["type"] = *type;
  json["data"] = data;
  json["level"] = level;
  return json;
}

namespace detail {

// The scope and options behind one client. Spans reach it through weak pointers, so a span that
// outlives the client can still be ended but has nowhere to go.
struct ReportingClientState {
  explicit ReportingClientState(ReportingOptions options) : options(std::move(options)) {}

  ReportingOptions options;
  std::optional<ReportJson> user;
  ReportJson tags = ReportJson::object();
  std::deque<ReportJson> breadcrumbs;
  // Weak, so a transaction whose handles are all gone stops being the active one without any
  // clean-up here.
  std::weak_ptr<ReportingSpanState> active;
  // Drawn once per client and not renewed: events captured while no transaction is active share
  // this trace id and so can be linked to each other.
  std::string propagationTraceId = randomTraceHex(16);
  std::string propagationSpanId = randomTraceHex(8);
  engine::AliveToken alive;  // last: the sends in flight go first

  void deliver(ReportingEnvelope envelope);
  ReportingEnvelope envelopeOf(std::optional<std::string> eventId, std::string type, ReportJson payload,
                               const std::string& traceId);
  void finishTransaction(ReportingSpanState& transaction);
};

// The state all copies of a span handle share. A transaction owns its descendants through
// `children` and they point back weakly through `root`, so no ownership cycle arises.
struct ReportingSpanState {
  std::weak_ptr<ReportingClientState> client;
  std::weak_ptr<ReportingSpanState> root;  // empty for a transaction
  std::string traceId;
  std::string spanId;
  std::optional<std::string> parentSpanId;
  std::string name;  // transactions only
  std::string op;
  std::optional<std::string> description;
  bool sampled = true;
  // Set only for transactions with an automatic finish; finishTransaction() reads it.
  bool discardWithoutChildren = false;
  // The wall clock at the start; the duration on the monotonic clock, so a jump of the wall clock never
  // stretches a span.
  TelemetryTime start;
  engine::Clock::TimePoint startedAt;
  std::optional<TelemetryTime> end;
  std::optional<std::string> status;
  ReportJson data = ReportJson::object();
  // Filled on transactions only, and flat: a grandchild is listed here too, and its parentSpanId
  // keeps the nesting.
  std::vector<std::shared_ptr<ReportingSpanState>> children;
  engine::Timer autoFinish;
};

void ReportingClientState::deliver(ReportingEnvelope envelope) {
  if (!options.transport) return;
  // Measures the whole serialized envelope, headers included, after the payload alone was bounded.
  // An envelope of exactly the limit still goes.
  if (serializedEnvelopeSize(envelope) > kMaxEnvelopeBytes) {
    note("Report dropped: its envelope is larger than " + std::to_string(kMaxEnvelopeBytes) + " bytes");
    return;
  }
  // The transport is kept alive by the send itself; the send is torn down with the client.
  std::shared_ptr<ReportingTransport> transport = options.transport;
  // The coroutine takes its values as parameters, not captures: parameters are moved into the
  // coroutine frame, whereas captures would die with the temporary lambda while the send is
  // suspended.
  engine::spawn(
      [](std::shared_ptr<ReportingTransport> transport, ReportingEnvelope envelope) -> engine::Task<void> {
        (void)co_await transport->send(std::move(envelope));
      }(std::move(transport), std::move(envelope)),
      alive, "ReportingClient.send");
}

// Wraps one payload as the single item of an envelope. The trace id is passed in separately, so
// the header does not depend on what a hook did to the payload.
ReportingEnvelope ReportingClientState::envelopeOf(std::optional<std::string> eventId, std::string type,
                                                   ReportJson payload, const std::string& traceId) {
  ReportingEnvelope envelope;
  envelope.eventId = std::move(eventId);
  envelope.sdk = {{"name", kSdkName}, {"version", kSdkVersion}};
  ReportJson trace = {{"trace_id", traceId}, {"environment", options.environment}};
  if (!options.release.empty()) trace["release"] = options.release;
  envelope.trace = std::move(trace);
  // Cut down to whole milliseconds before formatting, so .123456 of a second counts as .123.
  envelope.sentAt =
      formatTelemetryTimestamp(std::chrono::time_point_cast<std::chrono::milliseconds>(telemetryNow()));
  // Invalid UTF-8 in a message or tag is replaced during the dump; the library's default handling
  // would throw and lose the whole report.
  envelope.items.push_back(
      EnvelopeItem{.type = std::move(type),
                   .contentType = "application/json",
                   .itemCount = std::nullopt,
                   .payload = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  return envelope;
}

// The parent id is written as null when there is none, whereas the other optional fields are left
// out.
ReportJson spanJson(const ReportingSpanState& span) {
  ReportJson json = ReportJson::object();
  json["span_id"] = span.spanId;
  json["parent_span_id"] = span.parentSpanId ? ReportJson(*span.parentSpanId) : ReportJson(nullptr);
  json["trace_id"] = span.traceId;
  json["op"] = span.op;
  if (span.description) json["description"] = *span.description;
  json["start_timestamp"] = unixSeconds(span.start);
  if (span.end) json["timestamp"] = unixSeconds(*span.end);
  if (span.status) json["status"] = *span.status;
  if (!span.data.empty()) json["data"] = span.data;
  return json;
}

// Runs once per transaction, from finish(), after its end was set.
void ReportingClientState::finishTransaction(ReportingSpanState& transaction) {
  // Done before the early returns, so an unsampled or discarded transaction also leaves the scope.
  // The comparison matters when a newer transaction has become active: ending the older one must
  // not clear it.
  if (auto active = this->active.lock(); active.get() == &transaction) this->active.reset();
  if (!transaction.sampled) return;
  // Unfinished children count here: a navigation with one child still running is sent, though its
  // span list is then empty.
  if (transaction.discardWithoutChildren && transaction.children.empty()) return;

  ReportJson trace = {
      {"trace_id", transaction.traceId}, {"span_id", transaction.spanId}, {"op", transaction.op}};
  if (transaction.status) trace["status"] = *transaction.status;
  ReportJson spans = ReportJson::array();
  for (const auto& child : transaction.children) {
    if (child->end) spans.push_back(spanJson(*child));  // unfinished children are not sent
  }
  // Drawn before the hook runs, and the envelope header uses this value even if the hook edits the
  // payload.
  const std::string eventId = randomTraceHex(16);
  ReportJson payload = {
      {"type", "transaction"},
      {"event_id", eventId},
      {"transaction", transaction.name},
      {"platform", kPlatform},
      {"start_timestamp", unixSeconds(transaction.start)},
      {"timestamp", unixSeconds(transaction.end.value_or(transaction.start))},
      {"release", options.release},
      {"environment", options.environment},
      {"contexts", {{"trace", std::move(trace)}}},
      {"tags", tags},
      {"spans", std::move(spans)},
  };
  if (user) payload["user"] = *user;
  if (options.beforeSendTransaction) {
    std::optional<ReportJson> kept = options.beforeSendTransaction(std::move(payload));
    if (!kept) return;
    payload = std::move(*kept);
  }
  // Comes after the hook, since the hook may have made the payload larger.
  if (!boundReportPayload(payload)) {
    note("Transaction dropped: too large to send");
    return;
  }
  deliver(envelopeOf(eventId, "transaction", std::move(payload), transaction.traceId));
}

}  // namespace detail

std::string ReportingSpan::traceId() const { return state_ ? state_->traceId : std::string(); }
std::string ReportingSpan::spanId() const { return state_ ? state_->spanId : std::string(); }
std::string ReportingSpan::op() const { return state_ ? state_->op : std::string(); }
// An empty handle counts as finished.
bool ReportingSpan::finished() const { return !state_ || state_->end.has_value(); }

// The parent is this span, but the child is registered with the transaction. With transaction A,
// child B and B's child C, C names B as its parent and is stored in A's list.
ReportingSpan ReportingSpan::startChild(std::string op, std::optional<std::string> description) {
  if (!state_) return {};
  // A transaction has no root of its own, so the lock gives null and the span itself serves as
  // root.
  std::shared_ptr<detail::ReportingSpanState> root = state_->root.lock();
  if (!root) root = state_;
  auto child = std::make_shared<detail::ReportingSpanState>();
  child->client = state_->client;
  child->root = root;
  child->traceId = state_->traceId;
  child->spanId = randomTraceHex(8);
  child->parentSpanId = state_->spanId;
  child->op = std::move(op);
  child->description = std::move(description);
  // The sampling decision is made once per transaction; children copy it and never ask the
  // sampler.
  child->sampled = root->sampled;
  child->start = telemetryNow();
  child->startedAt = engine::Clock::current().now();
  // A finished transaction takes no more children: the span is kept by its caller alone.
  if (!root->end) root->children.push_back(child);
  return ReportingSpan(std::move(child));
}

// A repeated key replaces the earlier value. Child data is read when the transaction is finished,
// so it may still change after the child itself has ended.
void ReportingSpan::setData(const std::string& key, ReportJson value) {
  if (state_) state_->data[key] = std::move(value);
}

// The first call wins: once `end` is set, later calls return before they touch the status.
void ReportingSpan::finish(std::optional<std::string> status) {
  if (!state_ || state_->end) return;
  // Wall-clock start plus monotonic time elapsed: a start at 12:00:00 with 2.5 s elapsed ends at
  // 12:00:02.5, even if the wall clock was set back meanwhile.
  state_->end = state_->start + std::chrono::duration_cast<std::chrono::microseconds>(
                                    engine::Clock::current().now() - state_->startedAt);
  if (status) state_->status = std::move(status);
  state_->autoFinish.cancel();
  // A transaction's root is never set, and an unset weak pointer counts as expired, so
  // transactions go on from here.
  if (!state_->root.expired()) return;  // a child: sent with its transaction
  if (std::shared_ptr<detail::ReportingClientState> client = state_->client.lock()) {
    // Hooks run inside this call and may throw. The span stays ended, and its report is lost.
    try {
      client->finishTransaction(*state_);
    } catch (const std::exception& e) {
      note(std::string("Transaction dropped: ") + e.what());  // never into the caller
    }
  }
}

ReportingClient::ReportingClient(ReportingOptions options)
    : state_(std::make_shared<detail::ReportingClientState>(std::move(options))) {}

// Ends the shared state and, through its alive token, the sends still running. Transactions
// finished afterwards are not reported.
ReportingClient::~ReportingClient() = default;

// None clears the user. The scope is read when an event is captured or a transaction finishes, so
// a change also affects transactions already running.
void ReportingClient::setUser(std::optional<ReportJson> user) { state_->user = std::move(user); }

void ReportingClient::setTag(const std::string& key, const std::string& value) { state_->tags[key] = value; }

void ReportingClient::removeTag(const std::string& key) { state_->tags.erase(key); }

void ReportingClient::addBreadcrumb(ReportingBreadcrumb breadcrumb) try {
  std::optional<ReportingBreadcrumb> kept = std::move(breadcrumb);
  // The hook may edit the breadcrumb or return none to drop it; it runs before the limit is
  // applied, even when that limit is zero.
  if (state_->options.beforeBreadcrumb) kept = state_->options.beforeBreadcrumb(std::move(kept));
  if (!kept || state_->options.maxBreadcrumbs == 0) return;
  // Converted to JSON now, so an empty timestamp becomes the time of adding. With a limit of 100,
  // the 101st breadcrumb pushes out the oldest.
  state_->breadcrumbs.push_back(kept->toJson());
  while (state_->breadcrumbs.size() > state_->options.maxBreadcrumbs) state_->breadcrumbs.pop_front();
} catch (const std::exception& e) {
  note(std::string("Breadcrumb dropped: ") + e.what());
}

// A reference to the live queue: it changes with later breadcrumbs and must not be used after the
// client is gone.
const std::deque<ReportJson>& ReportingClient::breadcrumbs() const { return state_->breadcrumbs; }

ReportingSpan ReportingClient::activeSpan() const {
  std::shared_ptr<detail::ReportingSpanState> active = state_->active.lock();
  if (!active || active->end) return {};
  return ReportingSpan(std::move(active));
}

std::pair<std::string, std::string> ReportingClient::propagationContext() const {
  return {state_->propagationTraceId, state_->propagationSpanId};
}

ReportingSpan ReportingClient::startTransaction(ReportingTransactionOptions options) {
  auto transaction = std::make_shared<detail::ReportingSpanState>();
  transaction->client = state_;
  transaction->traceId = randomTraceHex(16);
  transaction->spanId = randomTraceHex(8);
  transaction->name = std::move(options.name);
  transaction->op = std::move(options.op);
  transaction->start = telemetryNow();
  transaction->startedAt = engine::Clock::current().now();
  // An explicit decision wins, so the sampler is not called.
  if (options.sampled) {
    transaction->sampled = *options.sampled;
  } else {
    // Without a sampler the rate is 0, so only transactions started with sampled = true are sent.
    const double rate = state_->options.tracesSampler
                            ? state_->options.tracesSampler({transaction->name, transaction->op})
                            : 0.0;
    // The draw is uniform over 0 to 999,999: a rate of 0.25 keeps draws below 250,000, a quarter
    // of them. Rates of 1 and above or 0 and below need no draw.
    transaction->sampled = rate >= 1.0 || (rate > 0.0 && randombytes_uniform(1000000) < rate * 1000000);
  }
  if (options.autoFinish) {
    transaction->discardWithoutChildren = true;
    // The timer is a member of the span state, so a strong capture would make the state keep
    // itself alive. If the caller drops every handle first, nothing is left to finish and the
    // transaction is not sent.
    std::weak_ptr<detail::ReportingSpanState> weak = transaction;
    transaction->autoFinish.start(*options.autoFinish, [weak] {
      if (std::shared_ptr<detail::ReportingSpanState> running = weak.lock()) {
        ReportingSpan(std::move(running)).finish("ok");
      }
    });
  }
  // Replaces a transaction that is still running; the older one is still sent when it finishes,
  // but new events no longer link to it.
  state_->active = transaction;
  // The scope refers to it weakly: the caller keeps it (and finishes it, or lets its timer do so).
  return ReportingSpan(std::move(transaction));
}

// Fills in only what the caller left out, apart from the tags, which are merged, and the trace
// context, which is always set. Sampling plays no part: it applies to transactions only.
std::optional<std::string> ReportingClient::captureEvent(ReportJson event) try {
  if (!event.is_object()) return std::nullopt;
  detail::ReportingClientState& state = *state_;
  // A caller's id is kept only if it is a string; anything else is replaced by a fresh one.
  const std::string eventId = event.contains("event_id") && event["event_id"].is_string()
                                  ? event["event_id"].get<std::string>()
                                  : randomTraceHex(16);
  event["event_id"] = eventId;
  if (!event.contains("timestamp")) event["timestamp"] = formatTelemetryTimestamp(telemetryNow());
  if (!event.contains("platform")) event["platform"] = kPlatform;
  if (!event.contains("level")) event["level"] = "error";
  if (!state.options.release.empty() && !event.contains("release")) event["release"] = state.options.release;
  if (!event.contains("environment")) event["environment"] = state.options.environment;
  // Starts from the scope's tags and lets the event's own override them: scope {a:1, b:2} with
  // event {b:3} gives {a:1, b:3}.
  ReportJson tags = state.tags;
  if (event.contains("tags") && event["tags"].is_object()) {
    for (const auto& [key, value] : event["tags"].items()) tags[key] = value;
  }
  event["tags"] = std::move(tags);
  if (state.user && !event.contains("user")) event["user"] = *state.user;
  // Copied, not consumed, so the next event carries the same breadcrumbs again.
  if (!state.breadcrumbs.empty() && !event.contains("breadcrumbs")) {
    ReportJson breadcrumbs = ReportJson::array();
    for (const ReportJson& breadcrumb : state.breadcrumbs) breadcrumbs.push_back(breadcrumb);
    event["breadcrumbs"] = std::move(breadcrumbs);
  }
  ReportingSpan active = activeSpan();
  const std::string traceId = active ? active.traceId() : state.propagationTraceId;
  // Indexing a missing key creates a null, which this turns into an object. Contexts the caller
  // supplied stay, except that "trace" is overwritten below.
  if (!event["contexts"].is_object()) event["contexts"] = ReportJson::object();
  event["contexts"]["trace"] = {{"trace_id", traceId},
                                {"span_id", active ? active.spanId() : state.propagationSpanId}};

  // The hook sees the complete event, scope included. The event id and trace id were taken
  // earlier, so the envelope header and the returned id ignore any edit to them.
  if (state.options.beforeSend) {
    std::optional<ReportJson> kept = state.options.beforeSend(std::move(event));
    if (!kept) return std::nullopt;
    event = std::move(*kept);
  }
  if (!boundReportPayload(event)) {
    note("Event dropped: too large to send");
    return std::nullopt;
  }
  state.deliver(state.envelopeOf(eventId, "event", std::move(event), traceId));
  // The id says that the event passed the hook and the payload bound; the outcome of the send is
  // not reported back.
  return eventId;
} catch (const std::exception& e) {
  note(std::string("Event dropped: ") + e.what());  // never into the caller
  return std::nullopt;
}

// Builds a one-entry exception list and leaves the rest to captureEvent(). An unhandled exception
// is marked "fatal", a handled one "error".
std::optional<std::string> ReportingClient::captureException(const std::string& type,
                                                             const std::string& value,
                                                             const std::string& mechanism, bool handled) {
  ReportJson exception = {
      {"type", type}, {"value", value}, {"mechanism", {{"type", mechanism}, {"handled", handled}}}};
  return captureEvent({{"level", handled ? "error" : "fatal"},
                       {"exception", {{"values", ReportJson::array({std::move(exception)})}}}});
}

}  // namespace velmora
