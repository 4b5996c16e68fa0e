#pragma once

// DualWriteTransport: the transport the reporting service installs in the reporting client. It delivers
// every envelope twice, at the same time: to the service's own endpoints through OpenSearchSentryTransport
// (which checks the capture identity and reshapes the items into the service's documents), and, exactly as
// the client built it, to the external error ingest named by the error-report DSN
// ("https://<public key>@<ingest host>[:port]/<path>/<project id>"), as
// POST <scheme>://<host>[:port]/api/<project id>/envelope/ with "X-Sentry-Auth". Neither side can make the
// other fail; send() gives the service side's event id, else the ingest's, else none.
//
//   std::shared_ptr<ReportingTransport> transport = DualWriteTransport::create(backend, Env::sentryDsn());
//   if (!transport) transport = backend;          // no usable DSN: the service alone
//
// A failed forward (connection, time-out, a status outside 2xx, an envelope past kMaxEnvelopeBytes) is one
// debug line on this machine ("Failed to forward to Sentry", under "DualWrite") and the envelope is lost for
// the ingest: no retry, no queue.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/apm/reporting_client.h"
#include "engine/http/http_client.h"

namespace velmora {

// The parts of an error-report DSN that address the ingest.
struct ReportingDsn {
  std::string ingestBaseUrl;  // scheme, "://", host and ":port" when the DSN names one; no path
  std::string publicKey;      // the user information
  std::string projectId;      // the last path segment

  // None for a text that does not parse as a URL, or lacks the key or the project id.
  static std::optional<ReportingDsn> parse(std::string_view dsn);
};

class DualWriteTransport final : public ReportingTransport {
 public:
  static constexpr std::chrono::seconds kTimeout{10};

  // None when the DSN is not usable: empty, not a URL, no key or no project, or plain http to another machine
  // (a set DSN that is not usable is said once in the log, without its value).
  static std::shared_ptr<DualWriteTransport> create(std::shared_ptr<ReportingTransport> primary,
                                                    std::string_view dsn);

  DualWriteTransport(std::shared_ptr<ReportingTransport> primary, ReportingDsn dsn);

  engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) override;

  const ReportingDsn& dsn() const { return dsn_; }

 private:
  engine::Task<std::optional<std::string>> forward(ReportingEnvelope envelope);

  std::shared_ptr<ReportingTransport> primary_;
  ReportingDsn dsn_;
  engine::http::HttpClient client_;
};

}  // namespace velmora
