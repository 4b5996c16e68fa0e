#pragma once

// Countries: localized country names and flags for ISO 3166-1 alpha-2 codes, the order in which countries are
// offered for number rental, the folding of accented letters for country search, and the short list of
// countries of the add-number sheet. Pure functions without state.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::numbers {

struct Country {
  std::string code;
  std::string name;
  std::string flag;
  std::string diallingCode;
  bool operator==(const Country&) const = default;
};

// United States, Canada and Australia, in this order.
const std::vector<Country>& addNumberCountries();
// The entry whose code is the profile's country in upper case, else the United States.
const Country& initialAddNumberCountry(std::string_view profileCountry);

// The flag emoji of a two-letter code (any case); the empty text for anything else.
std::string flagForCountryCode(std::string_view code);

// The text with every lower-case accented letter of the folding table replaced by its base letters ("ß" by
// "ss"); everything else, upper-case letters included, stays. Callers lower-case first.
std::string foldDiacritics(std::string_view text);

// The rank 0..8 under which a country is offered for number rental (exact, case-sensitive code).
int countryRentalSortRank(std::string_view code);

// The localized name of one of the 65 known codes (exact, case-sensitive), else the code itself. Works with
// any message catalog type that has the commonCountry... texts, so a missing text fails to compile.
template <typename Localizations>
std::string countryName(const Localizations& localizations, std::string_view code) {
  if (code == "US") return localizations.commonCountryUnitedStates();
  if (code == "CA") return localizations.commonCountryCanada();
  if (code == "MX") return localizations.commonCountryMexico();
  if (code == "BR") return localizations.commonCountryBrazil();
  if (code == "AR") return localizations.commonCountryArgentina();
  if (code == "CL") return localizations.commonCountryChile();
  if (code == "CO") return localizations.commonCountryColombia();
  if (code == "PE") return localizations.commonCountryPeru();
  if (code == "GB") return localizations.commonCountryUnitedKingdom();
  if (code == "IE") return localizations.commonCountryIreland();
  if (code == "FR") return localizations.commonCountryFrance();
  if (code == "DE") return localizations.commonCountryGermany();
  if (code == "ES") return localizations.commonCountrySpain();
  if (code == "IT") return localizations.commonCountryItaly();
  if (code == "PT") return localizations.commonCountryPortugal();
  if (code == "NL") return localizations.commonCountryNetherlands();
  if (code == "BE") return localizations.commonCountryBelgium();
  if (code == "LU") return localizations.commonCountryLuxembourg();
  if (code == "AT") return localizations.commonCountryAustria();
  if (code == "CH") return localizations.commonCountrySwitzerland();
  if (code == "DK") return localizations.commonCountryDenmark();
  if (code == "SE") return localizations.commonCountrySweden();
  if (code == "NO") return localizations.commonCountryNorway();
  if (code == "FI") return localizations.commonCountryFinland();
  if (code == "EE") return localizations.commonCountryEstonia();
  if (code == "LV") return localizations.commonCountryLatvia();
  if (code == "LT") return localizations.commonCountryLithuania();
  if (code == "PL") return localizations.commonCountryPoland();
  if (code == "CZ") return localizations.commonCountryCzechia();
  if (code == "SK") return localizations.commonCountrySlovakia();
  if (code == "HU") return localizations.commonCountryHungary();
  if (code == "SI") return localizations.commonCountrySlovenia();
  if (code == "HR") return localizations.commonCountryCroatia();
  if (code == "RO") return localizations.commonCountryRomania();
  if (code == "BG") return localizations.commonCountryBulgaria();
  if (code == "GR") return localizations.commonCountryGreece();
  if (code == "CY") return localizations.commonCountryCyprus();
  if (code == "AU") return localizations.commonCountryAustralia();
  if (code == "NZ") return localizations.commonCountryNewZealand();
  if (code == "SG") return localizations.commonCountrySingapore();
  if (code == "JP") return localizations.commonCountryJapan();
  if (code == "TR") return localizations.commonCountryTurkiye();
  if (code == "CN") return localizations.commonCountryChina();
  if (code == "HK") return localizations.commonCountryHongKong();
  if (code == "PH") return localizations.commonCountryPhilippines();
  if (code == "EG") return localizations.commonCountryEgypt();
  if (code == "JO") return localizations.commonCountryJordan();
  if (code == "MA") return localizations.commonCountryMorocco();
  if (code == "IQ") return localizations.commonCountryIraq();
  if (code == "KW") return localizations.commonCountryKuwait();
  if (code == "QA") return localizations.commonCountryQatar();
  if (code == "OM") return localizations.commonCountryOman();
  if (code == "ZA") return localizations.commonCountrySouthAfrica();
  if (code == "AO") return localizations.commonCountryAngola();
  if (code == "CM") return localizations.commonCountryCameroon();
  if (code == "MT") return localizations.commonCountryMalta();
  if (code == "DO") return localizations.commonCountryDominicanRepublic();
  if (code == "CR") return localizations.commonCountryCostaRica();
  if (code == "GT") return localizations.commonCountryGuatemala();
  if (code == "PA") return localizations.commonCountryPanama();
  if (code == "PY") return localizations.commonCountryParaguay();
  if (code == "BO") return localizations.commonCountryBolivia();
  if (code == "VE") return localizations.commonCountryVenezuela();
  if (code == "HN") return localizations.commonCountryHonduras();
  if (code == "SV") return localizations.commonCountryElSalvador();
  return std::string(code);
}

// Codes in rental order: ascending rank, then by localized name lower-cased and folded.
template <typename Localizations>
std::vector<std::string> sortForRental(const Localizations& localizations, std::vector<std::string> codes) {
  auto key = [&](const std::string& code) {
    std::string name = countryName(localizations, code);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return foldDiacritics(name);
  };
  std::stable_sort(codes.begin(), codes.end(), [&](const std::string& a, const std::string& b) {
    const int ra = countryRentalSortRank(a);
    const int rb = countryRentalSortRank(b);
    if (ra != rb) return ra < rb;
    return key(a) < key(b);
  });
  return codes;
}

}  // namespace velmora::numbers
