#pragma once

// The writing direction of a locale, and left-to-right runs inside texts. Screens are laid out right to left
// for a language whose script is written that way (Arabic, Hebrew, Persian, Urdu); the kit applies it to the
// toolkit (widgets/locale_text_direction.h). A phone number, a code or an amount placed inside a sentence
// keeps its own order in such a screen only when it is isolated as a left-to-right run.

#include <string>
#include <string_view>

#include "clientcore/core/i18n/locale.h"

namespace velmora::i18n {

// Whether the locale's script is written right to left, its script taken from the locale or, when it names
// none, from the language's usual script (ICU's likely subtags: "ar" is Arabic script, "az" Latin). An
// empty or unreadable locale is left to right.
bool isRightToLeft(const Locale& locale);

// The text as one left-to-right isolate: U+2066 (LEFT-TO-RIGHT ISOLATE) before it, U+2069 (POP DIRECTIONAL
// ISOLATE) after it. Direction controls inside the text (marks, embeddings, overrides, isolates) are left
// out, so that a number from outside can neither close the isolate early nor reverse what follows it.
std::string isolateLeftToRight(std::string_view text);

}  // namespace velmora::i18n
