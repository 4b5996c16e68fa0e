#pragma once

// The demo account's phone numbers as the service would keep them: caller-id numbers in each verification
// state (verified for caller ID, not verified, a code pending, a number whose own check is pending) and
// rented numbers in each retention state (a release to schedule, a scheduled release that can be kept,
// reserved, restoring, waiting for activation, being released), and AI numbers of both types in two
// countries. Adding a number and verifying one for caller ID text a code, which the log shows; scheduling
// a release, checking it and restoring a retained number answer as the release service does.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_numbers {

// The answer of GET "/me/numbers".
nlohmann::json registeredNumbers(const dev_seed::Identity& who);
// The answer of GET "/me/ai-numbers".
nlohmann::json aiNumbers();

struct DevNumbersHooks {
  // Lets the request through, or answers it (401) and returns false.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // The account's numbers, changed in place.
  std::function<nlohmann::json&()> numbers;
  // A line for the developer's log (the texted codes).
  std::function<void(const std::string&)> announce;
};

// The number operations under `api`: add and verify (POST "/me/numbers/verify", "/me/numbers/add",
// "/me/numbers/verify-outbound", "/me/numbers/verify-outbound-complete"), DELETE "/me/numbers/:number",
// the release schedule and status of a rented number ("/me/numbers/:phone/release-schedule",
// "/me/numbers/:phone/releases") and POST "/me/numbers/:purchase/restore".
void registerNumberEndpoints(FakeService& service, const std::string& api, DevNumbersHooks hooks);

}  // namespace velmora::testing::dev_numbers
