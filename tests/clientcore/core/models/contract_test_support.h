#pragma once

// Small helpers of the contract record tests: JSON literals parsed the way answers are, bodies varied one
// member at a time, the fixed message of a refusal, and a request left running in the background while the
// test moves a fake clock or cancels it.
//
//   json body = withChanges(validBody(), parseJson(R"({"state":"done","deadline":"<absent>"})"));
//   EXPECT_EQ(formatErrorOf([&] { Record::fromJson(body); }), "Unverified billing status");

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/json/bounded_parse.h"

namespace velmora::testing {

// Parsed as the HTTP layer parses answers (numbers keep the form they were written in).
inline nlohmann::json parseJson(const std::string& text) { return engine::parseJsonWithin(text, 64).value; }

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

// The message of the FormatError that `run` throws; "" when it throws none.
template <typename Run>
std::string formatErrorOf(Run run) {
  try {
    run();
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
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
