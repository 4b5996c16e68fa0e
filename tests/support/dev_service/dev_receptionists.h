#pragma once

// The demo account's AI receptionists as the service would keep them: two receptionists (one answering calls
// on a demo number, one still without a number), templates of three categories, and callers who asked not to
// be recorded. The receptionists change as the app edits, switches, deletes and regenerates their webhook
// secrets; switching on is quoted against the demo wallet's credits.

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_receptionists {

// "/me/inbound-agents" (list, one, by number, update, enabled, activation quote, delete, webhook secret),
// "/me/inbound-agent-templates" (list, clone) and "/me/recording-optouts" (list, delete) under `api`, each
// answered once `authorize` lets the request through.
void registerReceptionistEndpoints(FakeService& service, const std::string& api,
                                   std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

}  // namespace velmora::testing::dev_receptionists
