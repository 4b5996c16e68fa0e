#pragma once

// The demo account's side of onboarding on the development service:
//
//   freshDemoProfile    turns the seeded profile into a newcomer's: the service now asks for a newer terms of
//                       service (the consent gate shows, with "Updated" on that row) and the first-run
//                       question is open (the capability choice follows the gate)
//   serveDevReadiness   GET /me/workflows/readiness for the account: checked now on the service's clock,
//                       the meeting recorder, the assistant and calling ready, the receptionist and SMS
//                       waiting for a number (one slot, none chosen), 20 credits
//
//   DevAccount account(service, {.password = "x", .seedProfile = freshDemoProfile});
//   serveDevReadiness(service, DevAccount::kApiPrefix, account.userId());

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

// The terms of service version the fresh account is asked to accept.
inline constexpr const char* kDevNewTermsVersion = "2026-12-01";

void freshDemoProfile(nlohmann::json& profile);

// The readiness answer for `userId`, checked at `checkedAt` (ISO 8601).
nlohmann::json devReadiness(const std::string& userId, const std::string& checkedAt);

void serveDevReadiness(FakeService& service, const std::string& apiPrefix, std::string userId);

}  // namespace velmora::testing
