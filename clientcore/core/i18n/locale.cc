/*
 * Parses locale tags, replaces deprecated codes through two fixed tables, and compares and prints
 * locales in that canonical form. A parsed Locale keeps its codes as written; the tables are
 * applied when it is printed or compared. So two equal locales can hold different strings, and
 * code that needs one spelling should use tag() or underscoreName() instead of the fields.
 */
#include "clientcore/core/i18n/locale.h"

#include <string_view>
#include <utility>
#include <vector>

namespace velmora::i18n {

namespace {

struct CodePair {
  std::string_view from;
  std::string_view to;
};

// Deprecated language codes and their current forms, as the CLDR alias data lists them.
constexpr CodePair kLanguageAliases[] = {
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
    {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
    {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
    {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
    {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
    {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
    {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
};

// Matching is exact, so keys must be in the usual upper case of regions: "ZR" is replaced, "zr" is
// not.
constexpr CodePair kRegionAliases[] = {
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
};

// Makes a single pass and does not look the result up again, so an entry must name the final code
// directly. An unknown or empty code comes back unchanged.
template <std::size_t N>
std::string lookupAlias(const CodePair (&table)[N], std::string_view code) {
  for (const CodePair& pair : table) {
    if (pair.from == code) return std::string(pair.to);
  }
  return std::string(code);
}

std::vector<std::string_view> splitTag(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the end so that the end closes the last part. Empty text therefore yields
  // one empty part, and adjacent separators yield an empty part between them. The parts are views
  // into the text and must not outlive it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string canonicalLanguage(std::string_view language) { return lookupAlias(kLanguageAliases, language); }

std::string canonicalRegion(std::string_view region) { return lookupAlias(kRegionAliases, region); }

// Only language and region are canonicalised; the script is copied as it stands. "iw_IL" parsed
// and printed gives "he-IL".
std::string Locale::tag() const {
  std::string out = canonicalLanguage(language);
  if (script) out += "-" + *script;
  if (region) out += "-" + canonicalRegion(*region);
  return out;
}

std::string Locale::underscoreName() const {
  std::string out = canonicalLanguage(language);
  if (script) out += "_" + *script;
  if (region) out += "_" + canonicalRegion(*region);
  return out;
}

// "iw" equals "he", but "zh" differs from "zh-Hans", since an absent script or region matches only
// an absent one. Scripts are compared as written, case included.
bool operator==(const Locale& a, const Locale& b) {
  auto region = [](const Locale& l) {
    return l.region ? std::optional<std::string>(canonicalRegion(*l.region)) : std::nullopt;
  };
  return canonicalLanguage(a.language) == canonicalLanguage(b.language) && a.script == b.script &&
         region(a) == region(b);
}

Locale parseLocaleTag(std::string_view text) {
  const std::vector<std::string_view> parts = splitTag(text);
  // splitTag returns at least one part, so parts[0] exists even for empty text.
  Locale locale{std::string(parts[0]), std::nullopt, std::nullopt};
  // Length alone tells script from region: "zh_Hans_CN" gives script Hans and region CN, while
  // "es-419" has a three-character second part and gives region 419.
  if (parts.size() >= 2 && parts[1].size() == 4) {
    locale.script = std::string(parts[1]);
    if (parts.size() >= 3) locale.region = std::string(parts[2]);
  } else if (parts.size() >= 2) {
    locale.region = std::string(parts[1]);
  }
  return locale;
}

}  // namespace velmora::i18n
