#pragma once

// The small answers of the integrations' sign-in and key requests, read as the screens always read them.
//
//   SignInStart start = SignInStart::fromJson(body, "auth_url");   // an account integration
//   SignInStart start = SignInStart::fromJson(body, "authorize_url");   // a tool server
//   RevealedKey shown = revealedKeyOf(body);

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velmora::integrations {

// Where a browser sign-in starts and the state its return must carry. Leniently read: a body that is no
// object, or a member that is absent or no text, reads as empty (the caller refuses an empty address).
struct SignInStart {
  std::string url;
  std::string state;

  bool operator==(const SignInStart&) const = default;
  static SignInStart fromJson(const nlohmann::json& body, std::string_view urlMember);
};

// The secret and the name of a created key; a create answer without both as texts fails with a type error.
struct RevealedKey {
  std::string key;
  std::string name;

  bool operator==(const RevealedKey&) const = default;
};
RevealedKey revealedKeyOf(const nlohmann::json& answer);

}  // namespace velmora::integrations
