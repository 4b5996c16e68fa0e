/*
 * Keeps header fields in one vector, in order, and finds them by a linear search that ignores
 * ASCII case. set() and add() check the name and value before they touch fields_, so a refused
 * field leaves the list unchanged. merge() skips the checks because the fields it copies passed
 * them when they entered the other object.
 */
#include "engine/http/headers.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmora::engine::http {
namespace {

// The characters of an RFC 9110 token, as a table: every request sets a few headers, so the check is a
// lookup per character rather than a search of the punctuation for each one.
constexpr std::array<bool, 256> kTokenChars = [] {
  std::array<bool, 256> table{};
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = true;
  for (unsigned char c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
  for (const char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

void checkName(std::string_view name) {
  // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed; their
  // entries are false, so a non-ASCII name is refused. The empty name needs its own test because
  // all_of holds for an empty range.
  if (name.empty() || !std::all_of(name.begin(), name.end(),
                                   [](char c) { return kTokenChars[static_cast<unsigned char>(c)]; })) {
    throw std::invalid_argument("invalid HTTP header name");
  }
}

void checkValue(std::string_view value) {
  if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
    // The value itself is not in the message: it may be a credential.
    throw std::invalid_argument("HTTP header value holds a line break or NUL");
  }
}

}  // namespace

Headers::Headers(std::initializer_list<Field> fields) {
  for (const auto& [name, value] : fields) add(name, value);
}

bool Headers::namesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds A to Z only, whatever the locale: 'C' (67) becomes 'c' (99), and other bytes
           // must match exactly.
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

void Headers::set(std::string_view name, std::string_view value) { setOwned(name, std::string(value)); }

void Headers::setOwned(std::string_view name, std::string value) {
  checkName(name);
  checkValue(value);
  auto first =
      std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); });
  if (first == fields_.end()) {
    fields_.emplace_back(std::string(name), std::move(value));
    return;
  }
  // Keeps the position of the first field of that name, so that replacing a value does not reorder headers.
  first->first = std::string(name);
  first->second = std::move(value);
  const auto index = first - fields_.begin();
  // Later duplicates go, starting just past the kept field: setting "A" to 9 in A:1, B:2, a:3
  // leaves A:9, B:2.
  fields_.erase(std::remove_if(fields_.begin() + index + 1, fields_.end(),
                               [&](const Field& f) { return namesEqual(f.first, name); }),
                fields_.end());
}

void Headers::add(std::string_view name, std::string_view value) {
  checkName(name);
  checkValue(value);
  fields_.emplace_back(std::string(name), std::string(value));
}

void Headers::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return namesEqual(f.first, name); });
}

std::optional<std::string> Headers::get(std::string_view name) const {
  if (const std::string* value = find(name)) return *value;
  return std::nullopt;
}

const std::string* Headers::find(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    if (namesEqual(key, name)) return &value;
  }
  return nullptr;
}

std::optional<std::string> Headers::getOnly(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : fields_) {
    if (!namesEqual(key, name)) continue;
    // A second match settles it, even when both values are equal.
    if (found) return std::nullopt;
    found = value;
  }
  return found;
}

std::vector<std::string> Headers::getAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : fields_) {
    if (namesEqual(key, name)) values.push_back(value);
  }
  return values;
}

bool Headers::contains(std::string_view name) const { return get(name).has_value(); }

void Headers::merge(const Headers& other) {
  // All replaced names are removed before anything is appended, so a name that occurs twice in the
  // other object keeps both its fields. Removing and appending field by field would drop the first
  // of them. Replaced fields therefore move to the end, unlike with set().
  for (const auto& [name, value] : other.fields_) remove(name);
  for (const auto& field : other.fields_) fields_.push_back(field);
}

}  // namespace velmora::engine::http
