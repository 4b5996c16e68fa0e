/*
 * Holds the fixed country tables and the lookups over them. The lookup tables are function-local
 * statics, built on first use and then only read, so references returned from them stay valid for
 * the rest of the program. Accent folding and rental rank together supply the sort key that the
 * header's sortForRental compares.
 */
#include "clientcore/features/numbers/records/countries.h"

#include <glib.h>

#include <map>
#include <utility>

namespace velmora::numbers {
namespace {

// Keys are whole code points, so each group string is walked by UTF-8 character, not by byte.
// Every letter of a group maps to the same base, which may be longer than one letter.
std::map<gunichar, std::string> buildFoldingTable() {
  const std::vector<std::pair<const char*, const char*>> groups = {
      {"àáâãäåāăą", "a"}, {"çćč", "c"},      {"ď", "d"},    {"èéêëēėęě", "e"},
      {"ğ", "g"},         {"ìíîïīįı", "i"},  {"łľ", "l"},   {"ñńň", "n"},
      {"òóôõöøōő", "o"},  {"ř", "r"},        {"śšşș", "s"}, {"ß", "ss"},
      {"ťţț", "t"},       {"ùúûüūůűų", "u"}, {"ýÿ", "y"},   {"źżž", "z"},
  };
  std::map<gunichar, std::string> table;
  for (const auto& [letters, base] : groups) {
    for (const char* p = letters; *p; p = g_utf8_next_char(p)) table[g_utf8_get_char(p)] = base;
  }
  return table;
}

}  // namespace

const std::vector<Country>& addNumberCountries() {
  static const std::vector<Country> countries = {
      {"US", "United States", "\U0001F1FA\U0001F1F8", "+1"},
      {"CA", "Canada", "\U0001F1E8\U0001F1E6", "+1"},
      {"AU", "Australia", "\U0001F1E6\U0001F1FA", "+61"},
  };
  return countries;
}

const Country& initialAddNumberCountry(std::string_view profileCountry) {
  std::string upper(profileCountry);
  // Only ASCII letters change, whatever the locale: "ca" becomes "CA" and finds Canada, while "de"
  // or an empty code falls through to the first entry.
  for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
  for (const auto& country : addNumberCountries()) {
    if (country.code == upper) return country;
  }
  return addNumberCountries().front();
}

std::string flagForCountryCode(std::string_view code) {
  if (code.size() != 2) return {};
  std::string flag;
  for (char c : code) {
    const char upper = g_ascii_toupper(c);
    if (upper < 'A' || upper > 'Z') return {};
    char buffer[8];
    // Adding 127397 moves a capital letter to its regional indicator: 'U' is 85 and gives 127482,
    // which is U+1F1FA. Two of them in a row are displayed as one flag. The buffer is not
    // null-terminated, so the returned length decides how much is appended.
    const gint length = g_unichar_to_utf8(static_cast<gunichar>(upper) + 127397, buffer);
    flag.append(buffer, static_cast<std::size_t>(length));
  }
  return flag;
}

std::string foldDiacritics(std::string_view text) {
  static const std::map<gunichar, std::string> table = buildFoldingTable();
  const std::string input(text);
  // The character stepping below relies on valid UTF-8, so text that fails the check, including
  // text with an embedded null byte, is returned unfolded.
  if (!g_utf8_validate(input.c_str(), static_cast<gssize>(input.size()), nullptr)) return input;
  std::string out;
  out.reserve(input.size());
  for (const char* p = input.c_str(); p < input.c_str() + input.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    auto it = table.find(c);
    if (it != table.end()) {
      out += it->second;
    } else {
      out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  return out;
}

int countryRentalSortRank(std::string_view code) {
  // The transparent comparator std::less<> lets find take the string_view without building a
  // string.
  static const std::map<std::string, int, std::less<>> ranks = [] {
    std::map<std::string, int, std::less<>> table;
    const std::vector<std::pair<int, std::vector<const char*>>> groups = {
        {0, {"US"}},
        {1, {"CA"}},
        {2, {"GB"}},
        {3, {"TR"}},
        {4, {"IE", "AU", "NZ", "SG", "MT", "ZA", "PH", "DE", "AT", "CH", "FR", "BE",
             "LU", "IT", "CM", "ES", "PT", "BR", "AO", "NL", "PL", "JP", "CN", "HK"}},
        {5, {"EG", "JO", "MA", "IQ", "KW", "QA", "OM"}},
        {6, {"MX", "AR", "CL", "CO", "PE", "DO", "CR", "GT", "PA", "PY", "BO", "VE", "HN", "SV"}},
        {7, {"DK", "SE", "NO", "FI", "EE", "LV", "LT", "CZ", "SK", "HU", "SI", "HR", "RO", "BG", "GR", "CY"}},
    };
    for (const auto& [rank, codes] : groups) {
      for (const char* c : codes) table[c] = rank;
    }
    return table;
  }();
  auto it = ranks.find(code);
  // Unlisted codes get 8 and so sort after every group; "DE" ranks 4, but "de" ranks 8.
  return it == ranks.end() ? 8 : it->second;
}

}  // namespace velmora::numbers
