#pragma once

// Helpers of the record tests: JSON written as the service writes it (parsed the way answers are, so that
// 5.0 stays a fraction and big integers keep their form), and the message of the contract error an
// operation throws.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/bounded_parse.h"

namespace velmora::testing {

inline nlohmann::json parseJson(std::string_view text) {
  engine::BoundedJson<> read = engine::parseJsonWithin(text, 64);
  if (read.outcome != engine::JsonParseOutcome::parsed)
    throw std::invalid_argument("test JSON does not parse");
  return std::move(read.value);
}

// "" when `run` throws nothing, the message of a FormatError, or a marker for any other failure.
inline std::string formatErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const FormatError& error) {
    return error.what();
  } catch (const JsonTypeError&) {
    return "<type error>";
  } catch (const std::exception& error) {
    return std::string("<other: ") + error.what() + ">";
  }
  return "";
}

// Sets `path` (member names separated by "/") in a copy of `base` to `value`; a discarded value removes
// the member.
inline nlohmann::json edited(nlohmann::json base, const std::string& path, const nlohmann::json& value) {
  nlohmann::json* at = &base;
  std::string::size_type start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      if (value.is_discarded()) {
        at->erase(name);
      } else {
        (*at)[name] = value;
      }
      return base;
    }
    at = &(*at)[name];
    start = slash + 1;
  }
}

inline const nlohmann::json kRemoved = nlohmann::json(nlohmann::json::value_t::discarded);

}  // namespace velmora::testing
