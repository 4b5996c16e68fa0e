#pragma once

// The dev service's telemetry endpoints: it takes what the client reports, as the cloud service would, and
// says in one line per batch what arrived, so a run against it shows the app's telemetry as it happens:
//   POST /api/v1/apm/traces           "Telemetry: trace batch of 2 spans: /settings (navigation), ..."
//   POST /api/v1/apm/metrics          "Telemetry: metric http.client.request.duration GET /me 200 12 ms"
//   POST /api/v1/apm/errors           "Telemetry: error report crash: <exception type>"
//   POST /api/<project>/envelope/     "Telemetry: error-report envelope <event id> with items event"
// The last is the external ingest's address: a dev build whose VELMORA_SENTRY_DSN is
// http://<key>@127.0.0.1:<port>/<project> (scripts/run --dev-service sets it) forwards its envelopes here.
// Nothing is kept; an envelope or document that cannot be read is answered 400 and said so in its line.

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

void serveDevTelemetry(FakeService& service, std::function<void(const std::string&)> announce);

// The one line that describes an envelope body (exposed for the dev service's test).
std::string describeEnvelope(const std::string& body);

}  // namespace velmora::testing
