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

// The text with every URL ("https://example.com/a", a scheme alone such as "https://" included) and every
// e-mail address in it as its own left-to-right isolate, the rest unchanged. A sentence around them may then
// run right to left without turning "https://" into ".//:https": the full stop, comma or closing bracket that
// ends a sentence after an address stays outside it. For texts that carry an address of their own (a catalog
// text that names the scheme a field needs, which cannot hold isolates itself) and for an address from
// outside placed into a sentence.
std::string isolateAddresses(std::string_view text);

// A value placed into a sentence at run time (a caller, a sender): a phone number (as
// PhoneNumberService::isNumberLike reads one) as one left-to-right isolate, an e-mail address or a URL with
// each address isolated, a name or any other text unchanged. A right-to-left sentence then keeps the number's
// "+", digits and dashes, or the address's "@", ":" and "/", in their order.
std::string isolateForText(std::string_view value);

}  // namespace velmora::i18n
