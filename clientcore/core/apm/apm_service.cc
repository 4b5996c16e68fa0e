/*
 * Holds the one reporting client of the process and decides what it may send. initialize reads the
 * stored sign-in, picks a transport and builds the client; before that, breadcrumbs and tags go
 * nowhere and trace ids come from a fallback context. Signing in or out updates
 * TelemetryAuthBoundary and userId_ together and then rotates the session, which writes the
 * identity tags again. On the way out beforeSend and beforeSendTransaction want both userId_ and
 * the boundary's snapshot, so changing just one of the two would stop a signed-in user's reports
 * from going out as such.
 */
#include "clientcore/core/apm/apm_service.h"

#include <utility>

#include "clientcore/core/apm/dual_write_transport.h"
#include "clientcore/core/apm/sentry_opensearch_transport.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/apm/telemetry_capture_snapshot.h"
#include "clientcore/core/apm/telemetry_policy.h"
#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

constexpr std::string_view kReportingLogger = "APMService";

// Failures that escape background tasks: into the developer log as before, and into the error reports.
void installReportingTaskFailureHandler() {
  engine::setTaskFailureHandler([](std::string_view label, std::string_view message) {
    devError("Unhandled failure in a background task",
             {.payload = {{"task", std::string(label)}}, .error = std::string(message)});
    // A failure of a report's own send is not reported again: telemetry never feeds itself.
    if (label.starts_with("ReportingClient")) return;
    if (ReportingClient* client = APMService::instance().client()) {
      client->captureException("UnhandledTaskFailure", std::string(message), "engine.task", false);
    }
  });
}

}  // namespace

// Drawn once; rotateSession and resetForTesting leave it alone, so lookups made without an active
// span share one trace id for the life of the process.
APMService::APMService() : propagationContext_{randomTraceHex(16), randomTraceHex(8)} {}

APMService& APMService::instance() {
  // Never destroyed: telemetry may still be read while the process winds down.
  static APMService* service = new APMService();
  return *service;
}

void APMService::resetForTesting() {
  client_.reset();
  userId_.reset();
  identity_ = TelemetrySessionIdentity();
}

std::string APMService::rotateSession() {
  std::string id = identity_.rotateSession();
  // The tags are applied after the rotation so that they carry the new id.
  applyIdentityTags();
  return id;
}

std::optional<TraceContext> APMService::currentTraceContext() const {
  if (client_) {
    if (ReportingSpan active = client_->activeSpan()) return TraceContext{active.traceId(), active.spanId()};
  }
  return propagationContext_;
}

namespace {

std::optional<std::string> traceparentOf(std::string_view traceId, std::string_view spanId) {
  if (traceId.empty() || spanId.empty()) return std::nullopt;
  std::string value;
  // The 7 extra characters are "00-", "-" and "-01"; ids of 32 and 16 digits make 55 in all.
  value.reserve(traceId.size() + spanId.size() + 7);
  value.append("00-").append(traceId).append("-").append(spanId).append("-01");
  return value;
}

}  // namespace

std::optional<std::string> APMService::currentTraceparent() const {
  if (client_) {
    if (ReportingSpan active = client_->activeSpan()) return traceparentOf(active.traceId(), active.spanId());
  }
  return traceparentOf(propagationContext_.traceId, propagationContext_.spanId);
}

// Takes the part between the first two dashes: "00-abc-def-01" gives "abc", and "00-abc" does too,
// as the rest has no second dash. The view points into `headers`, so it must not outlive them or a
// change of that header.
std::optional<std::string_view> APMService::traceIdOf(const engine::http::Headers& headers) {
  const std::string* header = headers.find("traceparent");
  if (!header) return std::nullopt;
  const std::string_view traceparent = *header;
  const std::size_t first = traceparent.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = traceparent.substr(first + 1);
  return rest.substr(0, rest.find('-'));
}

void APMService::applyIdentityTags() {
  if (!client_) return;
  if (const std::optional<std::string>& session = identity_.sessionId())
    client_->setTag("session_id", *session);
  if (const std::optional<std::string>& device = identity_.deviceId()) client_->setTag("device_id", *device);
  if (userId_ && !userId_->empty()) {
    client_->setTag("user_id", *userId_);
  } else {
    // Without this the tag of the previous user would stay on reports made after sign-out.
    client_->removeTag("user_id");
  }
}

engine::Task<void> APMService::initialize(ReportingSetup setup) {
  if (client_) co_return;
  ensureSession();
  const TelemetryAuth auth = co_await loadTelemetryAuth(setup.accessToken);
  std::optional<std::string> storedUser;
  if (setup.storedUserId) storedUser = co_await setup.storedUserId();
  // The two awaits above can let another initialize finish first. This check stands before the
  // user state and the client are touched, and no await follows it.
  if (client_) co_return;  // initialised meanwhile
  const std::string user = utils::trimmedCopy(storedUser.value_or(""));
  // Credentials without a stored user, or with an id of blanks only, count as signed out.
  if (auth.available() && !user.empty()) {
    TelemetryAuthBoundary::setAuthenticatedUser(user);
    userId_ = user;
  } else {
    TelemetryAuthBoundary::clear();
    userId_.reset();
  }

  std::shared_ptr<ReportingTransport> transport = setup.transport;
  if (!transport) {
    // The id callbacks ask the service at each call, so a session rotated later is seen without
    // rebuilding the transport.
    auto backend = std::make_shared<OpenSearchSentryTransport>(OpenSearchSentryTransport::Setup{
        .baseUrl = setup.apiBaseUrl,
        .deviceId = [] { return APMService::instance().deviceId(); },
        .sessionId = [] { return APMService::instance().sessionId(); },
        .accessToken = setup.accessToken,
    });
    std::shared_ptr<ReportingTransport> dual = DualWriteTransport::create(backend, setup.dsn);
    transport = dual ? dual : backend;
  }
  // The hooks capture `this`, which stays valid because the instance is never destroyed.
  client_ = std::make_unique<ReportingClient>(ReportingOptions{
      .dsn = setup.dsn,
      .release = "velmora@" + setup.appVersion,
      .environment = "prod",
      .maxBreadcrumbs = 100,
      .tracesSampler = [this](const ReportingSamplingContext&) { return tracesSampler(); },
      .beforeSend = [this](ReportJson event) { return beforeSend(std::move(event)); },
      .beforeSendTransaction =
          [this](ReportJson transaction) { return beforeSendTransaction(std::move(transaction)); },
      .beforeBreadcrumb =
          [this](std::optional<ReportingBreadcrumb> breadcrumb) {
            return beforeBreadcrumb(std::move(breadcrumb));
          },
      .transport = std::move(transport),
  });
  installReportingTaskFailureHandler();
  applyIdentityTags();
  devLog("Error and performance reporting ready", kReportingLogger,
         {.level = LogLevel::debug, .sendRemote = false});
}

// The boundary and userId_ are set even without a client. Both change before rotateSession, which
// reads userId_ for the tags, so the new session starts under the new user.
void APMService::setUserContext(const std::optional<std::string>& email, const std::string& userId) {
  TelemetryAuthBoundary::setAuthenticatedUser(userId);
  userId_ = userId;
  if (client_) {
    ReportJson user = {{"id", userId}};
    if (email) user["email"] = *email;
    client_->setUser(std::move(user));
  }
  rotateSession();
}

void APMService::clearUserContext() {
  TelemetryAuthBoundary::clear();
  userId_.reset();
  if (client_) client_->setUser(std::nullopt);
  rotateSession();
}

// Without a client the caller still gets a trace id, paired with an empty span. An active span
// gets a child and lends its trace id; otherwise a new transaction starts, marked as sampled.
std::pair<std::string, ReportingSpan> APMService::startLinkedTransaction(const std::string& name) {
  if (!client_) return {propagationContext_.traceId, ReportingSpan()};
  if (ReportingSpan active = client_->activeSpan()) {
    ReportingSpan child = active.startChild("call", name);
    return {active.traceId(), std::move(child)};
  }
  ReportingSpan transaction = client_->startTransaction({.name = name, .op = "call", .sampled = true});
  return {transaction.traceId(), std::move(transaction)};
}

void APMService::addBreadcrumb(ReportJson data, const std::string& message) {
  if (!client_) return;
  client_->addBreadcrumb(ReportingBreadcrumb{.message = message,
                                             .category = "navigation",
                                             .type = std::nullopt,
                                             .data = std::move(data),
                                             .timestamp = formatTelemetryTimestamp(telemetryNow()),
                                             .level = "info"});
}

// Signed in, the event is bound to the user's snapshot and then redacted, so redaction covers what
// binding added. Otherwise only an anonymous crash event goes out, sanitised first; nullopt
// withholds the rest.
std::optional<ReportJson> APMService::beforeSend(ReportJson event) const {
  const std::optional<TelemetryAuthSnapshot> snapshot = TelemetryAuthBoundary::authenticatedSnapshot();
  if (userId_ && snapshot) {
    // Redacted here, before any transport: the external ingest receives the envelope as it is built.
    return redactSentryEvent(bindSentryEventToAuthenticatedSession(event, *snapshot));
  }
  // The anonymised copy keeps stack frames and contexts as they are; they are redacted like any text too.
  if (isAnonymousCrashEvent(event)) return redactSentryEvent(sanitizeAnonymousSentryEvent(event));
  return std::nullopt;
}

std::optional<ReportJson> APMService::beforeSendTransaction(ReportJson transaction) const {
  const std::optional<TelemetryAuthSnapshot> snapshot = TelemetryAuthBoundary::authenticatedSnapshot();
  // Transactions have no anonymous route: without a user they are dropped whole.
  if (!userId_ || !snapshot) return std::nullopt;
  // Tags that are missing or not an object are replaced first, since the string-keyed writes below
  // would throw on, say, an array.
  if (!transaction["tags"].is_object()) transaction["tags"] = ReportJson::object();
  transaction["tags"][std::string(kTelemetryAuthEpochTag)] = std::to_string(snapshot->authEpoch);
  transaction["tags"][std::string(kTelemetryCaptureUserTag)] = snapshot->captureUserId;
  return redactSentryEvent(transaction);
}

std::optional<ReportingBreadcrumb> APMService::beforeBreadcrumb(
    std::optional<ReportingBreadcrumb> breadcrumb) const {
  if (!breadcrumb) return std::nullopt;
  if (breadcrumb->category == "http") {
    // The conditional yields a value, so `url` is a copy kept alive by the reference; a missing
    // url is null and skips the test below.
    const ReportJson& url = breadcrumb->data.is_object() && breadcrumb->data.contains("url")
                                ? breadcrumb->data["url"]
                                : ReportJson();
    if (url.is_string()) {
      const std::string& text = url.get_ref<const std::string&>();
      if (text.find("/apm/") != std::string::npos || text.find("/logs") != std::string::npos) {
        return std::nullopt;  // the telemetry transports' own requests
      }
    }
  }
  ReportJson data = ReportJson::object();
  if (breadcrumb->data.is_object()) {
    for (const auto& [key, value] : breadcrumb->data.items()) {
      if (!value.is_null()) data[key] = value;
    }
  }
  if (breadcrumb->category == "navigation") {
    // A navigation breadcrumb leaves with both "from" and "to": a missing address goes in as null,
    // and the placeholder stands in when redaction gives nothing back.
    data["from"] = redactTelemetryUrl(data.contains("from") ? data["from"] : ReportJson())
                       .value_or(std::string(kNavigationFromPlaceholder));
    data["to"] = redactTelemetryUrl(data.contains("to") ? data["to"] : ReportJson())
                     .value_or(std::string(kNavigationToPlaceholder));
  }
  breadcrumb->data = std::move(data);
  return breadcrumb;
}

}  // namespace velmora
