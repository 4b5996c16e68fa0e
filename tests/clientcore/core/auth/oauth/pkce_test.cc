/*
 * Checks the PKCE pair and the random token it resembles by length, alphabet and freshness, since
 * random output has no fixed value to compare with. The challenge derivation is pinned apart, by a
 * published example.
 */
#include "clientcore/core/auth/oauth/pkce.h"

#include <gtest/gtest.h>

#include <set>

#include "clientcore/core/auth/oauth/random_url_safe_token.h"

namespace velmora::oauth {
namespace {

bool urlSafeAlphabetOnly(const std::string& text) {
  for (char c : text) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

TEST(Pkce, challengeOfTheRfc7636Example) {
  // RFC 7636, appendix B.
  EXPECT_EQ(Pkce::challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(Pkce::kChallengeMethod, "S256");
}

TEST(Pkce, generatedPairsAreFreshAndMatch) {
  std::set<std::string> verifiers;
  for (int i = 0; i < 50; ++i) {
    const Pkce pair = Pkce::generate();
    // Base64url without padding carries 6 bits a character: 86 characters hold 64 bytes (512 / 6,
    // rounded up), and the 43 of the challenge hold the 32 bytes of a SHA-256 digest.
    EXPECT_EQ(pair.verifier.size(), 86u);
    EXPECT_EQ(pair.codeChallenge.size(), 43u);
    EXPECT_TRUE(urlSafeAlphabetOnly(pair.verifier)) << pair.verifier;
    EXPECT_EQ(pair.codeChallenge, Pkce::challengeFor(pair.verifier));
    verifiers.insert(pair.verifier);
  }
  EXPECT_EQ(verifiers.size(), 50u);
}

TEST(RandomUrlSafeToken, lengthsAndAlphabet) {
  struct Case {
    std::size_t bytes;
    std::size_t characters;
  };
  // The lengths are 4n/3 rounded up, without padding: 1 byte gives 2 characters, 16 give 22.
  for (const Case& c :
       {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{16, 22}, Case{32, 43}, Case{64, 86}}) {
    const std::string token = randomUrlSafeToken(c.bytes);
    EXPECT_EQ(token.size(), c.characters) << c.bytes;
    EXPECT_TRUE(urlSafeAlphabetOnly(token)) << token;
  }
  // The default length matches the 32-byte case above.
  EXPECT_EQ(randomUrlSafeToken().size(), 43u);
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) seen.insert(randomUrlSafeToken());
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace velmora::oauth
