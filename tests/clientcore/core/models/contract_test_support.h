#pragma once

// Small helpers of the contract record tests: JSON literals parsed the way answers are (so that 5.0 stays a
// fraction and big integers keep their form), bodies varied one member at a time, the fixed message of a
// refusal, and a request left running in the background while the test moves a fake clock or cancels it.
//
//   json body = withChanges(validBody(), parseJson(R"({"state":"done","deadline":"<absent>"})"));
//   json nested = edited(validBody(), "budget/deadline", kRemoved);
//   EXPECT_EQ(formatErrorOf([&] { Record::fromJson(body); }), "Unverified billing status");

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/json/bounded_parse.h"

namespace velmora::testing {

// Parsed as the HTTP layer parses answers (numbers keep the form they were written in). A literal that does
// not parse is a fault of the test.
inline nlohmann::json parseJson(std::string_view text) {
  engine::BoundedJson<> read = engine::parseJsonWithin(text, 64);
  if (read.outcome != engine::JsonParseOutcome::parsed)
    throw std::invalid_argument("test JSON does not parse");
  return std::move(read.value);
}

// `base` with the members of `changes` set over it; a member whose value is the text "<absent>" is removed.
inline nlohmann::json withChanges(nlohmann::json base, const nlohmann::json& changes) {
  for (const auto& [key, value] : changes.items()) {
    if (value == "<absent>") {
      base.erase(key);
    } else {
      base[key] = value;
    }
  }
  return base;
}

// The value that makes edited() remove a member.
inline const nlohmann::json kRemoved = nlohmann::json(nlohmann::json::value_t::discarded);

// Sets `path` (member names separated by "/") in a copy of `base` to `value`; kRemoved removes the member.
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

// A task running in the background: its value or failure once it ends.
template <typename T>
struct Background {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
std::shared_ptr<Background<T>> startInBackground(engine::Task<T> task) {
  auto outcome = std::make_shared<Background<T>>();
  engine::spawn(
      [](engine::Task<T> inner, std::shared_ptr<Background<T>> out) -> engine::Task<void> {
        try {
          out->value.emplace(co_await std::move(inner));
        } catch (...) {
          out->error = std::current_exception();
        }
        out->done = true;
      }(std::move(task), outcome),
      "test request");
  return outcome;
}

}  // namespace velmora::testing
