#pragma once

// The demo account's side of onboarding on the development service:
//
//   freshDemoProfile    turns the seeded profile into a newcomer's: the service now asks for a newer terms of
//                       service (the consent gate shows, with "Updated" on that row) and the first-run
//                       question is open (the capability choice follows the gate)
//   DevConsentRenewal   publishes a newer privacy policy while the app runs (two minutes after the service
//                       starts): the accepted one is outdated from then, and the app asks for it again at its
//                       next look at the consents (a return to the foreground 15 minutes after the last)
//   serveDevReadiness   GET /me/workflows/readiness for the account: checked now on the service's clock,
//                       the meeting recorder, the assistant and calling ready, the receptionist and SMS
//                       waiting for a number (one slot, none chosen), 20 credits
//
//   DevAccount account(service, {.password = "x", .seedProfile = freshDemoProfile});
//   serveDevReadiness(service, DevAccount::kApiPrefix, account.userId());
//   DevConsentRenewal renewal(account);

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/async/clock.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

// The terms of service version the fresh account is asked to accept.
inline constexpr const char* kDevNewTermsVersion = "2026-12-01";

void freshDemoProfile(nlohmann::json& profile);

// The privacy policy version the service publishes while the app runs, and how long after the start: long
// enough to be signed in and at work, so that the renewal reaches an app that is already past the gate.
inline constexpr const char* kDevRenewedPrivacyVersion = "2027-01-04";
inline constexpr std::chrono::minutes kDevConsentRenewalDelay{2};

// Publishes kDevRenewedPrivacyVersion as the account's current privacy policy once `delay` has passed on the
// engine clock, and says so on `announce` (when given). Destroying it before then cancels the renewal; the
// account must outlive it.
class DevConsentRenewal {
 public:
  explicit DevConsentRenewal(DevAccount& account, engine::Clock::Duration delay = kDevConsentRenewalDelay,
                             std::function<void(const std::string&)> announce = {});
  ~DevConsentRenewal();
  DevConsentRenewal(const DevConsentRenewal&) = delete;
  DevConsentRenewal& operator=(const DevConsentRenewal&) = delete;

  bool published() const { return published_; }

 private:
  engine::Clock& clock_;
  engine::Clock::TimerId timer_ = 0;
  bool published_ = false;
};

// The readiness answer for `userId`, checked at `checkedAt` (ISO 8601).
nlohmann::json devReadiness(const std::string& userId, const std::string& checkedAt);

void serveDevReadiness(FakeService& service, const std::string& apiPrefix, std::string userId);

}  // namespace velmora::testing
