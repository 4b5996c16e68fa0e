#pragma once

// The run-time pieces that the generated catalogs call: plural form choice by the CLDR rules of a locale
// name (through ICU), select case choice, integers in a locale's decimal pattern, and the canonical form of
// the locale name a catalog is constructed with. The plural rules and
// decimal formats are built once per locale name and kept in FormatterCache::shared(), so these run on the
// main loop only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora::i18n {

enum class PluralForm { zero, one, two, few, many, other };

constexpr unsigned pluralFormBit(PluralForm form) { return 1u << static_cast<unsigned>(form); }

// The CLDR cardinal category of a whole number in the locale, as ICU's rules give it. An unknown locale
// name falls back along ICU's parent chain to the root rule ("other" for every count).
PluralForm pluralCategory(std::string_view localeName, std::int64_t count);

// The form a plural message takes for count, given the forms it has (a mask of pluralFormBit values; it
// always has "other"). Exact 0, 1 and 2 take the zero, one and two forms when present; otherwise the
// category decides, with "two" falling back to "few" and every missing form to "other".
PluralForm choosePluralForm(std::string_view localeName, std::int64_t count, unsigned formsPresent);

// Index of the case whose key equals choice; failing that, of the case equal to the part of choice after
// its last "."; failing that -1, which stands for the "other" form that every select message has.
int chooseSelectCase(std::string_view choice, std::span<const std::string_view> cases);

// The integer in the decimal pattern of the locale ("#,##0"): ASCII digits, the locale's minus sign (without
// a direction mark) and group separator, grouped from four digits on ("1,000"; Turkish "1.000").
std::string formatDecimal(std::string_view localeName, std::int64_t value);

// The form in which a catalog keeps its locale name: a name of up to four characters as it is ("it",
// "pt"); a longer one whose third or fourth character is "-" or "_" as the part before it, "_" and the part
// after it, that part upper-cased when it is shorter than four characters ("pt-br" and "pt_BR" give
// "pt_BR", "zh-Hans" gives "zh_Hans"); any other name as it is.
std::string canonicalCatalogLocaleName(std::string_view name);

}  // namespace velmora::i18n
