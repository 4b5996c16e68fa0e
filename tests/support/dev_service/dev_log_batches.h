#pragma once

// The development service's end of the remote log: it takes the batches the app posts to
// "/api/v1/logs" and prints one line per batch, so that whoever runs the app against it
// (scripts/run --dev-service) sees the app's log arrive as they sign in, move about and sign out:
//
//   Log batch: 12 records (debug 9, info 2, warn 1, error 0) from user 7f3c... epoch 3, session 5d1e...
//
// A batch without a bearer token is answered 401, one that is no batch (not JSON, no "logs" list) 400, each
// with a line that says why; an accepted batch is answered 200. Nothing of the records themselves is printed.

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

void serveLogBatches(FakeService& service, std::function<void(const std::string&)> print);

// The line printed for an accepted batch (`batch` is its decoded body).
std::string describeLogBatch(const nlohmann::json& batch, const std::string& user, const std::string& epoch);

}  // namespace velmora::testing
