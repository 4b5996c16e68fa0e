/*
 * Serves an account's security endpoints on a fake service: two-factor set-up, backup codes,
 * passkeys, password and e-mail changes, the activity list and account deletion. Each handler
 * first lets the authorize hook decide and stops when it fails, leaving the reply to that hook.
 * Password, second factor, address and backup codes belong to the account and are reached through
 * the hooks, while half-finished steps, passkeys, activity and deletion live in one state object.
 * The handlers hold that object through a shared pointer, so it lives as long as they do. Two
 * flows need their calls in order: setup before verify-setup, and change-email before
 * confirm-email-change.
 */
#include "tests/support/dev_service/dev_account_security.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "tests/support/dev_service/dev_service_text.h"

namespace velmora::testing {

using dev_service::lower;
using dev_service::refuse;
using dev_service::sameBackupCode;
using dev_service::sameSecret;
using dev_service::textOf;

namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// UTC time in whole seconds, shifted by the offset; a negative offset gives a past time. The text
// is 20 characters long, so it fits the buffer with its terminator.
std::string isoNow(std::chrono::system_clock::duration offset = {}) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + offset);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Upper-case letters and digits, as backup codes and setup keys are written.
std::string randomText(std::size_t length, std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789") {
  std::string out;
  // The bound is exclusive, so indexes run from 0 to size - 1, each equally likely. The default
  // alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily misread.
  for (std::size_t i = 0; i < length; ++i)
    out += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
  return out;
}

// The code stays text so that leading zeros survive: "004217" keeps its six digits.
std::string randomDigits(std::size_t length) { return randomText(length, "0123456789"); }

struct SecurityState {
  DevSecurityHooks hooks;
  // Set from setup until a right code arrives; verify-setup refuses while it is empty.
  std::optional<std::string> pendingSecret;
  std::optional<std::string> pendingEmail;
  // Counts only while pendingEmail is set, since it is not cleared after use.
  std::string emailCode;
  json passkeys = json::array();
  json activity = json::array();
  // The status is "none" or "pending"; the deletion-status endpoint sends this object as it is.
  json deletion = {{"status", "none"}};

  void record(const std::string& kind) {
    // Inserted at the front, so the list reads newest first.
    activity.insert(activity.begin(),
                    json{{"event_type", kind}, {"status", "sent"}, {"created_at", isoNow()}});
  }

  std::vector<std::string> newBackupCodes() {
    std::vector<std::string> codes;
    for (int i = 0; i < 8; ++i) codes.push_back(randomText(8));
    // Replaces the account's whole list, so codes handed out earlier stop working, used or not.
    hooks.backupCodes() = codes;
    return codes;
  }

  // The password and either the authenticator's code or an unused backup code (which it uses up).
  bool proofHolds(const json& body) {
    // The json() default turns a missing password into null, which fails the string test, and a
    // value of another type fails it too instead of throwing.
    if (!body.is_object() || !body.value("password", json()).is_string()) return false;
    // Checked before the codes, so a wrong password never uses up a backup code.
    if (!hooks.passwordMatches(body["password"].get<std::string>())) return false;
    // The mere presence of totp_code decides the path: if it is wrong, the proof fails even when a
    // valid backup_code stands beside it.
    if (body.contains("totp_code")) {
      return body["totp_code"].is_string() &&
             sameSecret(body["totp_code"].get<std::string>(), hooks.authenticatorCode());
    }
    if (!body.value("backup_code", json()).is_string()) return false;
    // A reference to the account's own list, so the erase below really spends the code. With 8
    // codes, one successful proof leaves 7.
    std::vector<std::string>& codes = hooks.backupCodes();
    const std::string given = body["backup_code"].get<std::string>();
    const auto found = std::find_if(codes.begin(), codes.end(),
                                    [&](const std::string& c) { return sameBackupCode(given, c); });
    if (found == codes.end()) return false;
    codes.erase(found);
    return true;
  }
};

}  // namespace

void registerSecurityEndpoints(FakeService& service, const std::string& api, DevSecurityHooks hooks) {
  auto s = std::make_shared<SecurityState>();
  s->hooks = std::move(hooks);
  // Seeded before any request, so the passkey and activity lists have something to show from the
  // start.
  s->passkeys.push_back({{"credential_id", "demo-passkey"},
                         {"display_name", "Demo phone"},
                         {"created_at", isoNow(-std::chrono::hours(24 * 30))},
                         {"last_used_at", isoNow(-std::chrono::hours(26))}});
  s->record("new_device_signin");

  service.onGet(api + "/auth/mfa/status", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // The count is reported as 0 while two-factor is off, whatever the list still holds; turning
    // it off does not empty the list.
    reply.json({{"totp_enabled", s->hooks.secondFactor()},
                {"backup_codes_remaining", s->hooks.secondFactor() ? s->hooks.backupCodes().size() : 0}});
  });
  service.onPost(api + "/auth/mfa/totp/setup", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    if (s->hooks.secondFactor()) return refuse(reply, 409, "mfa_already_enabled", "Two-factor is already on");
    // A repeated setup replaces the earlier secret. The alphabet is that of base32, in which
    // authenticator keys are written; 32 characters carry 160 bits.
    s->pendingSecret = randomText(32, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    // The accepted code comes from the hook and is not computed from the secret above, so this
    // announced line is what the user types.
    s->hooks.announce("authenticator code: " + s->hooks.authenticatorCode());
    reply.json({{"secret", *s->pendingSecret},
                {"provisioning_uri", "otpauth://totp/Velmora:" + s->hooks.email() +
                                         "?secret=" + *s->pendingSecret + "&issuer=Velmora"}});
  });
  service.onPost(api + "/auth/mfa/totp/verify-setup", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    if (!s->pendingSecret) return refuse(reply, 400, "invalid_session", "Start the set-up first");
    // A wrong code keeps the pending secret, so the user can try again without a new setup.
    if (!sameSecret(textOf(request.json(), "totp_code").value_or(""), s->hooks.authenticatorCode()))
      return refuse(reply, 400, "mfa_invalid_code", "The code is not right");
    // Ends the set-up: a second verify-setup gets invalid_session.
    s->pendingSecret.reset();
    s->hooks.setSecondFactor(true);
    s->record("mfa_enabled");
    reply.json({{"backup_codes", s->newBackupCodes()}});
  });
  service.onDelete(api + "/auth/mfa/totp", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    if (!s->proofHolds(request.json()))
      return refuse(reply, 400, "invalid_credentials", "The proof is not right");
    s->hooks.setSecondFactor(false);
    s->record("mfa_disabled");
    reply.status(204);
  });
  service.onPost(api + "/auth/mfa/backup-codes/regenerate", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // A backup code given as proof is spent first, then the whole list is replaced anyway.
    if (!s->proofHolds(request.json()))
      return refuse(reply, 400, "invalid_credentials", "The proof is not right");
    reply.json({{"backup_codes", s->newBackupCodes()}});
  });

  service.onGet(api + "/auth/passkeys", [s](R request, FakeReply& reply) {
    if (s->hooks.authorize(request, reply)) reply.json({{"passkeys", s->passkeys}});
  });
  service.onDelete(api + "/auth/passkeys", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // An object without the id gives null, which equals no stored id and so ends in the 404 below.
    const json id = request.json().value("credential_id", json());
    const auto before = s->passkeys.size();
    s->passkeys.erase(std::remove_if(s->passkeys.begin(), s->passkeys.end(),
                                     [&](const json& p) { return p["credential_id"] == id; }),
                      s->passkeys.end());
    // An unchanged size means nothing matched, so no activity is recorded.
    if (s->passkeys.size() == before) return refuse(reply, 404, "not_found", "No such passkey");
    s->record("passkey_removed");
    reply.status(204);
  });
  service.onPost(api + "/auth/passkey/register/begin", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    reply.header("x-webauthn-session", randomText(16))
        .json({{"publicKey",
                {{"challenge", randomText(32)},
                 {"rp", {{"name", "Velmora"}}},
                 {"user", {{"name", s->hooks.email()}}},
                 {"authenticatorSelection", {{"userVerification", "preferred"}}}}}});
  });

  service.onPost(api + "/auth/change-password", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const json body = request.json();
    if (!s->hooks.passwordMatches(body.value("current_password", "")))
      return refuse(reply, 400, "invalid_credentials", "The current password is not right");
    const std::string next = body.value("new_password", "");
    // Counts bytes: 7 are refused, 8 pass. A missing new_password reads as empty and is refused
    // here too.
    if (next.size() < 8) return refuse(reply, 400, "weak_password", "Choose a longer password");
    s->hooks.setPassword(next);
    s->record("password_changed");
    reply.status(204);
  });
  service.onGet(api + "/auth/identities", [s](R request, FakeReply& reply) {
    if (s->hooks.authorize(request, reply)) reply.json({{"email_change_available", true}});
  });
  service.onPost(api + "/auth/change-email", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const json body = request.json();
    if (!s->hooks.passwordMatches(body.value("password", "")))
      return refuse(reply, 400, "invalid_credentials", "The password is not right");
    const std::string address = body.value("new_email", "");
    if (address.find('@') == std::string::npos) return refuse(reply, 400, "invalid_email", "Not an address");
    // The account keeps its old address until the code is confirmed. A further request overwrites
    // both address and code, so only the newest code counts.
    s->pendingEmail = address;
    s->emailCode = randomDigits(6);
    s->hooks.announce("e-mail change code for " + address + ": " + s->emailCode);
    reply.status(204);
  });
  service.onPost(api + "/auth/confirm-email-change", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // The pending address is tested first because the old code remains stored after a
    // confirmation.
    if (!s->pendingEmail || !sameSecret(textOf(request.json(), "code").value_or(""), s->emailCode))
      return refuse(reply, 400, "invalid_code", "The code is not right");
    // Must come before the reset, which destroys the address being read; the reset then makes the
    // code single-use.
    s->hooks.setEmail(*s->pendingEmail);
    s->pendingEmail.reset();
    s->record("email_address_changed_new");
    reply.json({{"reauthenticate", false}});
  });

  service.onGet(api + "/me/notifications/recent", [s](R request, FakeReply& reply) {
    if (s->hooks.authorize(request, reply)) reply.json({{"items", s->activity}});
  });

  service.onGet(api + "/auth/account/deletion-status", [s](R request, FakeReply& reply) {
    if (s->hooks.authorize(request, reply)) reply.json(s->deletion);
  });
  service.onDelete(api + "/auth/account", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // Scheduled 30 days (720 hours) ahead. Asking again while pending starts the 30 days anew.
    s->deletion = {{"status", "pending"},
                   {"scheduled_for", isoNow(std::chrono::hours(24 * 30))},
                   {"requested_at", isoNow()}};
    reply.json({{"status", "pending"}, {"scheduled_for", s->deletion["scheduled_for"]}});
  });
  service.onPost(api + "/auth/account/cancel-deletion", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // Cancelling sets the status back to "none", so a second cancel gets the 409.
    if (s->deletion.value("status", "") != "pending")
      return refuse(reply, 409, "no_pending_deletion", "Nothing is scheduled");
    s->deletion = {{"status", "none"}};
    reply.status(204);
  });
}

}  // namespace velmora::testing
