#pragma once

// ReportingClient: the error and performance reporting client of the app. It captures errors as events,
// records transactions and their child spans, keeps breadcrumbs and a scope (user, tags, the active span and
// a propagation context), and hands every finished event or transaction, as an envelope, to its transport.
// Events and transactions are JSON objects in the published payload form of the external error ingest
// ("event_id", "exception", "contexts", "spans", ...), so what the hooks see is exactly what is sent.
//
//   ReportingClient client({.release = "velmora@1.4.0", .beforeSend = ..., .transport = dualWrite});
//   client.setTag("session_id", id);
//   client.captureException("std::runtime_error", "disk full", "engine.task", /*handled=*/false);
//   ReportingSpan call = client.startTransaction({.name = "outbound call", .op = "call", .sampled = true});
//   ...
//   call.finish("internal_error");
//
// The hooks decide what leaves: before-send on each event (none drops it), before-send-transaction on each
// finished transaction, before-breadcrumb on each breadcrumb, the traces sampler on each transaction that
// was not started with a decision of its own. A transaction that was started with an automatic finish
// (a navigation) and has no child span when it ends is discarded unsent.
//
// Nothing here waits or fails into its caller: a capture builds its envelope at once and starts the
// transport's send without awaiting it (the sends in flight are torn down with the client); a payload too
// large for an envelope is shrunk or dropped with a debug line. Everything runs on the main loop.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/apm/reporting_envelope.h"
#include "engine/async/task.h"

namespace velmora {

// Where finished envelopes go. send() never fails; it gives the event id when the envelope was delivered
// somewhere, none otherwise.
class ReportingTransport {
 public:
  virtual ~ReportingTransport() = default;
  virtual engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) = 0;
};

struct ReportingBreadcrumb {
  std::optional<std::string> message;
  std::string category;
  std::optional<std::string> type;
  ReportJson data = ReportJson::object();  // absent entries as JSON null
  std::string timestamp;                   // ISO-8601 UTC; now when empty
  std::string level = "info";

  ReportJson toJson() const;
};

// What the traces sampler is asked about.
struct ReportingSamplingContext {
  std::string name;
  std::string op;
};

struct ReportingOptions {
  std::string dsn;
  std::string release;
  std::string environment = "prod";
  std::size_t maxBreadcrumbs = 100;
  std::function<double(const ReportingSamplingContext&)> tracesSampler;
  std::function<std::optional<ReportJson>(ReportJson event)> beforeSend;
  std::function<std::optional<ReportJson>(ReportJson transaction)> beforeSendTransaction;
  std::function<std::optional<ReportingBreadcrumb>(std::optional<ReportingBreadcrumb>)> beforeBreadcrumb;
  std::shared_ptr<ReportingTransport> transport;
};

struct ReportingTransactionOptions {
  std::string name;
  std::string op;
  // A decision of its own; none asks the traces sampler.
  std::optional<bool> sampled;
  // Finishes by itself (status "ok") this long after its start.
  std::optional<std::chrono::milliseconds> autoFinish;
};

// `bytes` random bytes in lower-case hexadecimal, never all zeros (trace ids: 16 bytes, span ids: 8).
std::string randomTraceHex(std::size_t bytes);

namespace detail {
struct ReportingSpanState;
struct ReportingClientState;
}  // namespace detail

// A transaction or a child span. A copyable handle: finishing through any copy finishes the span; finishing
// again, or after the automatic finish, has no effect. An empty handle does nothing.
class ReportingSpan {
 public:
  ReportingSpan() = default;

  explicit operator bool() const { return static_cast<bool>(state_); }
  // 32 hexadecimal digits: the trace of the transaction this span belongs to.
  std::string traceId() const;
  // 16 hexadecimal digits.
  std::string spanId() const;
  std::string op() const;
  bool finished() const;

  ReportingSpan startChild(std::string op, std::optional<std::string> description = std::nullopt);
  void setData(const std::string& key, ReportJson value);
  // Ends the span, with `status` ("ok", "cancelled", "internal_error", ...) or none.
  void finish(std::optional<std::string> status = std::nullopt);

  friend bool operator==(const ReportingSpan& a, const ReportingSpan& b) { return a.state_ == b.state_; }

 private:
  friend class ReportingClient;
  explicit ReportingSpan(std::shared_ptr<detail::ReportingSpanState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::ReportingSpanState> state_;
};

class ReportingClient {
 public:
  explicit ReportingClient(ReportingOptions options);
  ~ReportingClient();
  ReportingClient(const ReportingClient&) = delete;
  ReportingClient& operator=(const ReportingClient&) = delete;

  // The scope.
  void setUser(std::optional<ReportJson> user);
  void setTag(const std::string& key, const std::string& value);
  void removeTag(const std::string& key);
  void addBreadcrumb(ReportingBreadcrumb breadcrumb);
  const std::deque<ReportJson>& breadcrumbs() const;
  // The running transaction last started, while it runs.
  ReportingSpan activeSpan() const;
  // The trace and span id new traces of this scope continue when no span is active.
  std::pair<std::string, std::string> propagationContext() const;

  // A transaction; it becomes the active span.
  ReportingSpan startTransaction(ReportingTransactionOptions options);

  // Captures an event (fields the client fills in: event id, timestamp, platform, level, release,
  // environment, the scope's user, tags and breadcrumbs, the trace context). The event id when it was handed
  // to the transport, none when a hook dropped it or it could not be bounded.
  std::optional<std::string> captureEvent(ReportJson event);
  // An event holding one exception (a thrown object's type and text, the mechanism it was caught by).
  std::optional<std::string> captureException(const std::string& type, const std::string& value,
                                              const std::string& mechanism, bool handled);

 private:
  friend class ReportingSpan;
  std::shared_ptr<detail::ReportingClientState> state_;
};

}  // namespace velmora
