/*
 * Turns the form values into one canonical JSON text and hashes it. Values are first copied into
 * text maps, then sorted, checked, written out in a fixed member order and measured. Type errors
 * therefore surface before any rule of the list is checked.
 */
#include "clientcore/features/numbers/records/regulatory_input_digest.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/canonical_json.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora::numbers {

namespace {

constexpr const char* kInvalid = "Invalid regulatory input";

using TextMap = std::map<std::string, std::string>;

TextMap textCopy(const nlohmann::json& value) {
  if (!value.is_object()) throw JsonTypeError("a JSON object");
  TextMap copy;
  for (const auto& [name, member] : value.items()) {
    if (!member.is_string()) throw JsonTypeError("a JSON string");
    copy.emplace(name, member.get<std::string>());
  }
  return copy;
}

// A missing id counts as empty, which lets the sort run before the entries are checked.
std::string idOf(const TextMap& entry) {
  const auto found = entry.find("requirement_id");
  return found == entry.end() ? std::string() : found->second;
}

bool isWellFormed(const TextMap& entry) {
  // Exactly two members, with both names found below, rules out any extra member.
  if (entry.size() != 2) return false;
  const auto id = entry.find("requirement_id");
  const auto value = entry.find("field_value");
  return id != entry.end() && value != entry.end() && !id->second.empty() && !value->second.empty();
}

}  // namespace

std::string regulatoryInputDigest(std::string_view country, const std::vector<nlohmann::json>& values) {
  std::vector<TextMap> entries;
  entries.reserve(values.size());
  for (const nlohmann::json& value : values) entries.push_back(textCopy(value));
  std::stable_sort(entries.begin(), entries.end(), [](const TextMap& a, const TextMap& b) {
    // UTF-16 order differs from byte order: U+1F600 starts with the unit D83D and sorts before
    // U+FF5E, although its UTF-8 bytes are larger.
    return utils::compareUtf16(idOf(a), idOf(b)) < 0;
  });

  if (entries.empty() || entries.size() > kMaxRegulatoryValues) throw FormatError(kInvalid);
  std::set<std::string> seen;
  for (const TextMap& entry : entries) {
    // The shape is checked first, so only non-empty ids enter the set; a failed insert means a
    // duplicate id.
    if (!isWellFormed(entry) || !seen.insert(idOf(entry)).second) throw FormatError(kInvalid);
  }

  // The ordered type keeps insertion order. Plain nlohmann::json would sort field_value before
  // requirement_id and change every digest.
  nlohmann::ordered_json document;
  document["country"] = std::string(country);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const TextMap& entry : entries) {
    nlohmann::ordered_json item;
    item["requirement_id"] = entry.at("requirement_id");
    item["field_value"] = entry.at("field_value");
    list.push_back(std::move(item));
  }
  document["values"] = std::move(list);

  std::string text;
  try {
    text = utils::compactJson(document);
  } catch (const ArgumentError&) {
    // Text that is not UTF-8 has no JSON form, so no service could have been shown it.
    throw FormatError(kInvalid);
  }
  // The limit counts bytes of the finished JSON, names and escapes included; exactly 65536 still
  // passes.
  if (text.size() > kMaxRegulatoryInputBytes) throw FormatError("Regulatory input too large");
  return utils::sha256Hex(text);
}

}  // namespace velmora::numbers
