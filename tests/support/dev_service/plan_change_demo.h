#pragma once

// The demo account's plan changes: the change options of a group (Business now; Free, a cancellation, or Pro
// yearly at renewal), a priced preview, a confirmation that opens a change attempt, and the attempt, which
// reads pending on its first poll and applied from the second on, so the app's poll passes through pending to
// done.
//
//   GET  /me/subscription/:group/change-options
//   POST /me/subscription/:group/change/preview   {"target", "mode"}
//   POST /me/subscription/:group/change           {"quote_id"}
//   GET  /me/subscription/:group/change/:attempt

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct PlanChangeDemoHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // A line for the person running the service.
  std::function<void(const std::string&)> announce;
  // The answer to a confirmed change of a target ({"plan_id", "cadence"}) when it is not the followed
  // attempt; an answer with an "attempt_id" is followed like the demo's own.
  std::function<std::optional<nlohmann::json>(const nlohmann::json& target, const RecordedRequest&)> answer =
      nullptr;
};

void registerPlanChangeDemo(FakeService& service, const std::string& api, PlanChangeDemoHooks hooks);

}  // namespace velmora::testing
