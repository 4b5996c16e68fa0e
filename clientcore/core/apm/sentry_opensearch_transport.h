#pragma once

// OpenSearchSentryTransport: delivers the reporting client's envelopes to the service's own telemetry
// endpoints. It does not forward envelopes: it decodes their "event" and "transaction" items, checks that
// each was captured for the session that is still signed in (the capture tags stamped by the reporting
// service's hooks, against TelemetryAuthBoundary), and posts them as the service's own documents:
//   - an error event becomes one flat error document, posted to "<api base>/apm/errors";
//   - a transaction becomes its own span and those of its children, posted as {"spans": [...]} to
//     "<api base>/apm/traces".
// Each post carries the bearer token of the stored session and the capture identity the item was captured
// under (boundTelemetryHeaders); the identity is checked again after every wait before a request (loading
// the credential, building the document), so a sign-out or sign-in meanwhile stops the item. Items captured
// while nobody was signed in carry no capture tags and never reach the service.
//
// send() never fails: a payload that does not decode ends the envelope ("Failed to send"), a failed post is
// dropped ("Failed to send error", "Failed to send transaction \"<name>\""), each a debug line on this
// machine only under "SentryTransport", so that telemetry never feeds itself. No retry, no persistence.
//
//   auto backend = std::make_shared<OpenSearchSentryTransport>(OpenSearchSentryTransport::Setup{
//       .baseUrl = apiBaseUrl, .deviceId = [] { return APMService::instance().deviceId(); },
//       .accessToken = [session] { return session->accessToken(); }});

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/apm/reporting_client.h"
#include "clientcore/core/apm/telemetry_auth.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class OpenSearchSentryTransport final : public ReportingTransport {
 public:
  static constexpr std::chrono::seconds kTimeout{10};
  using TextProvider = std::function<std::optional<std::string>()>;

  struct Setup {
    // The REST base (origin and "/api/v1"), taken once.
    std::string baseUrl;
    // Asked at each send: the device id and the telemetry session id of the process.
    TextProvider deviceId;
    TextProvider sessionId;
    // The stored access token; without it nothing is sent.
    StoredAccessToken accessToken;
  };

  explicit OpenSearchSentryTransport(Setup setup);

  engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) override;

  // The documents, built from a decoded payload (exposed so their columns can be checked one by one).
  ReportJson errorDocument(const ReportJson& event) const;
  ReportJson spanDocuments(const ReportJson& transaction) const;

  // The parts of the documents.
  static std::string eventType(const ReportJson& event);
  static std::optional<std::string> eventMessage(const ReportJson& event);
  static std::optional<std::string> eventStacktrace(const ReportJson& event);
  static std::string spanKind(std::string_view op);
  static std::string transactionStatus(const ReportJson& transaction);
  // Seconds since the Unix epoch: a number as it is, an ISO-8601 text to whole milliseconds, a numeric
  // text; none otherwise.
  static std::optional<double> parseTimestamp(const ReportJson& value);

 private:
  engine::Task<void> sendItem(ReportJson payload, TelemetryAuth auth, TelemetryAuthSnapshot snapshot);
  engine::Task<void> sendTransaction(const ReportJson& payload, const TelemetryAuth& auth,
                                     const TelemetryAuthSnapshot& snapshot);
  engine::Task<void> post(std::string path, ReportJson document, const TelemetryAuth& auth,
                          const TelemetryAuthSnapshot& snapshot);

  Setup setup_;
  engine::http::HttpClient client_;
};

}  // namespace velmora
