#pragma once

// Pkce: the proof key of one OAuth authorization-code exchange (RFC 7636, method S256). The verifier stays in
// this process and goes only to the token endpoint; the authorization URL carries only the challenge. The
// verifier is a secret: it is never logged.

#include <string>
#include <string_view>

namespace velmora::oauth {

struct Pkce {
  static constexpr std::string_view kChallengeMethod = "S256";

  std::string verifier;
  std::string codeChallenge;

  // A fresh pair: a verifier of 64 random bytes (86 characters) and its challenge.
  static Pkce generate();
  // The S256 challenge of a verifier: the URL-safe Base64 (no padding) of the SHA-256 of its ASCII bytes.
  static std::string challengeFor(std::string_view verifier);
};

}  // namespace velmora::oauth
