#pragma once

// One fixed text form of a JSON value, for texts that are hashed, journaled or compared as texts: a digest of
// a request body, a job draft that is part of a quote's identity, a journal record.
//
//   canonicalJson(body)        {"a":1,"b":[true,null]}: members sorted by their names' UTF-16 code units
//   compactJson(orderedValue)  the same form with the members in the order the value holds them, for
//                              records whose member order is fixed ({"country":...,"values":[...]})
//
// The form: no whitespace; strings escape only the quotation mark, the backslash and the control characters
// U+0000..U+001F (as \b, \f, \n, \r, \t or \u00XX) and write every other character, non-ASCII included, as
// itself in UTF-8; integers as their digits (any 64-bit value, signed or not); other numbers in the shortest
// form that reads back to the same double, always with a fraction or an exponent (5.0, 1e+21), so that such a
// number never reads back as an integer. Member names sort the way JavaScript and Dart peers sort them,
// which differs from nlohmann's own (UTF-8 byte) order for names with characters outside the Basic
// Multilingual Plane. A value that JSON cannot carry (NaN or an infinity, text that is not UTF-8, binary
// data, nesting deeper than kMaxCanonicalJsonDepth) fails with ArgumentError, never with a text that depends
// on the platform.

#include <nlohmann/json.hpp>
#include <string>

namespace velmora::utils {

inline constexpr int kMaxCanonicalJsonDepth = 512;

std::string canonicalJson(const nlohmann::json& value);
std::string canonicalJson(const nlohmann::ordered_json& value);

std::string compactJson(const nlohmann::ordered_json& value);

}  // namespace velmora::utils
