/*
 * Turns reporting envelopes into JSON documents and posts them below the configured base URL,
 * errors to /apm/errors and transactions, as lists of spans, to /apm/traces. send() decodes the
 * whole envelope before anything goes out, then takes the payloads one after another through
 * sendItem() to post(). The auth snapshot found in a payload is compared again after the token is
 * loaded and before each post, because the state it describes can change while a coroutine is
 * suspended. A failed post is logged and does not stop the payloads after it.
 */
#include "clientcore/core/apm/sentry_opensearch_transport.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "clientcore/core/apm/telemetry_capture_snapshot.h"
#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/json/bounded_parse.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kLogger = "SentryTransport";
constexpr std::string_view kServiceName = "velmora-mobile";
// The answer is never read; what a misbehaving peer sends back is bounded all the same.
constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;

// The transport's own lines stay on this machine: telemetry never feeds itself.
void note(const std::string& message) {
  devLog(message, kLogger, {.level = LogLevel::debug, .sendRemote = false});
}

http::HttpClientOptions clientOptions(const std::string& baseUrl) {
  return http::HttpClientOptions{
      .baseUrl = baseUrl,
      .connectTimeout = OpenSearchSentryTransport::kTimeout,
      .receiveTimeout = OpenSearchSentryTransport::kTimeout,
      .responseType = http::ResponseType::text,
      // A bearer token never follows a redirect to wherever it points.
      .followRedirects = false,
      .maxResponseBytes = kMaxAnswerBytes,
      .bodyTimeout = OpenSearchSentryTransport::kTimeout,
  };
}

// One static null lets member() and path() return references even for a missing key. Those
// references point into the JSON passed in, so that JSON has to outlive them.
const ReportJson& nullJson() {
  static const ReportJson value = nullptr;
  return value;
}

// value[key] when value is an object holding it, else null.
const ReportJson& member(const ReportJson& value, std::string_view key) {
  if (!value.is_object()) return nullJson();
  const auto found = value.find(key);
  return found == value.end() ? nullJson() : *found;
}

// A missing step yields null, and member() of null is null again, so the walk needs no checks:
// {"contexts":{}} with the keys contexts, trace, trace_id ends at null.
const ReportJson& path(const ReportJson& value, std::initializer_list<std::string_view> keys) {
  const ReportJson* at = &value;
  for (std::string_view key : keys) at = &member(*at, key);
  return *at;
}

// Numbers and other types are not converted, so a caller's fallback applies to them as it does to
// a missing value.
std::optional<std::string> text(const ReportJson& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

ReportJson orNull(const std::optional<std::string>& value) {
  return value ? ReportJson(*value) : ReportJson(nullptr);
}

// The text form of a JSON value in a log line: texts as they are, null as "null".
std::string shown(const ReportJson& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const ReportJson& firstException(const ReportJson& event) {
  const ReportJson& values = path(event, {"exception", "values"});
  if (!values.is_array() || values.empty()) return nullJson();
  return values.front();
}

// Drops any fraction of a nanosecond; 1.5 seconds gives 1500000000.
std::int64_t nanoseconds(double seconds) { return static_cast<std::int64_t>(std::trunc(seconds * 1e9)); }

bool isHttpOp(std::string_view op) { return op.starts_with("http"); }

}  // namespace

// The client is built from setup_.baseUrl, not from the parameter, which has been moved from by
// then. setup_ must therefore stay declared before client_.
OpenSearchSentryTransport::OpenSearchSentryTransport(Setup setup)
    : setup_(std::move(setup)), client_(clientOptions(setup_.baseUrl)) {
  // The documents carry the bearer token: they go through the service's one origin guard.
  client_.addInterceptor(makeServiceOriginGuard(setup_.baseUrl, kLogger));
}

// An event without exceptions, such as a plain message, is an "error". With an exception, the
// mechanism of the first one decides: "ANR" gives "anr", "AppHang" gives "hang", and any other or
// missing mechanism gives "crash".
std::string OpenSearchSentryTransport::eventType(const ReportJson& event) {
  const ReportJson& values = path(event, {"exception", "values"});
  if (!values.is_array() || values.empty()) return "error";
  const std::optional<std::string> mechanism = text(path(values.front(), {"mechanism", "type"}));
  if (mechanism == "ANR" || mechanism == "anr") return "anr";
  if (mechanism == "AppHang" || mechanism == "app_hang") return "hang";
  return "crash";
}

// The first exception's value wins, then message.formatted, then message itself when it is a plain
// text. A text message passes the second step without harm, since path() finds no member in a
// string.
std::optional<std::string> OpenSearchSentryTransport::eventMessage(const ReportJson& event) {
  if (std::optional<std::string> value = text(member(firstException(event), "value"))) return value;
  if (std::optional<std::string> formatted = text(path(event, {"message", "formatted"}))) return formatted;
  return text(member(event, "message"));
}

// Writes the frames from last to first, one per line. With main at a.cc:3 followed by run at
// b.cc:9, the result is "  at run (b.cc:9)" and then "  at main (a.cc:3)". Without a frames array
// there is no value, while an empty array gives an empty text.
std::optional<std::string> OpenSearchSentryTransport::eventStacktrace(const ReportJson& event) {
  const ReportJson& frames = path(firstException(event), {"stacktrace", "frames"});
  if (!frames.is_array()) return std::nullopt;
  std::string rendered;
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    if (!rendered.empty()) rendered += '\n';
    const ReportJson& line = member(*frame, "lineno");
    rendered += "  at " + text(member(*frame, "function")).value_or("unknown") + " (" +
                text(member(*frame, "filename")).value_or("unknown") + ":" +
                (line.is_null() ? std::string("?") : shown(line)) + ")";
  }
  return rendered;
}

std::string OpenSearchSentryTransport::spanKind(std::string_view op) {
  // Has to come before the prefix test below, which would also match "http.server" and call it
  // CLIENT.
  if (op == "http.server") return "SERVER";
  if (isHttpOp(op)) return "CLIENT";
  if (op == "db" || op.starts_with("db.")) return "CLIENT";
  return "INTERNAL";
}

std::string OpenSearchSentryTransport::transactionStatus(const ReportJson& transaction) {
  const ReportJson& status = path(transaction, {"contexts", "trace", "status"});
  // A transaction without a status counts as OK; every status other than "ok", "cancelled"
  // included, gives ERROR.
  return status.is_null() || status == "ok" ? "OK" : "ERROR";
}

// Returns seconds since the epoch. Numbers are taken as they are; a text is tried as ISO 8601
// first and then as a decimal number. "2024-01-01T00:00:00.123456Z" gives 1704067200.123, since
// the microseconds are reduced to whole milliseconds.
std::optional<double> OpenSearchSentryTransport::parseTimestamp(const ReportJson& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string& written = value.get_ref<const std::string&>();
  // With no default time zone given, GLib refuses a text that names none. Such a text then fails
  // the number parse too and gives no value.
  if (GDateTime* time = g_date_time_new_from_iso8601(written.c_str(), nullptr)) {
    const std::int64_t millis = g_date_time_to_unix(time) * 1000 + g_date_time_get_microsecond(time) / 1000;
    g_date_time_unref(time);
    return static_cast<double>(millis) / 1000.0;
  }
  double seconds = 0;
  const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), seconds);
  // The number must fill the whole text: "12.5" is accepted, "12.5s" is not.
  if (error != std::errc() || end != written.data() + written.size() || written.empty()) return std::nullopt;
  return seconds;
}

// Builds the body for /apm/errors from one event. Missing ids and times get a fresh UUID and the
// current time, so the document always has an error_id and a timestamp; most other missing values
// are written as null. The device and session callbacks are optional and are asked again for each
// document.
ReportJson OpenSearchSentryTransport::errorDocument(const ReportJson& event) const {
  const ReportJson& exception = firstException(event);
  const std::optional<std::string> deviceId = setup_.deviceId ? setup_.deviceId() : std::nullopt;
  const std::optional<std::string> sessionId = setup_.sessionId ? setup_.sessionId() : std::nullopt;
  ReportJson document = ReportJson::object();
  document["error_id"] = text(member(event, "event_id")).value_or(utils::uuidV4());
  document["type"] = eventType(event);
  document["timestamp"] = text(member(event, "timestamp")).value_or(formatTelemetryTimestamp(telemetryNow()));
  document["platform"] = text(member(event, "platform")).value_or("unknown");
  document["level"] = text(member(event, "level")).value_or("error");
  document["device_id"] = orNull(deviceId);
  document["session_id"] = orNull(sessionId);
  // The two trace keys are left out when the event has none, unlike the fields around them, which
  // become null.
  if (const auto traceId = text(path(event, {"contexts", "trace", "trace_id"})))
    document["trace_id"] = *traceId;
  if (const auto spanId = text(path(event, {"contexts", "trace", "span_id"}))) document["span_id"] = *spanId;
  document["exception_type"] = orNull(text(member(exception, "type")));
  document["message"] = orNull(eventMessage(event));
  document["stacktrace"] = orNull(eventStacktrace(event));
  document["mechanism"] = orNull(text(path(exception, {"mechanism", "type"})));
  document["device_model"] = path(event, {"contexts", "device", "model"});
  document["os_name"] = path(event, {"contexts", "os", "name"});
  document["os_version"] = path(event, {"contexts", "os", "version"});
  document["app_version"] = path(event, {"contexts", "app", "app_version"});
  document["user_id"] = path(event, {"user", "id"});
  const ReportJson& breadcrumbs = member(event, "breadcrumbs");
  // A value of another shape becomes null, so a consumer finds either an array or null here; tags
  // below get the same treatment for objects.
  document["breadcrumbs"] = breadcrumbs.is_array() ? breadcrumbs : ReportJson(nullptr);
  const ReportJson& tags = member(event, "tags");
  document["tags"] = tags.is_object() ? tags : ReportJson(nullptr);
  ReportJson extra = ReportJson::object();
  // The event's own "extra" comes second and wins on equal keys: {"a":1} in contexts.extra and
  // {"a":2} in extra give a = 2.
  for (const ReportJson* source : {&path(event, {"contexts", "extra"}), &member(event, "extra")}) {
    if (!source->is_object()) continue;
    for (const auto& [key, value] : source->items()) extra[key] = value;
  }
  document["extra"] = std::move(extra);
  return document;
}

// Builds one document for the transaction itself, as the root span, and one for each usable child.
// All carry the transaction's trace id, so without a trace id or a root span id the result is an
// empty array and sendTransaction() posts nothing.
ReportJson OpenSearchSentryTransport::spanDocuments(const ReportJson& transaction) const {
  ReportJson spans = ReportJson::array();
  const std::optional<std::string> traceId = text(path(transaction, {"contexts", "trace", "trace_id"}));
  const std::optional<std::string> spanId = text(path(transaction, {"contexts", "trace", "span_id"}));
  if (!traceId || !spanId) return spans;
  const std::optional<std::string> deviceId = setup_.deviceId ? setup_.deviceId() : std::nullopt;
  const std::optional<std::string> sessionId = setup_.sessionId ? setup_.sessionId() : std::nullopt;

  const std::optional<double> start = parseTimestamp(member(transaction, "start_timestamp"));
  const std::optional<double> end = parseTimestamp(member(transaction, "timestamp"));
  // Without both times only the root document is left out. The children are still written and
  // still refer to the root's span id.
  if (start && end) {
    ReportJson attributes = {
        {"service.name", kServiceName},
        {"device.id", orNull(deviceId)},
        {"platform", text(member(transaction, "platform")).value_or("unknown")},
        {"app.version", path(transaction, {"contexts", "app", "app_version"})},
        {"os.name", path(transaction, {"contexts", "os", "name"})},
        {"os.version", path(transaction, {"contexts", "os", "version"})},
        {"device.model", path(transaction, {"contexts", "device", "model"})},
        {"user.id", path(transaction, {"user", "id"})},
        {"session.id", orNull(sessionId)},
    };
    if (const ReportJson& tags = member(transaction, "tags"); tags.is_object()) {
      // Tags are written after the built-in attributes, so a tag named "platform" replaces the
      // value set above.
      for (const auto& [key, value] : tags.items()) attributes[key] = value;
    }
    // spans is an array, so this list of key and value pairs is appended as one object. The null
    // parent marks it as the root.
    spans.push_back({
        {"trace_id", *traceId},
        {"span_id", *spanId},
        {"parent_span_id", nullptr},
        {"name", text(member(transaction, "transaction")).value_or("unknown")},
        {"kind", "INTERNAL"},
        {"start_time_unix_nano", nanoseconds(*start)},
        {"end_time_unix_nano", nanoseconds(*end)},
        {"status", transactionStatus(transaction)},
        {"attributes", std::move(attributes)},
    });
  }

  const ReportJson& children = member(transaction, "spans");
  if (!children.is_array()) return spans;
  for (const ReportJson& child : children) {
    if (!child.is_object()) continue;
    const std::optional<std::string> childId = text(member(child, "span_id"));
    const std::optional<double> childStart = parseTimestamp(member(child, "start_timestamp"));
    const std::optional<double> childEnd = parseTimestamp(member(child, "timestamp"));
    // A child needs its own id and both times; one that lacks any of them is skipped and the rest
    // go on.
    if (!childId || !childStart || !childEnd) continue;
    const std::string op = text(member(child, "op")).value_or("unknown");
    ReportJson attributes = {
        {"service.name", kServiceName}, {"device.id", orNull(deviceId)}, {"span.op", op}};
    if (isHttpOp(op)) {
      const ReportJson& data = member(child, "data");
      for (const auto& [attribute, key] : {std::pair{"http.method", "method"}, std::pair{"http.url", "url"},
                                           std::pair{"http.status_code", "status_code"}}) {
        // Only values that are present are copied, with their JSON type kept: data of
        // {"method":"GET","status_code":200} gives http.method and a numeric http.status_code, but
        // no http.url.
        if (const ReportJson& value = member(data, key); !value.is_null()) attributes[attribute] = value;
      }
    }
    // A child without a parent hangs below the root, and one without a description is named after
    // its op. With only the op "db.query" it gets the name "db.query", the root as parent and the
    // kind CLIENT. It needs an explicit "ok" to be OK; a missing status, which is OK for the root,
    // is ERROR here.
    spans.push_back({
        {"trace_id", *traceId},
        {"span_id", *childId},
        {"parent_span_id", text(member(child, "parent_span_id")).value_or(*spanId)},
        {"name", text(member(child, "description")).value_or(op)},
        {"kind", spanKind(op)},
        {"start_time_unix_nano", nanoseconds(*childStart)},
        {"end_time_unix_nano", nanoseconds(*childEnd)},
        {"status", member(child, "status") == "ok" ? "OK" : "ERROR"},
        {"attributes", std::move(attributes)},
    });
  }
  return spans;
}

// Takes the envelope by value, so the coroutine owns it across its suspensions. A refused envelope
// returns no value and nothing of it is sent. After decoding, the event id is returned as the
// envelope holds it, even if payloads were skipped or their posts failed, so the result does not
// prove delivery.
engine::Task<std::optional<std::string>> OpenSearchSentryTransport::send(ReportingEnvelope envelope) {
  // Decoding: any payload that is not a UTF-8 JSON object ends the whole envelope.
  std::vector<ReportJson> payloads;
  try {
    // Checked before any parsing, against the full wire size with headers and line feeds. Exactly
    // 1048576 bytes still pass.
    if (serializedEnvelopeSize(envelope) > kMaxEnvelopeBytes) {
      throw std::length_error("the envelope is larger than " + std::to_string(kMaxEnvelopeBytes) + " bytes");
    }
    for (const EnvelopeItem& item : envelope.items) {
      note("Processing item type: " + item.type);
      // Items of other types count towards the size above but are neither parsed nor sent.
      if (item.type != "event" && item.type != "transaction") continue;
      // Bounded as every JSON read is: a report nested past the limit is refused like one that is not JSON.
      engine::BoundedJson<ReportJson> read =
          engine::parseJsonWithin<ReportJson>(item.payload, http::kMaxJsonDepth);
      if (read.outcome != engine::JsonParseOutcome::parsed || !read.value.is_object())
        throw std::invalid_argument("the " + item.type + " payload is not an object");
      ReportJson payload = std::move(read.value);
      note("Event JSON type: " + shown(member(payload, "type")));
      // Payloads are only collected here. Posting inside this loop would let the first items go
      // out before a later one makes the envelope fail.
      payloads.push_back(std::move(payload));
    }
  } catch (const std::exception& e) {
    note(std::string("Failed to send: ") + e.what());
    co_return std::nullopt;
  }

  for (ReportJson& payload : payloads) {
    const std::optional<TelemetryAuthSnapshot> snapshot = sentryEventCaptureSnapshot(payload);
    // A payload without a snapshot, or with one that no longer matches, is skipped before any
    // token is loaded for it.
    if (!snapshot || !TelemetryAuthBoundary::stillMatches(*snapshot)) continue;
    const TelemetryAuth auth = co_await loadTelemetryAuth(setup_.accessToken);
    // Loading the token may suspend, so the match from before the wait is no longer certain and is
    // tested again.
    if (!auth.available() || !TelemetryAuthBoundary::stillMatches(*snapshot)) continue;
    co_await sendItem(std::move(payload), auth, *snapshot);
  }
  co_return envelope.eventId;
}

// The parameters are values, so they live in this coroutine's frame. sendTransaction() and post()
// take references to them and rely on being awaited here to the end.
engine::Task<void> OpenSearchSentryTransport::sendItem(ReportJson payload, TelemetryAuth auth,
                                                       TelemetryAuthSnapshot snapshot) {
  if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return;
  // The payload's own type decides, not the type of its envelope item. Everything except
  // "transaction" goes out as an error document, also when the type is missing.
  if (member(payload, "type") == "transaction") {
    note("Sending transaction to backend");
    co_await sendTransaction(payload, auth, snapshot);
    co_return;
  }
  note("Sending error/event to backend: " + shown(member(payload, "type")));
  // The lambda is kept in a named variable because its coroutine reads the captures through the
  // closure, which must outlive every suspension.
  const auto postError = [&]() -> engine::Task<void> {
    // Built inside the settled coroutine, so an exception thrown while building is logged like a
    // failed post.
    ReportJson document = errorDocument(payload);
    if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return;
    engine::Task<void> request = post(std::string("/apm/errors"), std::move(document), auth, snapshot);
    co_await std::move(request);
  };
  // settle() hands back a failure as an outcome instead of throwing, which lets send() go on with
  // its next payload. Nothing is retried here.
  const engine::JobOutcome<void> sent = co_await engine::settle(postError);
  if (sent.failed()) note("Failed to send error: " + engine::describeException(sent.error()));
}

engine::Task<void> OpenSearchSentryTransport::sendTransaction(const ReportJson& payload,
                                                              const TelemetryAuth& auth,
                                                              const TelemetryAuthSnapshot& snapshot) {
  // Used for the log lines only; spanDocuments() reads the name from the payload itself.
  const std::string name = text(member(payload, "transaction")).value_or("unknown");
  const auto postSpans = [&]() -> engine::Task<void> {
    ReportJson spans = spanDocuments(payload);
    note("Extracted " + std::to_string(spans.size()) + " spans from \"" + name + "\"");
    // Happens when the trace ids are missing, or when neither the root nor a child has usable
    // times. No request is made then.
    if (spans.empty()) {
      note("No spans to send for \"" + name + "\", skipping");
      co_return;
    }
    note("Posting " + std::to_string(spans.size()) + " spans to " + setup_.baseUrl + "/apm/traces");
    // The last test before the spans are handed to post(); a mismatch ends the delivery quietly,
    // without a failure line.
    if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return;
    ReportJson body = ReportJson::object();
    body["spans"] = std::move(spans);
    engine::Task<void> request = post(std::string("/apm/traces"), std::move(body), auth, snapshot);
    co_await std::move(request);
    note("Traces response for \"" + name + "\": delivered");
  };
  const engine::JobOutcome<void> sent = co_await engine::settle(postSpans);
  if (sent.failed()) {
    note("Failed to send transaction \"" + name + "\": " + engine::describeException(sent.error()));
  }
}

// Owns the target and the document, which move on into the request, but only borrows auth and
// snapshot, so the caller has to keep those until the task is done. Exceptions are not caught
// here; they reach the settle() call in sendItem() or sendTransaction().
engine::Task<void> OpenSearchSentryTransport::post(std::string target, ReportJson document,
                                                   const TelemetryAuth& auth,
                                                   const TelemetryAuthSnapshot& snapshot) {
  http::HttpOptions options;
  options.extras = auth.requestExtra();
  // The headers are derived from the token and the snapshot together, so both must belong to the
  // payload being sent.
  for (const auto& [name, value] : boundTelemetryHeaders(auth, snapshot)) options.headers.set(name, value);
  // The task is made before the co_await: GCC 12 mishandles temporaries inside a co_await expression.
  engine::Task<http::HttpResponse> request =
      client_.post(std::move(target), http::RequestBody(std::move(document)), std::move(options));
  (void)co_await std::move(request);
}

}  // namespace velmora
