// The rules of the mandatory consent gate without a display: versions compared as numbers ("9" before
// "10", dates by their parts), an unreadable version counted as not accepted, the body an accept writes with
// the service's versions, and the gate's rows with their documents.
#include "clientcore/features/legal/state/consent_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::legal {
namespace {

using nlohmann::json;

// Both arguments go into one profile document: what the account has accepted, and the versions the
// service names as current. Leaving out `current` stands for a service that names no version.
BasicProfile profileWith(const json& consents, const json& current = json::object()) {
  return BasicProfile::fromJson({{"consents", consents}, {"current_consent_versions", current}});
}

json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2030-01-01T00:00:00Z"}};
}

// The age consent is recorded at "18" whatever `version` is, so allFive("10") gives
// {"age_18_plus": "18"} beside entries at "10".
json allFive(const std::string& version) {
  json out = json::object();
  for (std::string_view type : kRequiredConsentTypes) {
    out[std::string(type)] = accepted(type == "age_18_plus" ? "18" : version);
  }
  return out;
}

TEST(ConsentRules, MandatoryVersionsCompareAsNumbers) {
  struct Case {
    const char* name;
    std::string eula;
    std::string current;
    bool met;
    bool outdated;
  };
  // Compared as text, "9" would sort after "10" and pass as current. An unreadable version is
  // neither met nor outdated, so the two functions are not opposites of each other: "latest"
  // against "10" gives false for both.
  const std::vector<Case> cases = {
      {"older: 9 before 10", "9", "10", false, true},
      {"current", "10", "10", true, false},
      {"newer: 11 after 10", "11", "10", true, false},
      {"dates, older", "2026-05-16", "2026-11-01", false, true},
      {"unreadable version", "latest", "10", false, false},
  };
  for (const Case& c : cases) {
    json consents = allFive("10");
    consents["eula"] = accepted(c.eula);
    const BasicProfile profile = profileWith(consents, {{"eula", c.current}});
    EXPECT_EQ(mandatoryConsentsMet(profile), c.met) << c.name;
    EXPECT_EQ(outdatedMandatoryConsents(profile).count("eula"), c.outdated ? 1u : 0u) << c.name;
    // Only eula has a current version here. The other consents, accepted at "10", must not be
    // measured against the "2026-05-16" that an accept falls back to, or this count would go above
    // one.
    EXPECT_EQ(outdatedMandatoryConsents(profile).size(), c.outdated ? 1u : 0u) << c.name;
  }
}

TEST(ConsentRules, AnAcceptRecordsAllFiveWithTheServicesVersions) {
  const BasicProfile profile =
      profileWith(json::object(), {{"terms_of_service", "12"}, {"age_18_plus", "21"}});
  // A version named by the service wins ("12"), and a type it leaves out falls back to the
  // built-in date. The age consent ignores the service: it is written as "18" although the profile
  // says "21".
  EXPECT_EQ(mandatoryConsentUpdate(profile).toJson(), json({{"consents",
                                                             {{"terms_of_service", "12"},
                                                              {"privacy_policy", "2026-05-16"},
                                                              {"eula", "2026-05-16"},
                                                              {"ai_processing", "2026-05-16"},
                                                              {"age_18_plus", "18"}}}}));
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::vector<MandatoryConsentRow> rows = mandatoryConsentRows(*texts);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].fragment, "ai");
  EXPECT_EQ(rows[3].document, LegalDocument::privacy);
  EXPECT_EQ(rows[4].document, std::nullopt);
}

}  // namespace
}  // namespace velmora::legal
