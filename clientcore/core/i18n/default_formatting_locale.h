#pragma once

// The process-wide default locale of date and number formatting: a tag such as "pt-BR", empty while
// unset. The locale state keeps it equal to the effective locale; formatting without an explicit locale
// and the catalog for code without a screen read it. Everything runs on the main loop, so it needs no lock.

#include <string>
#include <string_view>

namespace velmora::i18n {

const std::string& defaultFormattingLocale();
void setDefaultFormattingLocale(std::string_view tag);

}  // namespace velmora::i18n
