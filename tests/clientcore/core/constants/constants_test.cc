/*
 * Checks two small rule sets with literal cases: whether an accepted consent version satisfies the
 * required one, and which address a legal document gets for a language tag. The address checks
 * either pass their own origin or cut off or prepend the one Env supplies, so they hold for
 * whatever origin is configured.
 */
#include <gtest/gtest.h>

#include "clientcore/core/config/env.h"
#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora {
namespace {

// Dotted parts compare as numbers, not text: 1.10 satisfies 1.9, and v3 falls short of v12. An
// extra part can make a version newer, so 2 does not satisfy 2.0.1. The age type differs: 17 fails
// with no requirement at all, and 21 passes against 99.
TEST(ConsentTypes, versionRules) {
  struct Case {
    const char* type;
    const char* accepted;
    std::optional<std::string_view> required;
    bool satisfied;
  };
  for (const auto& c : std::vector<Case>{
           {"age_18_plus", "21", "99", true},
           {"age_18_plus", "17", std::nullopt, false},
           {"age_18_plus", "18", "", true},
           {"age_18_plus", "abc", "18", true},
           {"terms_of_service", "2025-01-30", "2025-01-31", false},
           {"terms_of_service", "2025-01-31", "2025-01-31", true},
           {"terms_of_service", "2024-12-01", std::nullopt, true},
           {"terms_of_service", "anything", "", true},
           {"privacy_policy", "10", "9", true},
           {"privacy_policy", "9", "10", false},
           {"eula", "1.10", "1.9", true},
           {"eula", "1.2", "1.10", false},
           {"eula", "2", "2.0.1", false},
           {"ai_processing", "v3", "v12", false},
       }) {
    EXPECT_EQ(consentVersionSatisfies(c.type, c.accepted, c.required), c.satisfied)
        << c.type << " " << c.accepted << " vs " << c.required.value_or("<none>");
  }
  EXPECT_EQ(kRequiredConsentTypes.front(), "terms_of_service");
  EXPECT_EQ(kRequiredConsentTypes.back(), "age_18_plus");
}

TEST(LegalUrls, languageOfThePageAndFragment) {
  const std::string origin = "https://web.example.test";
  EXPECT_EQ(LegalUrls::documentForTag(LegalDocument::privacy, "de", "ai", origin),
            "https://web.example.test/de/legal/privacy#ai");
  EXPECT_EQ(LegalUrls::documentForTag(LegalDocument::biometricPolicy, std::nullopt, "", origin),
            "https://web.example.test/en/legal/biometric-policy");
  // The region stays where it has its own page (pt-BR), de-AT falls back to de, and sv-SE ends at
  // en.
  EXPECT_EQ(LegalUrls::document(LegalDocument::terms, i18n::parseLocaleTag("pt-BR"))
                .substr(Env::webOrigin().size()),
            "/pt-BR/legal/terms");
  EXPECT_EQ(
      LegalUrls::document(LegalDocument::eula, i18n::parseLocaleTag("sv-SE")).substr(Env::webOrigin().size()),
      "/en/legal/eula");
  EXPECT_EQ(LegalUrls::document(LegalDocument::privacy, i18n::parseLocaleTag("de-AT"), "ai"),
            Env::webOrigin() + "/de/legal/privacy#ai");
}

}  // namespace
}  // namespace velmora
