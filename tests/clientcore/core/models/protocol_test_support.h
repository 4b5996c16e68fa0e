#pragma once

// Helpers of the tests of the paid-operation records and their request protocols: JSON read the way the
// service's answers are read (numbers keep the form they were written in), small edits of a valid body for
// the rows of a table, and the message of the FormatError (or the StateError) that a call throws.

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {

// `json` with `key` set to `value` (parsed from JSON text, so "5.0" stays a fraction).
inline nlohmann::json with(nlohmann::json json, const std::string& key, const std::string& value) {
  json[key] = parseJson(value);
  return json;
}

inline nlohmann::json without(nlohmann::json json, const std::string& key) {
  json.erase(key);
  return json;
}

// How a call ended: "" when it returned, the message of a FormatError, "state: " and the message of a
// StateError, "type" for a JsonTypeError, "http <status>" for an HttpError with an answer, "http <kind>"
// without one, and "other: " with the text of anything else.
inline std::string outcomeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const FormatError& error) {
    return error.what();
  } catch (const StateError& error) {
    return std::string("state: ") + error.what();
  } catch (const JsonTypeError&) {
    return "type";
  } catch (const engine::http::HttpError& error) {
    if (error.statusCode()) return "http " + std::to_string(*error.statusCode());
    return "http " + std::string(engine::http::kindName(error.kind()));
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
  return "";
}

}  // namespace velmora::testing
