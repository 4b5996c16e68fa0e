/*
 * Looks up members and elements of a JSON value and builds the paths that decode failures report.
 * The header's templates call find() or findAny() first, then wrap the hit in a child reader whose
 * path comes from memberPath(). Lookups and child readers point into the caller's JSON; only their
 * path strings are their own.
 */
#include "engine/json/json_reader.h"

namespace velmora::engine {

namespace detail {
const char* jsonTypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "a list";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "true or false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "something else";
}
}  // namespace detail

const nlohmann::json* JsonReader::find(std::string_view name) const {
  if (!value_->is_object()) return nullptr;
  const auto found = value_->find(std::string(name));
  if (found == value_->end() || found->is_null()) return nullptr;
  return &*found;
}

// A null under an earlier name does not end the search: with {"a": null, "A": 5}, the names a, A
// yield 5 and "A". The empty name of a miss makes required() report the first name instead.
std::pair<const nlohmann::json*, std::string_view> JsonReader::findAny(Names names) const {
  for (std::string_view name : names) {
    if (const nlohmann::json* found = find(name)) return {found, name};
  }
  return {nullptr, {}};
}

// requiredOf() calls this before looking at the member, so a list at the root fails as "$:
// expected an object, found a list" and not as a missing member.
void JsonReader::requireObject() const {
  if (!value_->is_object()) fail(std::string("expected an object, found ") + detail::jsonTypeName(*value_));
}

std::string JsonReader::memberPath(std::string_view name) const {
  std::string path = path_;
  // Our own member names are plain identifiers; anything else is quoted so that the path stays readable.
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_") == std::string_view::npos;
  if (plain) {
    path += '.';
    path += name;
  } else {
    // Dumping as ASCII with replacement keeps invalid UTF-8 in a name from throwing here; a-b
    // under $ becomes $["a-b"].
    path += "[" +
            nlohmann::json(std::string(name)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
            "]";
  }
  return path;
}

std::vector<JsonReader> JsonReader::elements() const {
  if (!value_->is_array()) fail(std::string("expected a list, found ") + detail::jsonTypeName(*value_));
  std::vector<JsonReader> out;
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) {
    out.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
  }
  return out;
}

}  // namespace velmora::engine
