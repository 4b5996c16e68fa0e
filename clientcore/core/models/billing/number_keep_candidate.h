#pragma once

// NumberKeepCandidate: a rented number that may stay when a plan change leaves fewer number slots than the
// user rents numbers. The billing feature reads them from the registered numbers and asks which stay; the
// numbers feature's keep sheet shows them and answers with the ids chosen.
//
//   std::vector<NumberKeepCandidate> candidates = NumberKeepCandidate::fromNumbersJson(answer);
//
// Nothing here fails on the service's data: entries that cannot be read are no candidates.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora {

struct NumberKeepCandidate {
  // The number's purchase id, else its assignment id.
  std::string id;
  std::string phone;
  std::string label;

  // The numbers of a registered-numbers answer that can still be kept: purchased, not being released, with
  // an id and a number; the first entry of an id wins.
  static std::vector<NumberKeepCandidate> fromNumbersJson(const nlohmann::json& answer);
  bool operator==(const NumberKeepCandidate&) const = default;
};

}  // namespace velmora
