#pragma once

// DevAccount: one demo account served by a FakeService, so that the real program can be run and clicked
// through without the cloud service (velmora-dev-service, scripts/run --dev-service). It answers the
// endpoints the app calls so far under "/api/v1", with consistent data that the requests change in memory:
//
//   sign-in road     POST /auth/signin, /auth/mfa/verify, /auth/mfa/verify-backup,
//                    /auth/verify-device-challenge, /auth/resend-device-challenge, /auth/refresh,
//                    /auth/logout; /auth/signup, /auth/verify-email, /auth/resend-verification,
//                    /auth/forgot-password, /auth/reset-password (dev_account_sign_in.h)
//   account          GET and POST /me/profile (consents current, the first-run question answered)
//   numbers          GET /me/numbers, /me/ai-numbers, /me/numbers/countries
//   plans            GET /me/plans
//   contacts         GET /me/contacts (paged; the changes since a time with "updated_since")
//   live events      GET /me/events/stream (see below), GET /me/notification-delivery (the delivery gate)
//   devices          GET /me/devices, POST /me/devices/check-space, DELETE /me/devices/:id,
//                    PATCH /me/devices/:id/notifications, PUT /me/device, PUT /me/device/tokens
//   security         two-factor, passkeys, password and e-mail changes, activity, deletion
//                    (dev_account_security.h)
//   calls            /me/webrtc/..., /call/record...: placed calls answered by a loopback peer that plays a
//                    tone and hangs up after 20 s, and one demo ring after sign-in (dev_calls.h)
//
// The account signs in with its e-mail and password alone. A second factor and a check of unknown devices
// can be switched on; their codes go to `announce`, as the service would text or e-mail them. Tokens are
// random per session, access tokens expire after `accessTokenLifetime` on the engine clock, refresh tokens
// are single-use, five wrong passwords lock the account for five minutes, and a sign-in beyond the plan's
// device limit gets a session that may only manage devices. Every signed-in answer carries the account's
// "x-token-version". Nothing is stored on disk.
//
// The event stream opens with "connected", then sends a ":" comment and a "heartbeat" event every
// kHeartbeatInterval and, every kLiveEventInterval, the account's next happening (a new conversation, a
// text message, a new contact with the contact list's next version, a calendar event, a finished call
// task), each once per account, with ids that a reconnection resumes after. The gate allows this desktop's
// notifications unless its notifications are muted and previews the text messages the stream announced.
// All timers run on the engine clock.
//
//   FakeService service;
//   DevAccount account(service, {.password = "correct horse"});
//   // the app at service.baseUrl() + "/api/v1" signs in as account.settings().email
//
// The handlers share the account's state, so they stay safe to call after the DevAccount is gone (they then
// answer from the state as it was left).

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevAccountSettings {
  std::string email = "demo@velmora.test";
  // Chosen by whoever runs the account (the program makes one up at start); never empty.
  std::string password;
  std::string name = "Demo User";
  // Sign-in asks for an authenticator code (or a backup code) after the password.
  bool requireSecondFactor = false;
  // A device the account has not signed in on yet must confirm a code sent by e-mail.
  bool requireDeviceCheck = false;
  std::chrono::seconds accessTokenLifetime{std::chrono::hours(1)};
  // Where the codes the service would send go (one line each); nothing when empty.
  std::function<void(const std::string&)> announce;
  // Changes the seeded profile before the account serves it (a fresh account for the first run).
  std::function<void(nlohmann::json& profile)> seedProfile;
  // The running call task calls its recipients, one every DevJobs::kStep, once the event stream opens (off
  // for a test that counts the stream's other events).
  bool callingJobRuns = true;
  // How long after the event stream first opens the demo caller rings (DevCalls::kRingDelay when not given).
  std::optional<std::chrono::milliseconds> demoRingDelay;
};

class DevCalls;

class DevAccount {
 public:
  static constexpr const char* kApiPrefix = "/api/v1";
  static constexpr int kDeviceLimit = 3;
  static constexpr int kLockAfterFailures = 5;
  static constexpr std::chrono::seconds kLockTime{300};
  static constexpr std::chrono::seconds kHeartbeatInterval{20};
  static constexpr std::chrono::seconds kLiveEventInterval{15};

  // Registers the account's handlers on `service`. Throws std::invalid_argument for an empty password.
  DevAccount(FakeService& service, DevAccountSettings settings);
  ~DevAccount();
  DevAccount(const DevAccount&) = delete;
  DevAccount& operator=(const DevAccount&) = delete;

  const DevAccountSettings& settings() const;
  const std::string& userId() const;
  // The code the account's authenticator shows now, and the unused backup codes.
  std::string secondFactorCode() const;
  std::vector<std::string> backupCodes() const;
  // The code of the newest device check, until it is used.
  std::optional<std::string> deviceCode() const;
  // The account's softphone calls (their media peer and what it heard).
  DevCalls& calls();
  // Merges fields into the profile the account serves (what an upload changes on the service's side).
  void patchProfile(const nlohmann::json& fields);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora::testing
