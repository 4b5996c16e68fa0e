/*
 * Answers the five sign-up and password-reset requests from two maps of waiting codes, keyed by
 * lower-case e-mail. A sign-up or reset request stores an entry and announces its code; the
 * matching verify or reset request compares the code, erases the entry and then changes the
 * account through the hooks. The handlers share one state object, so a code stored by one route is
 * found by the next. The maps live in memory and their entries have no time limit.
 */
#include "tests/support/dev_service/dev_account_sign_in.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "tests/support/dev_service/dev_service_text.h"

namespace velmora::testing {

using dev_service::lower;
using dev_service::refuse;
using dev_service::sameSecret;
using dev_service::textOf;
namespace {

// Draws from 0 to 999999, the bound itself excluded, and pads with zeros: 42 becomes "000042". The
// number has at most six digits, so the subtraction cannot wrap.
std::string sixDigits() {
  std::string code = std::to_string(randombytes_uniform(1000000));
  return std::string(6 - code.size(), '0') + code;
}

// The service's own rules for a new password: 8 characters, an upper- and a lower-case letter, a digit and a
// punctuation character.
bool strongEnough(const std::string& password) {
  // The cast to unsigned char is needed because the ctype functions are undefined for negative
  // char values, which non-ASCII bytes can be.
  const auto has = [&](auto test) {
    return std::any_of(password.begin(), password.end(),
                       [&](char c) { return test(static_cast<unsigned char>(c)); });
  };
  // An apostrophe does not count as punctuation: "Abcdef1#" passes and "Abcdef1'" does not. The
  // length is counted in bytes.
  return password.size() >= 8 && has(::isupper) && has(::islower) && has(::isdigit) &&
         has([](unsigned char c) { return std::ispunct(c) && c != '\''; });
}

// The waiting sign-ups and resets with the hooks that reach the account. A new request for the
// same address replaces its entry, so an address has at most one valid code of each kind.
struct Roads {
  struct SignUp {
    std::string name;
    std::string password;
    std::string code;
  };
  struct Reset {
    std::string code;
    int wrong = 0;
  };
  // The fifth wrong code erases the reset.
  static constexpr int kMaxWrongCodes = 5;

  DevSignInHooks hooks;
  std::map<std::string, SignUp> signUps;  // by lower-case e-mail
  std::map<std::string, Reset> resets;    // by lower-case e-mail

  // The check matters because calling an empty std::function throws.
  void say(const std::string& line) const {
    if (hooks.announce) hooks.announce(line);
  }
  // Asks the hook each time, since a verified sign-up changes the account's e-mail.
  bool isAccount(const std::string& email) const { return lower(email) == lower(hooks.email()); }

  // Refuses in a fixed order: missing fields, then the account's own address, then a weak
  // password. Nothing is stored or announced before all three pass.
  void signUp(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const auto email = textOf(body, "email");
    const auto password = textOf(body, "password");
    const std::string name = textOf(body, "name").value_or("");
    if (!email || email->empty() || !password) {
      refuse(reply, 400, "invalid_request", "email and password are required");
      return;
    }
    if (isAccount(*email)) {
      refuse(reply, 409, "email_exists", "An account with this email already exists");
      return;
    }
    if (!strongEnough(*password)) {
      refuse(reply, 400, "weak_password", "The password is too weak");
      return;
    }
    SignUp pending{name, *password, sixDigits()};
    // Announced before the move below, which empties the local entry.
    say("Verification code for " + *email + ": " + pending.code);
    signUps[lower(*email)] = std::move(pending);
    reply.json({{"message", "Check your email for a verification code"}});
  }

  // With no sign-up waiting, the account's own address gets 409 and any other address the same 400
  // as a wrong code. A wrong code leaves the entry in place for another try.
  void verifyEmail(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const std::string email = textOf(body, "email").value_or("");
    const std::string code = textOf(body, "code").value_or("");
    const auto found = signUps.find(lower(email));
    if (found == signUps.end()) {
      if (isAccount(email)) {
        refuse(reply, 409, "already_verified", "This email is already verified");
      } else {
        refuse(reply, 400, "invalid_code", "That code is not right");
      }
      return;
    }
    if (!sameSecret(code, found->second.code)) {
      refuse(reply, 400, "invalid_code", "That code is not right");
      return;
    }
    // Copied because erasing invalidates the iterator, and the name and password are still needed.
    const SignUp done = found->second;
    signUps.erase(found);
    // Must come before the session is issued, so that the session belongs to the account as it is
    // after the change.
    hooks.become(email, done.name, done.password);
    reply.json(hooks.issueSession(textOf(body, "device_id").value_or("dev-device"),
                                  textOf(body, "platform").value_or("linux")));
  }

  void resendVerification(const RecordedRequest& request, FakeReply& reply) {
    const std::string email = textOf(request.json(), "email").value_or("");
    const auto found = signUps.find(lower(email));
    if (found != signUps.end()) {
      // Overwrites the code in place, so the earlier one stops working while name and password
      // stay.
      found->second.code = sixDigits();
      say("Verification code for " + email + ": " + found->second.code);
    }
    reply.json({{"message", "If a sign-up is waiting, a new code is on its way"}});
  }

  void forgotPassword(const RecordedRequest& request, FakeReply& reply) {
    const std::string email = textOf(request.json(), "email").value_or("");
    // The same answer whether or not the address has an account.
    if (isAccount(email)) {
      // A repeated request brings a new code and sets the count of wrong tries back to zero.
      Reset reset{sixDigits(), 0};
      say("Password reset code for " + email + ": " + reset.code);
      resets[lower(email)] = std::move(reset);
    }
    reply.json({{"message", "If the address has an account, a code is on its way"}});
  }

  // Checks the code before the password's strength, and a weak password keeps the entry, so the
  // same code can be sent again with a better one.
  void resetPassword(const RecordedRequest& request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const std::string email = textOf(body, "email").value_or("");
    const std::string code = textOf(body, "code").value_or("");
    const std::string password = textOf(body, "new_password").value_or("");
    const auto found = resets.find(lower(email));
    if (found == resets.end()) {
      refuse(reply, 400, "expired_code", "Ask for a new code");
      return;
    }
    if (!sameSecret(code, found->second.code)) {
      // Tries one to four answer 400; the fifth erases the entry and answers 429, after which even
      // the right code gets "expired_code".
      if (++found->second.wrong >= kMaxWrongCodes) {
        resets.erase(found);
        refuse(reply, 429, "max_attempts", "Too many incorrect codes");
      } else {
        refuse(reply, 400, "invalid_code", "That code is not right");
      }
      return;
    }
    if (!strongEnough(password)) {
      refuse(reply, 400, "weak_password", "The password is too weak");
      return;
    }
    // Erased on success, which makes a code good for one reset.
    resets.erase(found);
    hooks.setPassword(password);
    reply.json({{"message", "Password updated"}});
  }
};

}  // namespace

void addDevSignInRoads(FakeService& service, const std::string& apiPrefix, DevSignInHooks hooks) {
  // Each handler captures this pointer by value, so the state lives as long as a registered
  // handler does.
  auto roads = std::make_shared<Roads>();
  roads->hooks = std::move(hooks);
  using R = const RecordedRequest&;
  service.onPost(apiPrefix + "/auth/signup",
                 [roads](R request, FakeReply& reply) { roads->signUp(request, reply); });
  service.onPost(apiPrefix + "/auth/verify-email",
                 [roads](R request, FakeReply& reply) { roads->verifyEmail(request, reply); });
  service.onPost(apiPrefix + "/auth/resend-verification",
                 [roads](R request, FakeReply& reply) { roads->resendVerification(request, reply); });
  service.onPost(apiPrefix + "/auth/forgot-password",
                 [roads](R request, FakeReply& reply) { roads->forgotPassword(request, reply); });
  service.onPost(apiPrefix + "/auth/reset-password",
                 [roads](R request, FakeReply& reply) { roads->resetPassword(request, reply); });
}

}  // namespace velmora::testing
