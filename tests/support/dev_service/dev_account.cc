/*
 * Plays one account of the service in memory, answering a FakeService's requests from a single
 * shared State. A sign-in passes the password, then the second factor and the device check where
 * the settings ask for them, and ends in issueSession(), whose access token authorize() looks up
 * for the later requests. Live events take another path: openStream() adds a listener, one timer
 * sends heartbeats, another plays the script, and sendLive() carries what calls, jobs and the
 * phone send. The constructor seeds the state before it registers the handlers that share it, and
 * the destructor ends the streams.
 */
#include "tests/support/dev_service/dev_account.h"

#include <glib.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "tests/support/dev_service/dev_account_security.h"
#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/dev_service/dev_account_sign_in.h"
#include "tests/support/dev_service/dev_actions.h"
#include "tests/support/dev_service/dev_billing.h"
#include "tests/support/dev_service/dev_calendar.h"
#include "tests/support/dev_service/dev_calls.h"
#include "tests/support/dev_service/dev_chat.h"
#include "tests/support/dev_service/dev_conversations.h"
#include "tests/support/dev_service/dev_integrations.h"
#include "tests/support/dev_service/dev_job_templates.h"
#include "tests/support/dev_service/dev_jobs.h"
#include "tests/support/dev_service/dev_number_orders.h"
#include "tests/support/dev_service/dev_numbers.h"
#include "tests/support/dev_service/dev_phone.h"
#include "tests/support/dev_service/dev_pictures.h"
#include "tests/support/dev_service/dev_plan_change.h"
#include "tests/support/dev_service/dev_plans.h"
#include "tests/support/dev_service/dev_profile.h"
#include "tests/support/dev_service/dev_receptionists.h"
#include "tests/support/dev_service/dev_service_text.h"
#include "tests/support/dev_service/plan_change_demo.h"
#include "tests/support/dev_service/stripe_checkout_demo.h"

namespace velmora::testing {

using dev_service::lower;
using dev_service::refuse;
using dev_service::sameBackupCode;
using dev_service::sameSecret;
using dev_service::textOf;

namespace {

using Clock = engine::Clock;

// A random token of `bytes` bytes, hex-encoded.
std::string randomToken(std::size_t bytes = 24) {
  // The hex buffer holds two digits a byte plus one place for the terminating zero that
  // sodium_bin2hex writes; pop_back() then takes that zero off the string. The default 24 bytes
  // become 48 digits.
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

// Six digits, as the service texts and e-mails them.
std::string randomCode() {
  // The number is below 1000000 and so has at most six digits, which keeps 6 - code.size() from
  // wrapping below zero. A draw of 42 gives "42" and four zeros in front: "000042".
  std::string code = std::to_string(randombytes_uniform(1000000));
  return std::string(6 - code.size(), '0') + code;
}

// A version-4 UUID in its text form.
std::string randomUuid() {
  // GLib hands over a string the caller must free with g_free, so the text is copied into a
  // std::string first.
  gchar* text = g_uuid_string_random();
  std::string uuid(text);
  g_free(text);
  return uuid;
}

// The current time in UTC as ISO 8601 text with its zone, which instantOf() can read back.
// listContacts() depends on that for the times happen() writes into new contacts.
std::string nowIso() {
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format_iso8601(now);
  std::string iso(text);
  g_free(text);
  g_date_time_unref(now);
  return iso;
}

// "d***@velmora.test"
std::string emailHint(const std::string& email) {
  // Without an "@", or with nothing before it, there is no first letter to show, so the whole
  // address is masked.
  const std::size_t at = email.find('@');
  if (at == std::string::npos || at == 0) return "***";
  return email.substr(0, 1) + "***" + email.substr(at);
}

// A whole number of decimal digits (no sign, no blanks), below a million.
std::optional<std::size_t> countOf(std::string_view text) {
  // The length is checked before the loop, so the value stays at or below 999999 and cannot
  // overflow. "250" builds up as 2, 25, 250; "+5", "" and "1000000" give nothing.
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

// Microseconds since the epoch of an ISO 8601 time with a zone; nothing for anything else.
std::optional<std::int64_t> instantOf(const std::string& text) {
  // With no default zone passed, GLib refuses a text that names none, so two results can be
  // compared whatever zones they were written in. The microsecond part is the fraction within the
  // second, added to the whole seconds: 2.5 s after the epoch is 2 * 1000000 + 500000.
  GDateTime* parsed = g_date_time_new_from_iso8601(text.c_str(), nullptr);
  if (!parsed) return std::nullopt;
  const std::int64_t micros = g_date_time_to_unix(parsed) * 1000000 + g_date_time_get_microsecond(parsed);
  g_date_time_unref(parsed);
  return micros;
}

}  // namespace

// Held by shared_ptr from the DevAccount and from the handlers it registers, so a handler may
// still run against it after the DevAccount is gone. Nothing here locks: the methods expect to be
// called one at a time.
struct DevAccount::State {
  // An inactive device stays listed but its sessions may only manage devices. `lastLogin` is empty
  // until a sign-in, since a refresh does not set it.
  struct Device {
    std::string id;
    std::string platform;
    std::string name;
    bool active = true;
    bool muted = false;
    std::string lastLogin;
    std::optional<std::string> appLocale;
    std::optional<std::string> systemLocale;
  };
  // `expires` limits the access token alone; the refresh token has no end time and lives in
  // `refreshTokens` until it is used or revoked.
  struct Session {
    std::string deviceId;
    std::string refreshToken;
    Clock::TimePoint expires;
  };
  // A sign-in that waits for its next step, remembered with the device it was started for. `code`
  // stays empty for a second-factor challenge, which is checked against the account's
  // authenticator or backup codes instead.
  struct Challenge {
    std::string deviceId;
    std::string platform;
    std::string code;
  };

  // The order matters: libsodium must be started before randomCode() and randomToken() draw from
  // it, and `who` needs the user id before the profile, numbers, contacts and script can be seeded
  // from it.
  explicit State(DevAccountSettings given) : settings(std::move(given)) {
    // A negative result means failure; sodium_init() returns 1 when it has been started before, so
    // a second account in the same process passes.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    userId = randomUuid();
    who = dev_seed::Identity{userId, settings.email, settings.name, nowIso()};
    profile = dev_seed::profile(who);
    // The settings' hook runs after the standard seed and so can change or replace any of its
    // fields.
    if (settings.seedProfile) settings.seedProfile(profile);
    numbers = dev_numbers::registeredNumbers(who);
    contacts = dev_seed::contacts(who);
    // The version starts at the number of seeded contacts, as if each had been added one by one,
    // and happen() raises it by one for each contact it adds.
    contactsVersion = static_cast<std::int64_t>(contacts.size());
    contactsUpdated = who.createdAt;
    authenticatorCode = randomCode();
    // Four bytes each, so a backup code has eight hex digits.
    for (int i = 0; i < 4; ++i) backupCodes.push_back(randomToken(4));
    devices.push_back(Device{randomUuid(), "android", "Pixel 8", true, false, who.createdAt, "en", "en-US"});
    // The order in which the events are added is the order in which happen() sends them, one a
    // tick. The action items come last; their id prefix, the first eight characters of the user
    // id, must match the one given to registerActionEndpoints().
    script = dev_seed::liveEvents(who);
    script.push_back(dev_conversations::voicemailReceived());
    script.push_back(dev_billing::subscriptionUpdated());
    script.push_back(dev_plan_change::doubleBillingWarning());
    for (dev_seed::LiveEvent& item : dev_actions::liveItemEvents(userId.substr(0, 8), std::time(nullptr)))
      script.push_back(std::move(item));
  }

  // `announce` is optional, so callers may report a line without checking for it.
  void say(const std::string& line) const {
    if (settings.announce) settings.announce(line);
  }

  // The pointer leads into the `devices` vector, so adding or removing a device makes it invalid.
  // Look the device up again after such a change, as issueSession() does after its push_back.
  Device* device(const std::string& id) {
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.id == id; });
    return found == devices.end() ? nullptr : &*found;
  }

  // Counts devices, not sessions: a device with several open sessions takes one place of the
  // limit.
  int activeCount() const {
    return static_cast<int>(
        std::count_if(devices.begin(), devices.end(), [](const Device& d) { return d.active; }));
  }

  // A new session of `deviceId`: the device is added when it is new, and it is active (a full session) while
  // the plan's device limit allows; otherwise the session may only manage devices.
  nlohmann::json issueSession(const std::string& deviceId, const std::string& platform, bool signIn) {
    Device* known = device(deviceId);
    if (!known) {
      Device added;
      added.id = deviceId;
      added.platform = platform;
      added.name = platform == "linux" ? "Linux desktop" : "";
      // The device is added as inactive so that the check below decides for new and known devices
      // alike, and so that activeCount() does not count it against itself.
      added.active = false;
      devices.push_back(std::move(added));
      known = &devices.back();
    }
    // A known device that was over the limit becomes active here as soon as there is room. With
    // the limit reached, a further desktop gets "device_mgmt_only"; once it removes another active
    // device, its next refresh comes through this line and gets "full". An active device is never
    // set back.
    if (!known->active && activeCount() < kDeviceLimit) known->active = true;
    if (signIn) known->lastLogin = nowIso();
    const std::string access = randomToken();
    const std::string refresh = randomToken();
    // Earlier sessions of the device stay valid until they expire. The end time is taken from the
    // same replaceable clock that authorize() reads, so the two agree on the time.
    sessions[access] = Session{deviceId, refresh, Clock::current().now() + settings.accessTokenLifetime};
    refreshTokens[refresh] = deviceId;
    // "scope" only tells the client where it stands at this moment. authorize() looks at the
    // device's `active` flag on each request, so an older access token gains full rights too when
    // its device becomes active.
    return {{"access_token", access},
            {"refresh_token", refresh},
            {"token_type", "Bearer"},
            {"expires_in", settings.accessTokenLifetime.count()},
            {"user_id", userId},
            {"scope", known->active ? "full" : "device_mgmt_only"},
            {"device_limit", kDeviceLimit},
            {"token_version", tokenVersion}};
  }

  // Both maps must be cleared: a refresh token left behind would let the device come back, since
  // issueSession() adds a device it does not know. Pointers to the sessions erased here are
  // invalid afterwards.
  void revokeDevice(const std::string& deviceId) {
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.deviceId == deviceId; });
    std::erase_if(refreshTokens, [&](const auto& entry) { return entry.second == deviceId; });
  }

  // The session of the request's bearer token; otherwise the refusal is in `reply` and the result is null.
  // Without `devicesOnly`, a session that may only manage devices is refused too.
  const Session* authorize(const RecordedRequest& request, FakeReply& reply, bool devicesOnly = false) {
    const std::optional<std::string> header = request.headers.get("Authorization");
    static constexpr std::string_view kBearer = "Bearer ";
    if (!header || !header->starts_with(kBearer)) {
      refuse(reply, 401, "invalid_token", "Sign in to continue");
      return nullptr;
    }
    // Looks up what follows "Bearer " exactly as sent, so stray blanks or another case in the
    // token make it unknown.
    const auto found = sessions.find(header->substr(kBearer.size()));
    if (found == sessions.end()) {
      refuse(reply, 401, "invalid_token", "The access token is not valid");
      return nullptr;
    }
    // A token is refused from the very moment of its end time. Its session is dropped, but the
    // refresh token is left, so the client can answer "token_expired" by asking for a new pair.
    if (Clock::current().now() >= found->second.expires) {
      sessions.erase(found);
      refuse(reply, 401, "token_expired", "The access token has expired");
      return nullptr;
    }
    // The scope check needs the device's present state, not the one at sign-in. A session whose
    // device is no longer listed is treated like one over the limit.
    const Device* owner = device(found->second.deviceId);
    if (!devicesOnly && (!owner || !owner->active)) {
      refuse(reply, 403, "device_limit_exceeded", "Remove a device to use Velmora on this one");
      return nullptr;
    }
    reply.header("x-token-version", std::to_string(tokenVersion));
    // Points into the `sessions` map. Adding or erasing other sessions leaves it valid; erasing
    // this one does not, so a handler must finish with it before that.
    return &found->second;
  }

  // --- Sign-in road -----------------------------------------------------------------------------------

  void signIn(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const std::optional<std::string> email = textOf(body, "email");
    const std::optional<std::string> password = textOf(body, "password");
    const std::optional<std::string> deviceId = textOf(body, "device_id");
    if (!email || !password || !deviceId || deviceId->empty()) {
      refuse(reply, 400, "invalid_request", "email, password and device_id are required");
      return;
    }
    const Clock::TimePoint now = Clock::current().now();
    // The lock is tested before the credentials, so during the lock even the right password is
    // refused, and attempts made meanwhile are not counted.
    if (lockedUntil && now < *lockedUntil) {
      answerLocked(reply, *lockedUntil - now);
      return;
    }
    // A wrong address and a wrong password get the same answer and count towards the same lock, so
    // the reply does not tell which was wrong. The address is compared without regard to case.
    if (lower(*email) != lower(settings.email) || !sameSecret(*password, settings.password)) {
      // Counts before it compares, so the attempt that reaches kLockAfterFailures is itself
      // answered with the lock. The counter returns to zero at that point, which gives a full new
      // set of attempts once the lock has run out.
      if (++failures >= kLockAfterFailures) {
        failures = 0;
        lockedUntil = now + kLockTime;
        answerLocked(reply, kLockTime);
        return;
      }
      refuse(reply, 401, "invalid_credentials", "Invalid email or password");
      return;
    }
    // The right password ends the run of failures at once, even if the second factor or the device
    // check is still to come.
    failures = 0;
    lockedUntil.reset();
    const std::string platform = textOf(body, "platform").value_or("linux");
    if (settings.requireSecondFactor) {
      const std::string token = randomToken();
      // The device and platform are stored because the sign-in goes on from the challenge alone:
      // verifySecondFactor() takes them from here and not from its own request.
      secondFactorChallenges[token] = Challenge{*deviceId, platform, {}};
      reply.json({{"code", "mfa_required"},
                  {"error", "Enter your two-factor code"},
                  {"challenge_token", token},
                  {"mfa_type", "totp"},
                  {"has_passkey", false}},
                 401);
      return;
    }
    checkDeviceThenSignIn(*deviceId, platform, reply);
  }

  void answerLocked(FakeReply& reply, Clock::Duration left) {
    // Rounds up, so a client that waits as long as told does not come back too early: 1500 ms left
    // is answered as 2 seconds. The lower bound of 1 keeps "retry_after" from being zero.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    reply.json({{"code", "account_locked"},
                {"error", "Too many failed sign-in attempts"},
                {"retry_after", std::max<std::int64_t>(1, seconds)}},
               429);
  }

  // The last step of every sign-in: a device the account does not know confirms an e-mailed code first.
  void checkDeviceThenSignIn(const std::string& deviceId, const std::string& platform, FakeReply& reply) {
    // A listed device passes even when it is inactive; what counts is that the account has seen
    // it. The new device is not added here but in issueSession(), after the code has been
    // confirmed, so an abandoned check leaves no entry in the list.
    if (settings.requireDeviceCheck && !device(deviceId)) {
      const std::string token = randomToken();
      deviceChallenges[token] = Challenge{deviceId, platform, randomCode()};
      // Holds the newest code alone, for tests that read it through deviceCode(). Starting a
      // second check replaces it, though the first challenge can still be completed with its own
      // code.
      latestDeviceCode = deviceChallenges[token].code;
      say("Device check code for " + settings.email + ": " + *latestDeviceCode);
      reply.json({{"code", "device_challenge_required"},
                  {"error", "Confirm this device with the code we sent by e-mail"},
                  {"challenge_token", token},
                  {"challenge_type", "email"},
                  {"user_id", userId},
                  {"email_hint", emailHint(settings.email)},
                  {"device_limit", kDeviceLimit},
                  {"active_count", activeCount()}},
                 403);
      // No session exists yet. The client must go on with verifyDevice(), or with
      // resendDeviceCode() for another code.
      return;
    }
    reply.json(issueSession(deviceId, platform, true));
  }

  // One path for both kinds of code; `backup` picks the field that is read and the list it is
  // checked against. A wrong code leaves the challenge in place, so the client may try again with
  // the same token.
  void verifySecondFactor(const RecordedRequest& request, FakeReply& reply, bool backup) {
    const nlohmann::json body = request.json();
    const auto found = secondFactorChallenges.find(textOf(body, "challenge_token").value_or(""));
    if (found == secondFactorChallenges.end()) {
      refuse(reply, 401, "mfa_challenge_expired", "This sign-in attempt expired");
      return;
    }
    const std::string code = textOf(body, backup ? "backup_code" : "totp_code").value_or("");
    if (backup) {
      const auto used = std::find_if(backupCodes.begin(), backupCodes.end(),
                                     [&](const std::string& c) { return sameBackupCode(code, c); });
      if (used == backupCodes.end()) {
        refuse(reply, 401, "mfa_invalid_backup_code", "That backup code is not valid");
        return;
      }
      // A backup code works once. It is used up here even if the device check that follows is
      // never completed.
      backupCodes.erase(used);
    } else if (!sameSecret(code, authenticatorCode)) {
      refuse(reply, 401, "mfa_invalid_code", "That code is not right");
      return;
    }
    // Copied because erasing the entry destroys what `found` points to. The challenge is removed
    // before the sign-in goes on, so its token cannot start a second one.
    const Challenge challenge = found->second;
    secondFactorChallenges.erase(found);
    checkDeviceThenSignIn(challenge.deviceId, challenge.platform, reply);
  }

  void verifyDevice(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const auto found = deviceChallenges.find(textOf(body, "challenge_token").value_or(""));
    // The token must come back with the same user and device it was given for. A field that is
    // missing compares unequal to any string, so it is refused in the same way, with nothing said
    // about which part failed.
    if (found == deviceChallenges.end() || textOf(body, "user_id") != userId ||
        textOf(body, "device_id") != found->second.deviceId) {
      refuse(reply, 401, "invalid_challenge_token", "This sign-in attempt expired");
      return;
    }
    if (!sameSecret(textOf(body, "code").value_or(""), found->second.code)) {
      refuse(reply, 401, "invalid_code", "That code is not right");
      return;
    }
    // A copy again, since the challenge is erased before its device and platform are used.
    const Challenge challenge = found->second;
    deviceChallenges.erase(found);
    // Clears the code shown to tests only if it is this challenge's own; the code of a check
    // started later stays readable.
    if (latestDeviceCode == challenge.code) latestDeviceCode.reset();
    reply.json(issueSession(challenge.deviceId, challenge.platform, true));
  }

  void resendDeviceCode(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const auto found = deviceChallenges.find(textOf(body, "challenge_token").value_or(""));
    if (found == deviceChallenges.end() || textOf(body, "user_id") != userId) {
      refuse(reply, 401, "invalid_challenge_token", "This sign-in attempt expired");
      return;
    }
    // The renewed challenge keeps the device and platform but gets a new code under a new token.
    // The old token stops working at once, so the client has to continue with the one in this
    // answer.
    Challenge renewed = found->second;
    renewed.code = randomCode();
    deviceChallenges.erase(found);
    const std::string token = randomToken();
    deviceChallenges[token] = renewed;
    latestDeviceCode = renewed.code;
    say("Device check code for " + settings.email + ": " + renewed.code);
    reply.json({{"challenge_token", token}, {"email_hint", emailHint(settings.email)}});
  }

  void refresh(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const auto found = refreshTokens.find(textOf(body, "refresh_token").value_or(""));
    // The refresh token is bound to its device: sent with another device id, or with none, it is
    // refused and stays usable for its owner.
    if (found == refreshTokens.end() || textOf(body, "user_id") != userId ||
        textOf(body, "device_id") != found->second) {
      refuse(reply, 401, "invalid_token", "The refresh token is not valid");
      return;
    }
    // Copied before the erase, which destroys the string that `found` points to.
    const std::string deviceId = found->second;
    refreshTokens.erase(found);  // single use: the answer carries the next one
    const Device* owner = device(deviceId);
    // Passing false leaves "last_login" as it was, since a refresh is not a sign-in. This call is
    // also where a device waiting over the limit can become active. The earlier access token is
    // not withdrawn and runs to its own end.
    reply.json(issueSession(deviceId, owner ? owner->platform : "linux", false));
  }

  void signOut(const RecordedRequest& request, FakeReply& reply) {
    // Devices-only sessions are admitted, so that a desktop over the limit can still sign out.
    const Session* session = authorize(request, reply, true);
    if (!session) return;
    refreshTokens.erase(session->refreshToken);
    // The client may hold a refresh token other than the one issued with this access token, for
    // example after a refresh. It is dropped too, but only if it belongs to the same device, so
    // one device cannot sign out another.
    if (const std::optional<std::string> refresh = textOf(request.json(), "refresh_token")) {
      const auto found = refreshTokens.find(*refresh);
      if (found != refreshTokens.end() && found->second == session->deviceId) refreshTokens.erase(found);
    }
    // Seven is the length of "Bearer ", and authorize() has already confirmed that the header is
    // there and starts with it. This erase comes last because `session` points into the entry it
    // removes. The device itself stays listed and keeps its place in the limit.
    const std::string access = request.headers.get("Authorization")->substr(7);
    sessions.erase(access);
    reply.json({{"success", true}});
  }

  // --- Account -----------------------------------------------------------------------------------------

  void updateProfile(const RecordedRequest& request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    if (!body.is_object()) {
      refuse(reply, 400, "invalid_request", "The profile fields must be a JSON object");
      return;
    }
    // Fields that the request leaves out keep their values. Those the service sets itself are
    // passed over without an error, so a client may send back a whole profile it has read.
    for (const auto& [key, value] : body.items()) {
      // The account's identity and the versions it must accept are the service's to set.
      if (key == "user_id" || key == "email" || key == "current_consent_versions") continue;
      // Consents are merged type by type, so accepting one does not drop the others. With "terms"
      // sent as "3", the record becomes {"version": "3", "accepted_at": now}; an entry that is not
      // a string is stored as it came.
      if (key == "consents" && value.is_object()) {
        // The client sends each accepted consent as its version; the record keeps it with the time.
        for (const auto& [type, entry] : value.items()) {
          profile["consents"][type] =
              entry.is_string() ? nlohmann::json{{"version", entry}, {"accepted_at", nowIso()}} : entry;
        }
        continue;
      }
      // The value replaces the old one whole, and null is stored as null. patchProfile() differs:
      // there a null removes the field and objects are merged.
      profile[key] = value;
      // The numbers answer carries the account's name as well, so it is changed together with the
      // profile.
      if (key == "name") numbers["name"] = value;
    }
    reply.json(profile);
  }

  // --- Contacts ----------------------------------------------------------------------------------------

  // GET /me/contacts: "limit" contacts (1 to 500; 50 without one) from where the cursor points, with
  // "updated_since" only those changed after that time; every page carries the list's version and its last
  // change, and "next_cursor" while more follow.
  void listContacts(const RecordedRequest& request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    std::size_t limit = 50;
    std::size_t offset = 0;
    std::optional<std::int64_t> since;
    // Parameters are checked in the order they come, and the first bad one ends the request. Names
    // not handled here are ignored.
    for (const auto& [name, value] : request.query) {
      if (name == "limit") {
        const std::optional<std::size_t> given = countOf(value);
        if (!given || *given < 1 || *given > 500) {
          refuse(reply, 400, "invalid_request", "limit must be a number from 1 to 500");
          return;
        }
        limit = *given;
      } else if (name == "cursor") {
        // A cursor is "c" and a position in the filtered list, so "c50" goes on at the 51st
        // contact that matches. The client has to repeat the same "updated_since" on each page, or
        // the position would count in a different list.
        const std::optional<std::size_t> at =
            value.starts_with("c") ? countOf(value.substr(1)) : std::nullopt;
        if (!at) {
          refuse(reply, 400, "invalid_cursor", "This cursor is not one the service gave out");
          return;
        }
        offset = *at;
      } else if (name == "updated_since") {
        since = instantOf(value);
        if (!since) {
          refuse(reply, 400, "invalid_request", "updated_since must be an ISO 8601 time with a zone");
          return;
        }
      }
    }
    // Pointers avoid copying contacts that are not on the page. They stay valid because `contacts`
    // is not changed before the answer is built.
    std::vector<const nlohmann::json*> listed;
    for (const nlohmann::json& contact : contacts) {
      // Strictly later only: a contact changed exactly at the given time is left out. One whose
      // time cannot be read is left out too, as an empty optional compares less than any value.
      if (since && instantOf(contact.at("updated_at").get<std::string>()) <= since) continue;
      listed.push_back(&contact);
    }
    nlohmann::json page{{"contacts", nlohmann::json::array()},
                        {"version", contactsVersion},
                        {"last_updated", contactsUpdated}};
    // With 120 contacts and a limit of 50, the pages cover 0 to 49, 50 to 99 and 100 to 119, with
    // the cursors "c50" and "c100" and none on the last. A cursor past the end gives an empty page
    // without a cursor, because `end` is held to the list's size.
    const std::size_t end = std::min(listed.size(), offset + limit);
    for (std::size_t i = offset; i < end; ++i) page["contacts"].push_back(*listed[i]);
    if (end < listed.size()) page["next_cursor"] = "c" + std::to_string(end);
    reply.json(page);
  }

  // --- Devices -----------------------------------------------------------------------------------------

  nlohmann::json deviceList(const std::string& currentId) const {
    nlohmann::json list = nlohmann::json::array();
    // "is_current" depends on who asks, so the list is built anew for the session's device. A
    // device that has not signed in yet shows null as its last login, not an empty text.
    for (const Device& d : devices) {
      list.push_back({{"device_id", d.id},
                      {"platform", d.platform},
                      {"device_name", d.name},
                      {"active", d.active},
                      {"is_current", d.id == currentId},
                      {"last_login", d.lastLogin.empty() ? nlohmann::json() : nlohmann::json(d.lastLogin)},
                      {"notifications_muted", d.muted}});
    }
    return {{"devices", std::move(list)}, {"device_limit", kDeviceLimit}, {"active_count", activeCount()}};
  }

  void removeDevice(const RecordedRequest& request, FakeReply& reply) {
    const Session* session = authorize(request, reply, true);
    if (!session) return;
    const std::string id = request.params.at("id");
    // Removing the asking device would revoke the session this request runs on, so the client is
    // sent to sign out instead.
    if (id == session->deviceId) {
      refuse(reply, 400, "cannot_remove_current_device", "Sign out on this device instead");
      return;
    }
    if (!device(id)) {
      refuse(reply, 404, "device_not_found", "No such device");
      return;
    }
    // Tokens go together with the entry, or the removed device could use them to return. The place
    // this frees is not handed on at once: a waiting device takes it at its next refresh or
    // sign-in.
    revokeDevice(id);
    std::erase_if(devices, [&](const Device& d) { return d.id == id; });
    reply.json({{"removed", true}, {"device_id", id}});
  }

  void muteDevice(const RecordedRequest& request, FakeReply& reply) {
    // Open to devices-only sessions, and for any device of the account, not just the asking one.
    if (!authorize(request, reply, true)) return;
    const nlohmann::json body = request.json();
    Device* target = device(request.params.at("id"));
    if (!target) {
      refuse(reply, 404, "device_not_found", "No such device");
      return;
    }
    // Only a real JSON boolean is taken; 0, 1 or "true" as text are refused. The type is tested
    // first because get<bool>() throws on another type.
    if (!body.is_object() || !body.contains("muted") || !body.at("muted").is_boolean()) {
      refuse(reply, 400, "invalid_request", "muted must be true or false");
      return;
    }
    target->muted = body.at("muted").get<bool>();
    reply.json({{"device_id", target->id}, {"muted", target->muted}});
  }

  // PUT /me/device and /me/device/tokens: this desktop's own record.
  void registerDevice(const RecordedRequest& request, FakeReply& reply, bool tokensOnly) {
    const Session* session = authorize(request, reply, true);
    if (!session) return;
    const nlohmann::json body = request.json();
    // A missing device id compares unequal as well, so the client must name its device even though
    // the session already tells it.
    if (textOf(body, "device_id") != session->deviceId) {
      refuse(reply, 403, "device_mismatch", "A session registers its own device only");
      return;
    }
    Device* own = device(session->deviceId);
    if (!own) {
      refuse(reply, 404, "device_not_found", "No such device");
      return;
    }
    // A locale that is left out keeps its earlier value, so a request that carries tokens alone
    // does not clear it.
    if (std::optional<std::string> locale = textOf(body, "app_locale")) own->appLocale = std::move(locale);
    if (std::optional<std::string> locale = textOf(body, "os_locale")) own->systemLocale = std::move(locale);
    if (tokensOnly) {
      reply.json({{"device_id", own->id}, {"updated", true}});
    } else {
      reply.json({{"device_id", own->id}, {"platform", own->platform}, {"registered", true}});
    }
  }

  // --- Live events ------------------------------------------------------------------------------------

  // GET /me/events/stream?device_id=...: the session's own device only. The stream opens with "connected",
  // replays what was sent after "last_event_id", then carries a comment and a "heartbeat" event every
  // kHeartbeatInterval and the account's next happening every kLiveEventInterval until the script is done.
  void openStream(const RecordedRequest& request, FakeReply& reply) {
    const Session* session = authorize(request, reply);
    if (!session) return;
    std::optional<std::string> deviceId;
    std::optional<std::string> resumeAfter;
    for (const auto& [name, value] : request.query) {
      if (name == "device_id") deviceId = value;
      if (name == "last_event_id") resumeAfter = value;
    }
    // A request without "device_id" is refused here too, because an empty optional is unequal to
    // the session's id. After this check `*deviceId` can be read.
    if (deviceId != session->deviceId) {
      refuse(reply, 403, "device_mismatch", "A session listens for its own device only");
      return;
    }
    std::shared_ptr<FakeStream> stream = reply.stream();
    // Pushed before the replay and before the stream joins the listeners, which makes it the first
    // event the client sees.
    stream->pushEvent("connected", {{"user_id", userId}, {"device_id", *deviceId}});
    if (resumeAfter) {
      const auto seen =
          std::find_if(sent.begin(), sent.end(), [&](const auto& e) { return e.first == *resumeAfter; });
      // With dev-1 to dev-3 sent, a client that last saw dev-2 gets dev-3. An id that is not in
      // the list, as after a restart of the service, brings everything from the start, so nothing
      // is missed but some may be repeated. Without "last_event_id" nothing is replayed.
      for (auto next = seen == sent.end() ? sent.begin() : seen + 1; next != sent.end(); ++next)
        stream->push(next->second);
    }
    // Joins after the replay, so the older events reach the client ahead of new ones.
    listeners.push_back(Listener{std::move(stream), *deviceId});
    // Told only now that the stream is among the listeners, so that what the calls and jobs send
    // in response reaches it. Both pointers are null once the account has been destroyed, while
    // this handler may still be called.
    if (calls) calls->streamOpened();
    if (jobs && settings.callingJobRuns) jobs->streamOpened();
    // A timer that is running is left alone; starting it again for each new stream would put off
    // the next beat for the others.
    if (!heartbeats.running()) heartbeats.start(kHeartbeatInterval, [this] { beat(); });
    if (!happenings.running() && sent.size() < script.size())
      happenings.start(kLiveEventInterval, [this] { happen(); });
  }

  // The streams whose client is still there. The account's happenings go on while nobody listens (a
  // connection that comes back gets them); the heartbeats only while someone does.
  void dropGone() {
    // Removes entries from `listeners`, so call it after a loop over them and not inside one.
    std::erase_if(listeners, [](const Listener& l) { return !l.stream->open(); });
    if (listeners.empty()) heartbeats.stop();
  }

  void beat() {
    for (const Listener& l : listeners) {
      // A line that starts with a colon is a comment in an event stream and is skipped by the
      // client's parser; the empty line closes it. The event after it does reach the app.
      l.stream->push(": keep-alive\n\n");
      l.stream->pushEvent("heartbeat", {{"at", nowIso()}});
    }
    dropGone();
  }

  void happen() {
    // The number of events sent is also the position in the script. The timer is therefore stopped
    // by the tick after the last event.
    if (sent.size() >= script.size()) {
      happenings.stop();
      return;
    }
    // A copy, because the data of a contact event is rewritten below and the script should keep
    // its own.
    dev_seed::LiveEvent event = script[sent.size()];
    // Filed before the event goes out, so that a client that asks for the item on hearing of it
    // finds it.
    if (actions) dev_actions::fileLive(*actions, event);
    if (event.name == "sms_received") {
      // Kept by message id for notificationDelivery(), which can show a preview only of messages
      // that have been sent as events.
      messages[event.data.at("message_id").get<std::string>()] = {event.data.at("from").get<std::string>(),
                                                                  event.data.at("body").get<std::string>()};
    } else if (event.name.starts_with("contact_")) {
      // The address book changes first, so that the app finds the new entry when it follows the version.
      nlohmann::json contact = event.data.at("contact");
      const std::string now = nowIso();
      contact["created_at"] = now;
      contact["updated_at"] = now;
      // The full contact goes into the address book, and the event is cut down to its id and the
      // new version. The client then fetches the contact itself through listContacts(), where the
      // fresh "updated_at" lets it pass the "updated_since" filter.
      contacts.push_back(contact);
      contactsVersion += 1;
      contactsUpdated = now;
      event.data = {{"contact_id", contact.at("contact_id")}, {"version", contactsVersion}};
    }
    // Ids count from 1, so the event at script position 0 is "dev-1". openStream() compares them
    // with "last_event_id".
    const std::string id = "dev-" + std::to_string(sent.size() + 1);
    // dump() without an indent writes one line and escapes line breaks inside strings, so a single
    // "data:" line holds the whole event. The empty line at the end is what makes the client
    // deliver it.
    std::string frame = "event: " + event.name + "\nid: " + id + "\ndata: " + event.data.dump() + "\n\n";
    for (const Listener& l : listeners) l.stream->push(frame);
    say("Live event sent: " + event.name);
    // Stored even when nobody listens, which moves the script on and lets a later connection catch
    // up. It comes after the pushes because the frame is moved away here.
    sent.emplace_back(id, std::move(frame));
    dropGone();
  }

  // GET /me/notification-delivery: a desktop of this account may show what it asks about unless its
  // notifications are muted; a text message's preview is the account's own copy of it, and a ring gets a
  // receipt.
  void notificationDelivery(const RecordedRequest& request, FakeReply& reply) {
    const Session* session = authorize(request, reply);
    if (!session) return;
    std::map<std::string, std::string> asked;
    // When a name is repeated, the last value counts. A name that was not sent reads as an empty
    // text below, so it fails the comparison and needs no test of its own.
    for (const auto& [name, value] : request.query) asked[name] = value;
    if (asked["user_id"] != userId || asked["device_id"] != session->deviceId || asked["kind"].empty()) {
      reply.json({{"allowed", false}, {"reason", "not_this_device"}});
      return;
    }
    const Device* own = device(session->deviceId);
    // Reads the flag that muteDevice() sets, at the time of the question, so muting takes effect
    // from the next notification on.
    if (!own || own->muted) {
      reply.json({{"allowed", false}, {"reason", "muted"}});
      return;
    }
    nlohmann::json answer{{"allowed", true}};
    if (asked["kind"] == "sms_received") {
      const auto found = messages.find(asked["message_id"]);
      // The message is unknown until happen() has sent its event; until then there is no text to
      // preview and the notification is held back.
      if (found == messages.end()) {
        reply.json({{"allowed", false}, {"reason", "unknown_message"}});
        return;
      }
      answer["sms_preview"] = {{"sender_phone", found->second.first}, {"body", found->second.second}};
    }
    // Depends on the channel and not on the kind. The receipt is 16 random hex digits and is not
    // remembered here.
    if (asked["channel"] == "in_app_call") answer["presentation_receipt"] = randomToken(8);
    reply.json(answer);
  }

  // One event, not kept for resuming, to every open stream: the calls' signalling. An offer names the ring's
  // target, the account and the device of each stream, as the service sends a ring to each device.
  void sendLive(const std::string& name, const nlohmann::json& data) {
    for (const Listener& l : listeners) {
      // Each stream gets its own copy, because an offer's device id differs from one listener to
      // the next. The local `sent` hides the member of the same name: these events are not
      // recorded there, so a client that reconnects does not get them again.
      nlohmann::json sent = data;
      if (name == "webrtc_offer") {
        sent["user_id"] = userId;
        sent["device_id"] = l.deviceId;
        sent["notification_kind"] = "call_incoming";
      }
      l.stream->pushEvent(name, sent);
    }
    dropGone();
  }

  void closeStreams() {
    // The timers stop first, so that no tick pushes to a stream that has ended.
    heartbeats.stop();
    happenings.stop();
    for (const Listener& l : listeners) l.stream->end();
    listeners.clear();
  }

  // The account's own copy, which changes while it runs: the sign-in and security hooks write the
  // e-mail, name, password and second-factor switch here, and signIn() reads them at the next
  // attempt.
  DevAccountSettings settings;
  std::string userId;
  // The identity the seeds were made from, fixed at construction; later changes of name or e-mail
  // go to `settings` and `profile`.
  dev_seed::Identity who;
  std::int64_t tokenVersion = 1;
  nlohmann::json profile;
  // Not const like the three below: updateProfile() changes the name in it, and the number
  // endpoints get a reference to it.
  nlohmann::json numbers;
  const nlohmann::json aiNumbers = dev_numbers::aiNumbers();
  const nlohmann::json countries = dev_seed::rentalCountries();
  const nlohmann::json plans = dev_plans::withNumberPlans(dev_seed::plans());
  // New contacts are added at the end, which keeps the positions that cursors refer to.
  std::vector<nlohmann::json> contacts;
  std::int64_t contactsVersion = 0;
  std::string contactsUpdated;
  std::vector<Device> devices;
  std::map<std::string, Session> sessions;           // by access token
  std::map<std::string, std::string> refreshTokens;  // refresh token to device id
  // Entries stay until the step succeeds; an abandoned sign-in leaves its challenge here for the
  // life of the state.
  std::map<std::string, Challenge> secondFactorChallenges;
  std::map<std::string, Challenge> deviceChallenges;
  std::optional<std::string> latestDeviceCode;
  std::string authenticatorCode;
  std::vector<std::string> backupCodes;
  // Failed passwords in a row; wrong second-factor and device codes are not counted.
  int failures = 0;
  std::optional<Clock::TimePoint> lockedUntil;

  // The device id is kept beside the stream so that sendLive() can address an offer to it.
  struct Listener {
    std::shared_ptr<FakeStream> stream;
    std::string deviceId;
  };
  std::vector<dev_seed::LiveEvent> script;
  // The action items and events, filed here as their live events are sent.
  std::shared_ptr<dev_actions::ActionStore> actions;
  std::vector<Listener> listeners;
  // Every live event sent so far, as its id and its frame, so that a connection resumes after the last one
  // it saw.
  std::vector<std::pair<std::string, std::string>> sent;
  std::map<std::string, std::pair<std::string, std::string>> messages;  // message id to sender and text
  engine::PeriodicTimer heartbeats;
  engine::PeriodicTimer happenings;
  // Null until the constructor has made them and again once the destructor has run, so
  // openStream() tests both before use.
  std::unique_ptr<DevCalls> calls;
  std::unique_ptr<DevJobs> jobs;
};

// Builds the state first and then registers one handler after another. They capture `s` by value,
// so the service shares ownership of the state for as long as it keeps them.
DevAccount::DevAccount(FakeService& service, DevAccountSettings settings) {
  // Refused before any state or handler exists, so a failed construction leaves nothing in the
  // service.
  if (settings.password.empty()) throw std::invalid_argument("DevAccount needs a password");
  state_ = std::make_shared<State>(std::move(settings));
  const std::string api = kApiPrefix;
  std::shared_ptr<State> s = state_;
  using R = const RecordedRequest&;

  service.onPost(api + "/auth/signin", [s](R request, FakeReply& reply) { s->signIn(request, reply); });
  // The other ways to sign in work through these hooks on the same state. They issue sessions with
  // `signIn` set, so the device limit and the last login apply to them as they do to a password
  // sign-in.
  addDevSignInRoads(
      service, api,
      DevSignInHooks{.email = [s] { return s->settings.email; },
                     .become =
                         [s](const std::string& email, const std::string& name, const std::string& password) {
                           s->settings.email = email;
                           // An empty name means that none was given, and the present one stays.
                           if (!name.empty()) s->settings.name = name;
                           s->settings.password = password;
                         },
                     .setPassword = [s](const std::string& password) { s->settings.password = password; },
                     .issueSession =
                         [s](const std::string& deviceId, const std::string& platform) {
                           return s->issueSession(deviceId, platform, true);
                         },
                     .announce = [s](const std::string& line) { s->say(line); }});
  service.onPost(api + "/auth/mfa/verify",
                 [s](R request, FakeReply& reply) { s->verifySecondFactor(request, reply, false); });
  service.onPost(api + "/auth/mfa/verify-backup",
                 [s](R request, FakeReply& reply) { s->verifySecondFactor(request, reply, true); });
  service.onPost(api + "/auth/verify-device-challenge",
                 [s](R request, FakeReply& reply) { s->verifyDevice(request, reply); });
  service.onPost(api + "/auth/resend-device-challenge",
                 [s](R request, FakeReply& reply) { s->resendDeviceCode(request, reply); });
  service.onPost(api + "/auth/refresh", [s](R request, FakeReply& reply) { s->refresh(request, reply); });
  service.onPost(api + "/auth/logout", [s](R request, FakeReply& reply) { s->signOut(request, reply); });

  service.onGet(api + "/me/profile", [s](R request, FakeReply& reply) {
    if (s->authorize(request, reply)) reply.json(s->profile);
  });
  service.onPost(api + "/me/profile", [s](R request, FakeReply& reply) { s->updateProfile(request, reply); });
  // Pairs a path with a member, not with its value, so each request reads the state as it is then;
  // a changed `numbers` is served without registering anything again.
  const std::pair<const char*, const nlohmann::json State::*> readOnly[] = {
      {"/me/numbers", &State::numbers},
      {"/me/ai-numbers", &State::aiNumbers},
      {"/me/numbers/countries", &State::countries},
      {"/me/plans", &State::plans},
  };
  for (const auto& [path, data] : readOnly) {
    // `data` is captured by value, since the table it comes from is a local that ends with the
    // constructor.
    service.onGet(api + path, [s, data](R request, FakeReply& reply) {
      if (s->authorize(request, reply)) reply.json((*s).*data);
    });
  }

  dev_numbers::registerNumberEndpoints(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .numbers = [s]() -> nlohmann::json& { return s->numbers; },
       .announce = [s](const std::string& line) { s->say(line); }});
  dev_billing::registerBillingEndpoints(service, api, s->who, [s](R request, FakeReply& reply) {
    return s->authorize(request, reply) != nullptr;
  });
  dev_receptionists::registerReceptionistEndpoints(
      service, api, [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; });
  // The demo's pictures: its avatar, the catalog's logos and the avatars uploaded.
  auto pictures = std::make_shared<dev_pictures::DevPictures>(service);
  // Fills in a picture only where the seeding left none, so an address set by the settings' hook
  // is kept.
  if (s->profile.value("avatar_url", "").empty()) s->profile["avatar_url"] = pictures->urlOf("avatar");
  dev_integrations::registerIntegrationEndpoints(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .profile = [s]() -> nlohmann::json& { return s->profile; },
       .announce = [s](const std::string& line) { s->say(line); },
       .pictureUrl = [pictures](const std::string& name) { return pictures->urlOf(name); }});
  dev_profile::registerProfileEndpoints(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .profile = [s]() -> nlohmann::json& { return s->profile; },
       .announce = [s](const std::string& line) { s->say(line); },
       .storePicture = [pictures](std::string bytes) { return pictures->store(std::move(bytes)); }});
  dev_chat::registerChatEndpoints(
      service, api, [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; });
  // The result is handed to DevCalls further down, so the conversations have to be registered
  // before the calls are made.
  const dev_conversations::FileConversation fileConversation =
      dev_conversations::registerConversationEndpoints(
          service, api, service.baseUrl() + api,
          [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; });
  // Takes the same prefix as the live items in State's constructor, so that the endpoints and the
  // events speak of the same ids. From here on happen() files events in this store.
  s->actions = dev_actions::registerActionEndpoints(
      service, api, s->userId.substr(0, 8), std::time(nullptr),
      [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; });
  dev_calendar::registerCalendarEndpoints(
      service, api, [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; });
  service.onGet(api + "/me/contacts", [s](R request, FakeReply& reply) { s->listContacts(request, reply); });
  service.onGet(api + "/me/events/stream",
                [s](R request, FakeReply& reply) { s->openStream(request, reply); });
  service.onGet(api + "/me/notification-delivery",
                [s](R request, FakeReply& reply) { s->notificationDelivery(request, reply); });

  // The device endpoints pass true to authorize(), because a desktop over the limit needs them to
  // see the list and free a place.
  service.onGet(api + "/me/devices", [s](R request, FakeReply& reply) {
    if (const State::Session* session = s->authorize(request, reply, true))
      reply.json(s->deviceList(session->deviceId));
  });
  service.onPost(api + "/me/devices/check-space", [s](R request, FakeReply& reply) {
    if (!s->authorize(request, reply, true)) return;
    reply.json({{"has_space", s->activeCount() < kDeviceLimit},
                {"device_limit", kDeviceLimit},
                {"active_count", s->activeCount()}});
  });
  service.onDelete(api + "/me/devices/:id",
                   [s](R request, FakeReply& reply) { s->removeDevice(request, reply); });
  service.onPatch(api + "/me/devices/:id/notifications",
                  [s](R request, FakeReply& reply) { s->muteDevice(request, reply); });
  service.onPut(api + "/me/device",
                [s](R request, FakeReply& reply) { s->registerDevice(request, reply, false); });
  service.onPut(api + "/me/device/tokens",
                [s](R request, FakeReply& reply) { s->registerDevice(request, reply, true); });

  // The hooks read and write the fields that signIn() and verifySecondFactor() use, so a new
  // password, e-mail or second-factor setting counts from the next sign-in. The backup codes are
  // passed by reference, so the endpoints can replace the list itself.
  registerSecurityEndpoints(
      service, api,
      DevSecurityHooks{
          .authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
          .passwordMatches = [s](const std::string& password) { return password == s->settings.password; },
          .setPassword = [s](const std::string& password) { s->settings.password = password; },
          .setEmail = [s](const std::string& email) { s->settings.email = email; },
          .email = [s] { return s->settings.email; },
          .secondFactor = [s] { return s->settings.requireSecondFactor; },
          .setSecondFactor = [s](bool on) { s->settings.requireSecondFactor = on; },
          .authenticatorCode = [s] { return s->authenticatorCode; },
          .backupCodes = [s]() -> std::vector<std::string>& { return s->backupCodes; },
          .announce = [s](const std::string& line) { s->say(line); }});
  registerStripeCheckoutDemo(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .announce = [s](const std::string& line) { s->say(line); }});
  // The state owns `calls` and `jobs`. Were their hooks to hold it by shared_ptr, each would keep
  // the other alive and neither would be freed, so they take a weak_ptr and lock it for each use.
  std::weak_ptr<State> weak = s;
  s->calls = std::make_unique<DevCalls>(
      service, api,
      DevCallHooks{.authorize = [weak](R request, FakeReply& reply) -> std::optional<std::string> {
                     const std::shared_ptr<State> account = weak.lock();
                     const State::Session* session = account ? account->authorize(request, reply) : nullptr;
                     if (!session) return std::nullopt;
                     // Returns the device id where the other hooks return a bool, so the calls
                     // learn which device is asking. It is copied out, so it does not depend on
                     // the session staying in the map.
                     return session->deviceId;
                   },
                   .send =
                       [weak](const std::string& name, const nlohmann::json& data) {
                         if (const std::shared_ptr<State> account = weak.lock())
                           account->sendLive(name, data);
                       },
                   .announce =
                       [weak](const std::string& line) {
                         if (const std::shared_ptr<State> account = weak.lock()) account->say(line);
                       },
                   .fileConversation = fileConversation,
                   .ringDelay = s->settings.demoRingDelay});
  // Made for each account, whatever the settings say; `callingJobRuns` decides only whether
  // openStream() tells it of new streams.
  s->jobs = std::make_unique<DevJobs>(
      service, api,
      DevJobHooks{.authorize =
                      [weak](R request, FakeReply& reply) {
                        const std::shared_ptr<State> account = weak.lock();
                        return account && account->authorize(request, reply) != nullptr;
                      },
                  .send =
                      [weak](const std::string& name, const nlohmann::json& data) {
                        if (const std::shared_ptr<State> account = weak.lock()) account->sendLive(name, data);
                      },
                  .announce =
                      [weak](const std::string& line) {
                        if (const std::shared_ptr<State> account = weak.lock()) account->say(line);
                      }});
  // Sends through sendLive() like the calls and jobs, so its events reach the streams open at that
  // moment and are not replayed.
  dev_phone::registerPhoneEndpoints(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .send =
           [weak](const std::string& name, const nlohmann::json& data) {
             if (const std::shared_ptr<State> account = weak.lock()) account->sendLive(name, data);
           },
       .announce = [s](const std::string& line) { s->say(line); }});
  registerDevJobTemplates(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .announce = [s](const std::string& line) { s->say(line); }});
  registerDevNumberOrders(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .announce = [s](const std::string& line) { s->say(line); }});
  // The last two groups play a change of plan and the billing screen. They share just the session
  // check and the log line with the account; the answers to a confirmation are given here once, at
  // construction.
  registerPlanChangeDemo(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .announce = [s](const std::string& line) { s->say(line); },
       .answer = dev_plan_change::confirmAnswers()});
  dev_plan_change::registerBillingScreenDemo(
      service, api,
      {.authorize = [s](R request, FakeReply& reply) { return s->authorize(request, reply) != nullptr; },
       .announce = [s](const std::string& line) { s->say(line); }});
}

// The handlers stay with the service; the streams end with the account.
DevAccount::~DevAccount() {
  // The calls and jobs go first, while the streams they send to are still open; the streams are
  // closed last. The state may live on in the handlers, which is why this is done here by hand and
  // not left to its destructor.
  state_->calls.reset();
  state_->jobs.reset();
  state_->closeStreams();
}

const DevAccountSettings& DevAccount::settings() const { return state_->settings; }
// The reference is good for the life of this DevAccount, whose destructor frees the object even if
// the state lives on.
DevCalls& DevAccount::calls() { return *state_->calls; }
// A JSON merge patch: objects are merged field by field, and a null removes the field. Nothing is
// filtered, so a test can also set the fields that updateProfile() passes over.
void DevAccount::patchProfile(const nlohmann::json& fields) { state_->profile.merge_patch(fields); }

const std::string& DevAccount::userId() const { return state_->userId; }
std::string DevAccount::secondFactorCode() const { return state_->authenticatorCode; }
// A copy of the codes still unused; one taken before a sign-in with a backup code still lists the
// code that was spent.
std::vector<std::string> DevAccount::backupCodes() const { return state_->backupCodes; }

// Empty when no check has been started, and again after the newest one has been confirmed.
std::optional<std::string> DevAccount::deviceCode() const { return state_->latestDeviceCode; }

}  // namespace velmora::testing
