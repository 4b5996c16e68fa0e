/*
 * Sends one envelope to two receivers at once and merges their answers into one event id. create()
 * parses the DSN and checks the resulting address; when it returns null, the caller has to go on
 * with the primary transport alone. On each send() the primary gets a copy, while forward() takes
 * the envelope itself and posts it through an HTTP client whose base address was fixed at
 * construction. A failed post is settled inside forward() into an empty result, so send() sees a
 * missing id and not an exception.
 */
#include "clientcore/core/apm/dual_write_transport.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/when_all.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kLogger = "DualWrite";
// forward() discards the ingest's answer, so this only bounds how much of one is taken in.
constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;

// The transport's own lines stay on this machine: telemetry never feeds itself.
void note(const std::string& message) {
  devLog(message, kLogger, {.level = LogLevel::debug, .sendRemote = false});
}

// GLib gives null for a URL part that is absent, and a std::string must not be built from null.
std::string orEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

std::optional<ReportingDsn> ReportingDsn::parse(std::string_view dsn) {
  const std::string text(dsn);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const std::string scheme = orEmpty(g_uri_get_scheme(uri));
  const std::string host = orEmpty(g_uri_get_host(uri));
  // GLib reports a missing port as -1, in which case the base address is built without one.
  const int port = g_uri_get_port(uri);
  ReportingDsn parsed{
      .ingestBaseUrl = scheme + "://" + host + (port > 0 ? ":" + std::to_string(port) : std::string()),
      .publicKey = orEmpty(g_uri_get_user(uri)),
      .projectId = {},
  };
  const std::string path = orEmpty(g_uri_get_path(uri));
  // The getters return pointers into the GUri, so every part has been copied into a string before
  // it is released.
  g_uri_unref(uri);
  const std::size_t slash = path.rfind('/');
  // A path of "/base/42" gives project "42"; one that ends in a slash gives an empty id, which is
  // refused below.
  parsed.projectId = slash == std::string::npos ? path : path.substr(slash + 1);
  if (scheme.empty() || host.empty() || parsed.publicKey.empty() || parsed.projectId.empty()) {
    return std::nullopt;
  }
  return parsed;
}

std::shared_ptr<DualWriteTransport> DualWriteTransport::create(std::shared_ptr<ReportingTransport> primary,
                                                               std::string_view dsn) {
  if (dsn.empty()) return nullptr;
  std::optional<ReportingDsn> parsed = ReportingDsn::parse(dsn);
  // Reports hold what the app saw: they travel over https only (plain http to this machine for a dev run).
  const std::optional<std::string> refusal =
      parsed ? Env::serviceUrlRefusal(parsed->ingestBaseUrl) : std::optional<std::string>("not a URL");
  if (refusal) {
    // The DSN itself is not written: its user information is the ingest key.
    devLog("The error-report DSN is not a usable address (" + *refusal + "); reports go to the service only",
           kLogger, {.level = LogLevel::warn, .sendRemote = false});
    return nullptr;
  }
  return std::make_shared<DualWriteTransport>(std::move(primary), std::move(*parsed));
}

// The base address is read from dsn_ because the argument has been moved from by then. This relies
// on dsn_ being declared before client_ in the class.
DualWriteTransport::DualWriteTransport(std::shared_ptr<ReportingTransport> primary, ReportingDsn dsn)
    : primary_(std::move(primary)),
      dsn_(std::move(dsn)),
      client_(http::HttpClientOptions{
          .baseUrl = dsn_.ingestBaseUrl,
          .connectTimeout = kTimeout,
          .receiveTimeout = kTimeout,
          .responseType = http::ResponseType::text,
          .followRedirects = false,
          .maxResponseBytes = kMaxAnswerBytes,
          .bodyTimeout = kTimeout,
      }) {}

engine::Task<std::optional<std::string>> DualWriteTransport::send(ReportingEnvelope envelope) {
  // Without a primary, a task that yields no id stands in, so whenAll() has two tasks in either
  // case.
  engine::Task<std::optional<std::string>> own =
      primary_ ? primary_->send(envelope)
               : []() -> engine::Task<std::optional<std::string>> { co_return std::nullopt; }();
  // The primary's argument was copied when its task was created, so the envelope can be moved from
  // here.
  engine::Task<std::optional<std::string>> ingest = forward(std::move(envelope));
  auto [ownResult, ingestResult] = co_await engine::whenAll(std::move(own), std::move(ingest));
  co_return ownResult ? ownResult : ingestResult;
}

engine::Task<std::optional<std::string>> DualWriteTransport::forward(ReportingEnvelope envelope) {
  // Capturing by reference holds because forward() stays suspended, with its envelope alive, until
  // settle() is done with the job.
  const auto post = [&]() -> engine::Task<void> {
    // Checked inside the job, so that an oversized envelope becomes a failed outcome just as a
    // network error does, and nothing is posted.
    if (serializedEnvelopeSize(envelope) > kMaxEnvelopeBytes) {
      throw std::length_error("the envelope is larger than " + std::to_string(kMaxEnvelopeBytes) + " bytes");
    }
    http::HttpOptions options;
    options.headers.set("Content-Type", "application/x-sentry-envelope");
    options.headers.set("X-Sentry-Auth", "Sentry sentry_version=7, sentry_key=" + dsn_.publicKey);
    engine::Task<http::HttpResponse> request = client_.post(
        "/api/" + dsn_.projectId + "/envelope/",
        http::BytesBody{.bytes = serializeEnvelope(envelope), .contentType = "application/x-sentry-envelope"},
        std::move(options));
    (void)co_await std::move(request);
  };
  const engine::JobOutcome<void> sent = co_await engine::settle(post);
  if (sent.failed()) {
    note("Failed to forward to Sentry: " + engine::describeException(sent.error()));
    co_return std::nullopt;
  }
  note("Forwarded envelope to Sentry");
  // The id is the envelope's own; nothing is read from the ingest's answer.
  co_return envelope.eventId;
}

}  // namespace velmora
