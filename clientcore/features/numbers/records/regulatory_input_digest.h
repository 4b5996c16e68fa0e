#pragma once

// regulatoryInputDigest: the fingerprint of one regulatory form input, which binds a journaled submission
// (RegulatoryRequest::inputDigest) to the exact values it was journaled with. The same values in any order
// give the same digest; any change of a value gives another one.
//
// The input is a list of objects, each with exactly the two non-empty text members "requirement_id" and
// "field_value"; 1 to 32 of them, each requirement id at most once. The digest is the SHA-256, in lower-case
// hexadecimal, of the compact JSON text (utils::compactJson: no whitespace, standard escaping, non-ASCII
// written as itself) of {"country": country, "values": [...]} with the values sorted by requirement id in
// UTF-16 code unit order and their members in exactly that order.
//
// Failures: JsonTypeError for a value that is not an object or a member that is not a text; FormatError
// "Invalid regulatory input" for a broken rule of the list; FormatError "Regulatory input too large" when the
// JSON text is over 65536 bytes.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::numbers {

inline constexpr std::size_t kMaxRegulatoryInputBytes = 65536;
inline constexpr std::size_t kMaxRegulatoryValues = 32;

std::string regulatoryInputDigest(std::string_view country, const std::vector<nlohmann::json>& values);

}  // namespace velmora::numbers
