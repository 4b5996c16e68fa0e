/*
 * Checks the country helpers of the numbers feature as plain function calls, with English texts
 * where names matter. Names and rental ranks match a code exactly, while flags and the first
 * add-number choice take lower case too. An unknown code is no error: it falls back to the code
 * itself, an empty flag, the last rank or the US.
 */
#include "clientcore/features/numbers/records/countries.h"

#include <gtest/gtest.h>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::numbers {
namespace {

std::unique_ptr<AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

TEST(Countries, namesOfKnownCodesOnly) {
  auto l10n = english();
  EXPECT_EQ(countryName(*l10n, "US"), "United States");
  EXPECT_EQ(countryName(*l10n, "TR"), "Türkiye");
  EXPECT_EQ(countryName(*l10n, "SV"), "El Salvador");
  EXPECT_EQ(countryName(*l10n, "us"), "us");
  EXPECT_EQ(countryName(*l10n, "XK"), "XK");
  EXPECT_EQ(countryName(*l10n, ""), "");
}

TEST(Countries, flags) {
  EXPECT_EQ(flagForCountryCode("US"), "\U0001F1FA\U0001F1F8");
  EXPECT_EQ(flagForCountryCode("us"), "\U0001F1FA\U0001F1F8");
  // The last entry is one accented letter in two UTF-8 bytes: a length check alone would take it
  // for a code, so the letters are checked too.
  for (const char* bad : {"USA", "U1", "", "U", "\xc3\xa9"}) EXPECT_EQ(flagForCountryCode(bad), "") << bad;
}

TEST(Countries, foldDiacritics) {
  EXPECT_EQ(foldDiacritics("ã é"), "a e");
  EXPECT_EQ(foldDiacritics("Å"), "Å");
  EXPECT_EQ(foldDiacritics("straße"), "strasse");
  EXPECT_EQ(foldDiacritics("türkiye, çeşme, łódź, ıı"), "turkiye, cesme, lodz, ii");
  EXPECT_EQ(foldDiacritics("plain 123"), "plain 123");
  // Text that is not valid UTF-8 comes back unchanged.
  EXPECT_EQ(foldDiacritics(std::string("bad \xff")), std::string("bad \xff"));
}

TEST(Countries, rentalRanksAndOrder) {
  EXPECT_EQ(countryRentalSortRank("US"), 0);
  EXPECT_EQ(countryRentalSortRank("TR"), 3);
  EXPECT_EQ(countryRentalSortRank("OM"), 5);
  EXPECT_EQ(countryRentalSortRank("CY"), 7);
  EXPECT_EQ(countryRentalSortRank("XK"), 8);
  EXPECT_EQ(countryRentalSortRank("us"), 8);
  auto l10n = english();
  // Rank decides first: US (0) leads, TR (3) is fourth, and XK, with the rank 8 of unknown codes,
  // ends the list.
  EXPECT_EQ(sortForRental(*l10n, {"SE", "XK", "DE", "AT", "US", "TR", "CA", "GB", "MX"}),
            (std::vector<std::string>{"US", "CA", "GB", "TR", "AT", "DE", "MX", "SE", "XK"}));
}

TEST(Countries, addNumberSheet) {
  ASSERT_EQ(addNumberCountries().size(), 3u);
  EXPECT_EQ(addNumberCountries()[2], (Country{"AU", "Australia", "\U0001F1E6\U0001F1FA", "+61"}));
  EXPECT_EQ(initialAddNumberCountry("ca").code, "CA");
  EXPECT_EQ(initialAddNumberCountry("DE").code, "US");
  EXPECT_EQ(initialAddNumberCountry("").code, "US");
}

}  // namespace
}  // namespace velmora::numbers
