// The messages that callers hold as function values: the first-offer rates picked by cadence and the status
// join folded over a list, each bound to its catalog and keeping it alive.
#include "clientcore/core/i18n/catalog_functions.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::i18n {
namespace {

// Every catalog written so far among those that carry these messages.
std::vector<std::shared_ptr<const AppLocalizations>> catalogs() {
  std::vector<std::shared_ptr<const AppLocalizations>> out;
  for (const char* name : {"en", "en_XA", "de", "es", "fr", "it", "nl", "pl", "pt", "pt_BR"}) {
    if (auto catalog = createGeneratedCatalog(name)) out.push_back(std::move(catalog));
  }
  return out;
}

TEST(CatalogFunctions, giveWhatTheMessagesGive) {
  for (const auto& catalog : catalogs()) {
    const TextFunction monthly = stripeFirstMonthRateFunction(catalog);
    const TextFunction yearly = stripeFirstYearRateFunction(catalog);
    const TextPairFunction pair = profileNumbersStatusPairFunction(catalog);
    for (const std::string price : {"$9.99", "9,99 €", ""}) {
      EXPECT_EQ(monthly(price), catalog->stripeFirstMonthRate(price)) << catalog->localeName();
      EXPECT_EQ(yearly(price), catalog->stripeFirstYearRate(price)) << catalog->localeName();
    }
    EXPECT_EQ(pair("Active", "Pending"), catalog->profileNumbersStatusPair("Active", "Pending"));
  }
}

TEST(CatalogFunctions, aFoldOfTheStatusPairJoinsAListFromTheLeft) {
  const std::vector<std::string> statuses = {"a", "b", "c"};
  for (const auto& catalog : catalogs()) {
    if (catalog->localeName() == "en_XA") continue;  // the pseudo-locale wraps every join
    const TextPairFunction pair = profileNumbersStatusPairFunction(catalog);
    const std::string joined =
        std::accumulate(statuses.begin() + 1, statuses.end(), statuses.front(),
                        [&](const std::string& left, const std::string& right) { return pair(left, right); });
    EXPECT_EQ(joined, "a · b · c") << catalog->localeName();
  }
}

TEST(CatalogFunctions, aValueKeepsItsCatalogAlive) {
  std::shared_ptr<const AppLocalizations> catalog = createGeneratedCatalog("en");
  const std::weak_ptr<const AppLocalizations> watch = catalog;
  TextFunction yearly = stripeFirstYearRateFunction(std::move(catalog));
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(yearly("$90"), "$90/yr");
  yearly = nullptr;
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace velmora::i18n
